#pragma once

#include <optional>
#include <string>

#include "platform/input/DesktopShortcutSetting.h"

namespace quellmar::platform {

// A desktop shortcut setting that only records: added or not, and the
// error the next add or remove gives.
class FakeDesktopShortcutSetting final : public DesktopShortcutSetting {
 public:
  const Observable<bool>& isAdded() const override { return added_; }
  std::expected<void, std::string> add() override;
  std::expected<void, std::string> remove() override;

  std::optional<std::string> nextError;
  int adds = 0;
  int removals = 0;

 private:
  Observable<bool> added_{false};
};

}  // namespace quellmar::platform
