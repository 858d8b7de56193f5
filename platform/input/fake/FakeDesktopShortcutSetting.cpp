/*
 * Counts each add or remove before looking at nextError, which fails one call, is cleared by it
 * and leaves isAdded as it was.
 */
#include "platform/input/fake/FakeDesktopShortcutSetting.h"

#include <utility>

namespace quellmar::platform {

std::expected<void, std::string> FakeDesktopShortcutSetting::add() {
  ++adds;
  if (nextError) return std::unexpected(*std::exchange(nextError, std::nullopt));
  added_.set(true);
  return {};
}

std::expected<void, std::string> FakeDesktopShortcutSetting::remove() {
  ++removals;
  if (nextError) return std::unexpected(*std::exchange(nextError, std::nullopt));
  added_.set(false);
  return {};
}

}  // namespace quellmar::platform
