/*
 * Forwards each call to one or both of two adapters and hands out refs of its own, since each
 * adapter numbers its handlers and hot keys independently. Two maps lead from those refs back to
 * the adapters' refs, and removal goes through them.
 */
#include "platform/input/SplitHotKeys.h"

namespace quellmar::platform {

SplitHotKeys::~SplitHotKeys() {
  // Runs before the members are destroyed, so both adapters still exist to take back what they
  // hold.
  for (const auto& [ref, held] : hotKeys_) held.first->unregisterHotKey(held.second);
  for (const auto& [ref, installed] : handlers_) {
    shortcut_->removeHandler(installed.first);
    others_->removeHandler(installed.second);
  }
}

std::expected<HotKeyHandlerRef, HotKeyStatus> SplitHotKeys::installHandler(Handler handler) {
  const auto first = shortcut_->installHandler(handler);
  if (!first) return std::unexpected(first.error());
  const auto second = others_->installHandler(std::move(handler));
  if (!second) {
    // Undone so that a handler is installed with both adapters or with neither.
    shortcut_->removeHandler(*first);
    return std::unexpected(second.error());
  }
  const auto ref = nextRef_++;
  handlers_.emplace(ref, std::pair(*first, *second));
  return HotKeyHandlerRef{ref};
}

void SplitHotKeys::removeHandler(HotKeyHandlerRef handler) {
  const auto found = handlers_.find(static_cast<std::uint64_t>(handler));
  if (found == handlers_.end()) return;
  shortcut_->removeHandler(found->second.first);
  others_->removeHandler(found->second.second);
  handlers_.erase(found);
}

std::expected<HotKeyRef, HotKeyStatus> SplitHotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                    std::uint32_t modifiers, HotKeyId id) {
  // The choice is stored with the ref, because unregisterHotKey gets no HotKeyId to choose by.
  GlobalHotKeys& serving = id.id == correctionShortcut ? *shortcut_ : *others_;
  const auto held = serving.registerHotKey(virtualKeyCode, modifiers, id);
  if (!held) return std::unexpected(held.error());
  // Shares its counter with handlers_: a handler installed first gets 1, the next hot key 2.
  const auto ref = nextRef_++;
  hotKeys_.emplace(ref, std::pair(&serving, *held));
  return HotKeyRef{ref};
}

void SplitHotKeys::unregisterHotKey(HotKeyRef hotKey) {
  const auto found = hotKeys_.find(static_cast<std::uint64_t>(hotKey));
  if (found == hotKeys_.end()) return;
  found->second.first->unregisterHotKey(found->second.second);
  hotKeys_.erase(found);
}

}  // namespace quellmar::platform
