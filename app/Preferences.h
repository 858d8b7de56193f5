#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/LaunchAtLogin.h"
#include "desktop/Shortcut.h"
#include "desktop/TapModifier.h"
#include "history/HistoryRetention.h"
#include "pipeline/CorrectionLanguage.h"
#include "pipeline/LanguageSettings.h"
#include "pipeline/LocalModel.h"
#include "pipeline/ModelChoice.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/Observable.h"
#include "platform/observation/Subscription.h"

namespace quellmar {

namespace platform {
class KeyboardMap;
class LoginItemService;
}  // namespace platform

using BundleIDSet = std::set<std::string>;

// The application's settings, read once from the user defaults and stored
// the moment they are assigned. Every assignment stores its key and calls
// its hook, also when the value does not change; observers hear only real
// changes. Main thread only.
class Preferences {
 public:
  // Reads every key; writes nothing and calls no hook. `layout` names the
  // keys of the trigger description (none without an X display).
  Preferences(platform::UserDefaults& defaults, platform::LoginItemService& loginItems,
              const platform::KeyboardMap* layout);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Re-arm the triggers: after every assignment of a trigger setting.
  std::function<void()> onTriggersChanged;
  // Rebuild the corrector: after the guardrail switch, and after language
  // settings that change which languages are enabled.
  std::function<void()> onCorrectorChanged;
  // Copy the retention into the history: after every assignment of it.
  std::function<void()> onHistoryRetentionChanged;

  const platform::Observable<bool>& isDoubleTapEnabled() const { return doubleTapEnabled_; }
  void setDoubleTapEnabled(bool enabled);
  const platform::Observable<TapModifier>& doubleTapModifier() const { return doubleTapModifier_; }
  void setDoubleTapModifier(TapModifier modifier);
  const platform::Observable<bool>& isHotKeyEnabled() const { return hotKeyEnabled_; }
  void setHotKeyEnabled(bool enabled);
  const platform::Observable<Shortcut>& hotKey() const { return hotKey_; }
  void setHotKey(Shortcut shortcut);
  const platform::Observable<Shortcut>& cancelKey() const { return cancelKey_; }
  void setCancelKey(Shortcut shortcut);

  // Mirrors the login-item service; never stored.
  const platform::Observable<LaunchAtLogin>& launchAtLogin() const { return launchAtLogin_; }
  // Registers or unregisters the login item (blocking), then reads its
  // status back, so the value shows what the service really did.
  void setLaunchAtLogin(bool enabled);
  void refreshLaunchAtLogin();

  // Always one entry for each language. An assignment that leaves no
  // language enabled is refused: the old value is restored and stored.
  const platform::Observable<LanguageSettingsMap>& languageSettings() const { return languageSettings_; }
  void setLanguageSettings(LanguageSettingsMap settings);

  // On at every launch; never stored.
  const platform::Observable<bool>& isGuardrailEnabled() const { return guardrailEnabled_; }
  void setGuardrailEnabled(bool enabled);

  const platform::Observable<CorrectorBackend>& backend() const { return backend_; }
  void setBackend(CorrectorBackend backend);
  const platform::Observable<LocalModel>& localModel() const { return localModel_; }
  void setLocalModel(LocalModel model);
  const platform::Observable<BundleIDSet>& deniedBundleIDs() const { return deniedBundleIDs_; }
  void setDeniedBundleIDs(BundleIDSet identifiers);
  const platform::Observable<BundleIDSet>& allowedBundleIDs() const { return allowedBundleIDs_; }
  void setAllowedBundleIDs(BundleIDSet identifiers);
  const platform::Observable<HistoryRetention>& historyRetention() const { return historyRetention_; }
  void setHistoryRetention(HistoryRetention retention);

  // The enabled languages in declaration order.
  std::vector<CorrectionLanguage> enabledLanguages() const;
  // "Double-tap Ctrl or press Ctrl+Alt+Super+Space", naming the triggers that are on;
  // none when both are off.
  std::optional<std::u16string> triggerDescription() const;
  // Calls `changed` after every change of a setting that triggerDescription
  // reads, for as long as the subscriptions live.
  std::vector<platform::Subscription> observeTriggerSettings(const std::function<void()>& changed) const;
  // The application-wide choice: the backend, and for the local one its model.
  ModelChoice defaultModel() const;
  // The language's own model, else the application-wide choice.
  ModelChoice model(CorrectionLanguage language) const;

  // A stored integer from 0 to 4294967295; none for anything else.
  static std::optional<std::uint32_t> readUInt32(const std::optional<platform::DefaultsValue>& stored);

 private:
  // The triggers in the order the description names them, each as its switch
  // and its key: the one list of the trigger settings.
  template <class Visit>
  void forEachTrigger(Visit&& visit) const {
    visit(doubleTapEnabled_, doubleTapModifier_);
    visit(hotKeyEnabled_, hotKey_);
  }
  // A trigger named by its key: "double-tap Ctrl", "press Ctrl+Alt+Super+Space".
  std::string triggerPhrase(TapModifier modifier) const;
  std::string triggerPhrase(const Shortcut& shortcut) const;

  void store(std::string_view key, platform::DefaultsValue value);
  static void call(const std::function<void()>& hook);

  platform::UserDefaults& defaults_;
  platform::LoginItemService& loginItems_;
  const platform::KeyboardMap* layout_;

  platform::Observable<bool> doubleTapEnabled_;
  platform::Observable<TapModifier> doubleTapModifier_;
  platform::Observable<bool> hotKeyEnabled_;
  platform::Observable<Shortcut> hotKey_;
  platform::Observable<Shortcut> cancelKey_;
  platform::Observable<LaunchAtLogin> launchAtLogin_;
  platform::Observable<LanguageSettingsMap> languageSettings_;
  platform::Observable<bool> guardrailEnabled_{true};
  platform::Observable<CorrectorBackend> backend_;
  platform::Observable<LocalModel> localModel_;
  platform::Observable<BundleIDSet> deniedBundleIDs_;
  platform::Observable<BundleIDSet> allowedBundleIDs_;
  platform::Observable<HistoryRetention> historyRetention_;
};

}  // namespace quellmar
