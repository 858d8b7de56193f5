/*
 * Ties one global hot key to one callback. Registering stores the callback, installs a handler in
 * the chain and then claims the key; a press travels from the chain through handlerCallback to
 * dispatch, which compares identifiers before running the callback. Key and handler are held as
 * optional references, which say what is still to be released.
 */
#include "desktop/CarbonHotKey.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar {

using platform::HotKeyStatus;
namespace HotKeyStatusCode = platform::HotKeyStatusCode;

CarbonHotKey::CarbonHotKey(std::uint32_t identifier, platform::GlobalHotKeys& hotKeys)
    : identifier_(identifier), hotKeys_(hotKeys) {}

CarbonHotKey::~CarbonHotKey() {
  if (hotKeyRef_) hotKeys_.unregisterHotKey(*hotKeyRef_);
  if (handlerRef_) hotKeys_.removeHandler(*handlerRef_);
}

bool CarbonHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> onFire) {
  platform::assertMainThread();
  if (hotKeyRef_) return true;
  // Stored before the handler exists, so a press arriving right after registration finds its
  // callback.
  onFire_ = std::move(onFire);

  // The handler lives no longer than this object: the destructor removes it.
  const auto handler = hotKeys_.installHandler([this](const platform::HotKeyId& id) { return handlerCallback(id, this); });
  if (!handler) {
    platform::Logger::app().error("Could not install hot key handler: {}", handler.error());
    return false;
  }
  handlerRef_ = *handler;

  const auto hotKey = hotKeys_.registerHotKey(keyCode, modifiers, {signature, identifier_});
  if (hotKey) {
    hotKeyRef_ = *hotKey;
    return true;
  }
  platform::Logger::app().error("Could not register hot key, it may be taken: {}", hotKey.error());
  // Removes the handler just installed and drops the callback, so a failed attempt leaves nothing
  // behind and can be repeated.
  unregister();
  return false;
}

void CarbonHotKey::unregister() {
  platform::assertMainThread();
  // The member is emptied before the call, so a second unregister() or the destructor cannot
  // release the same reference again.
  if (hotKeyRef_) hotKeys_.unregisterHotKey(*std::exchange(hotKeyRef_, std::nullopt));
  if (handlerRef_) hotKeys_.removeHandler(*std::exchange(handlerRef_, std::nullopt));
  onFire_ = nullptr;
}

HotKeyStatus CarbonHotKey::handlerCallback(const platform::HotKeyId& id, CarbonHotKey* self) {
  if (!self) return HotKeyStatusCode::eventNotHandled;
  return self->dispatch(id);
}

HotKeyStatus CarbonHotKey::dispatch(const platform::HotKeyId& id) {
  platform::assertMainThread();
  // Other hot keys' presses can reach this handler too; reporting them as not handled leaves them
  // to their owners.
  if (id.id != identifier_) return HotKeyStatusCode::eventNotHandled;
  // A copy: the callback may unregister this hot key.
  if (const auto onFire = onFire_) onFire();
  return HotKeyStatusCode::noError;
}

}  // namespace quellmar
