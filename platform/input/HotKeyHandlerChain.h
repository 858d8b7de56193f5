#pragma once

#include <cstdint>
#include <expected>
#include <utility>
#include <vector>

#include "platform/input/GlobalHotKeys.h"

namespace quellmar::platform {

// The handler chain every GlobalHotKeys adapter keeps: a press runs the
// handlers, the most recently installed first, until one answers other than
// eventNotHandled. Main thread only.
class HotKeyHandlerChain : public GlobalHotKeys {
 public:
  std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(Handler handler) override;
  void removeHandler(HotKeyHandlerRef handler) override;

 protected:
  // The status that ended the chain; eventNotHandled when no handler took it.
  HotKeyStatus runHandlers(const HotKeyId& id) const;
  std::size_t handlerCount() const { return handlers_.size(); }

 private:
  std::vector<std::pair<HotKeyHandlerRef, Handler>> handlers_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
