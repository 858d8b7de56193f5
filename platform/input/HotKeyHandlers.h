#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/input/GlobalHotKeys.h"

namespace quellmar::platform {

// The handler chain of a GlobalHotKeys adapter: a press runs the handlers,
// the most recently installed first, until one answers other than
// eventNotHandled. Main thread only.
class HotKeyHandlers {
 public:
  HotKeyHandlerRef install(GlobalHotKeys::Handler handler);
  void remove(HotKeyHandlerRef handler);

  // The status that ended the chain; eventNotHandled when no handler took it.
  HotKeyStatus run(const HotKeyId& id) const;

  std::size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::pair<HotKeyHandlerRef, GlobalHotKeys::Handler>> handlers_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
