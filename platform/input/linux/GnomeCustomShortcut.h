#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/input/DesktopShortcutSetting.h"
#include "platform/input/GlobalHotKeys.h"
#include "platform/input/KeyboardMap.h"
#include "platform/util/linux/GSettingsValues.h"

namespace quellmar::platform {

// The correction shortcut as a custom keyboard shortcut of GNOME's settings
// daemon (the media-keys plugin's custom-keybindings, each a relocatable
// custom-keybinding), which runs the correction command when pressed. Ours
// lives at a path of its own, listed beside the user's. Registering the
// correction shortcut (hot key 1) writes its accelerator there while the
// shortcut is added, unregistering clears it; its presses never come
// through the handlers, they come as the command. No other hot key is
// served. Main thread only.
class GnomeCustomShortcut final : public GlobalHotKeys, public DesktopShortcutSetting {
 public:
  static constexpr const char* mediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
  static constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
  static constexpr const char* path = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quellmar/";
  static constexpr const char* name = "Quellmar: correct the text field";

  // None where GNOME's settings daemon schemas are not installed. `command`
  // is what the shortcut runs (correctionCommand()).
  static std::unique_ptr<GnomeCustomShortcut> create(const KeyboardMap& keyboard, std::string command);

  std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(Handler handler) override;
  void removeHandler(HotKeyHandlerRef handler) override;
  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

  const Observable<bool>& isAdded() const override { return added_; }
  std::expected<void, std::string> add() override;
  std::expected<void, std::string> remove() override;

 private:
  GnomeCustomShortcut(const KeyboardMap& keyboard, std::string command, GSettingsPtr mediaKeys, GSettingsPtr custom);
  bool isListed() const;
  // Writes the accelerator of the held shortcut while it is added.
  void writeBinding();

  const KeyboardMap& keyboard_;
  const std::string command_;
  GSettingsPtr mediaKeys_;
  GSettingsPtr custom_;
  Observable<bool> added_{false};
  struct Held {
    HotKeyRef ref;
    std::string accelerator;
  };
  std::optional<Held> held_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
