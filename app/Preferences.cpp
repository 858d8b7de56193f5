/*
 * Holds the user's settings as observable values backed by the defaults store. The constructor
 * reads the stored values through helpers that supply a fallback, while launch at login comes from
 * the login item service. Setters for stored settings publish the value, write it and, for some,
 * then call a hook, which so finds both in place. The remaining methods derive the trigger texts,
 * the enabled languages and the model for a language from the current values. Writing asserts the
 * main thread.
 */
#include "app/Preferences.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "app/LanguageSettingsCoding.h"
#include "desktop/KeyNames.h"
#include "history/InstalledApp.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/loginitem/LoginItemService.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

using platform::DefaultsValue;

constexpr Shortcut defaultCancelKey{53, 0};  // Escape

bool readBool(const platform::UserDefaults& defaults, std::string_view key, bool fallback) {
  const auto stored = defaults.object(key);
  // A missing value and one of another type both end in the fallback.
  const bool* value = stored ? stored->as<bool>() : nullptr;
  return value ? *value : fallback;
}

template <NamedCases Enum>
Enum readCase(const platform::UserDefaults& defaults, std::string_view key, Enum fallback) {
  const auto stored = defaults.object(key);
  const std::string* name = stored ? stored->as<std::string>() : nullptr;
  // A stored name that matches no case also gives the fallback.
  return name ? fromRawValue<Enum>(*name).value_or(fallback) : fallback;
}

Shortcut readShortcut(const platform::UserDefaults& defaults, std::string_view codeKey, std::string_view modifiersKey,
                      Shortcut fallback) {
  // Code and modifiers fall back separately: a stored code with unreadable modifiers is paired
  // with the fallback's modifiers.
  return {Preferences::readUInt32(defaults.object(codeKey)).value_or(fallback.keyCode),
          Preferences::readUInt32(defaults.object(modifiersKey)).value_or(fallback.modifiers)};
}

// The stored array when every element is a string; none otherwise.
std::optional<BundleIDSet> readStrings(const platform::UserDefaults& defaults, std::string_view key) {
  const auto stored = defaults.object(key);
  const auto* items = stored ? stored->as<DefaultsValue::Array>() : nullptr;
  if (!items) return std::nullopt;
  BundleIDSet strings;
  for (const DefaultsValue& item : *items) {
    const auto* text = item.as<std::string>();
    // One element of another type discards the whole list. An empty array is still a list, so a
    // denied list the user has emptied does not get the defaults back.
    if (!text) return std::nullopt;
    strings.insert(*text);
  }
  return strings;
}

DefaultsValue stringArray(const BundleIDSet& strings) {
  DefaultsValue::Array items;
  for (const std::string& text : strings) items.push_back(DefaultsValue::string(text));
  return DefaultsValue::array(std::move(items));
}

template <NamedCases Enum>
DefaultsValue caseName(Enum value) {
  return DefaultsValue::string(std::string(rawValue(value)));
}

LanguageSet enabledSet(const LanguageSettingsMap& settings) {
  LanguageSet enabled;
  for (const auto& [language, languageSettings] : settings)
    if (languageSettings.isEnabled) enabled.insert(language);
  return enabled;
}

}  // namespace

Preferences::Preferences(platform::UserDefaults& defaults, platform::LoginItemService& loginItems,
                         const platform::KeyboardMap* layout)
    : defaults_(defaults),
      loginItems_(loginItems),
      layout_(layout),
      doubleTapEnabled_(readBool(defaults, "doubleTapEnabled", true)),
      // Control: a lone tap of Super opens the desktop's overview or menu.
      doubleTapModifier_(readCase(defaults, "doubleTapModifier", TapModifier::control)),
      hotKeyEnabled_(readBool(defaults, "hotKeyEnabled", true)),
      hotKey_(readShortcut(defaults, "hotKeyCode", "hotKeyModifiers", defaultHotKey)),
      cancelKey_(readShortcut(defaults, "cancelKeyCode", "cancelKeyModifiers", defaultCancelKey)),
      launchAtLogin_(launchAtLoginFromStatus(loginItems.status())),
      languageSettings_(loadLanguageSettings(defaults.object("languageSettings"))),
      backend_(readCase(defaults, "correctorBackend", CorrectorBackend::appleOnDevice)),
      localModel_(readCase(defaults, "localModel", LocalModel::gemma4_e2b)),
      deniedBundleIDs_(readStrings(defaults, "deniedBundleIDs").value_or(defaultDeniedAppIDs())),
      allowedBundleIDs_(readStrings(defaults, "allowedBundleIDs").value_or(BundleIDSet{})),
      historyRetention_(readCase(defaults, "historyRetention", HistoryRetention::threeHours)) {}

std::optional<std::uint32_t> Preferences::readUInt32(const std::optional<DefaultsValue>& stored) {
  if (!stored) return std::nullopt;
  // Both number types go through double, which holds 32-bit integers exactly, so the range test is
  // sharp: 4294967295 passes and 4294967296 does not. A floating value must be whole: 53.0 reads
  // as 53, 53.5 as none. NaN fails that test because it differs from itself, and infinity fails
  // the range.
  double number;
  if (const auto* integer = stored->as<std::int64_t>())
    number = static_cast<double>(*integer);
  else if (const auto* floating = stored->as<double>(); floating && std::trunc(*floating) == *floating)
    number = *floating;
  else
    return std::nullopt;
  if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

void Preferences::store(std::string_view key, DefaultsValue value) {
  platform::assertMainThread();
  defaults_.set(key, std::move(value));
}

void Preferences::call(const std::function<void()>& hook) {
  if (hook) hook();
}

void Preferences::setDoubleTapEnabled(bool enabled) {
  doubleTapEnabled_.set(enabled);
  store("doubleTapEnabled", DefaultsValue::boolean(enabled));
  call(onTriggersChanged);
}

void Preferences::setDoubleTapModifier(TapModifier modifier) {
  doubleTapModifier_.set(modifier);
  store("doubleTapModifier", caseName(modifier));
  call(onTriggersChanged);
}

void Preferences::setHotKeyEnabled(bool enabled) {
  hotKeyEnabled_.set(enabled);
  store("hotKeyEnabled", DefaultsValue::boolean(enabled));
  call(onTriggersChanged);
}

void Preferences::setHotKey(Shortcut shortcut) {
  // The two halves go under separate keys, and the hook waits for both so that it does not meet a
  // mixed shortcut in the store.
  hotKey_.set(shortcut);
  store("hotKeyCode", DefaultsValue::integer(shortcut.keyCode));
  store("hotKeyModifiers", DefaultsValue::integer(shortcut.modifiers));
  call(onTriggersChanged);
}

void Preferences::setCancelKey(Shortcut shortcut) {
  // Unlike the trigger setters this calls no hook; a change is heard by observing the value.
  cancelKey_.set(shortcut);
  store("cancelKeyCode", DefaultsValue::integer(shortcut.keyCode));
  store("cancelKeyModifiers", DefaultsValue::integer(shortcut.modifiers));
}

void Preferences::setLaunchAtLogin(bool enabled) {
  const auto changed = enabled ? loginItems_.registerApp() : loginItems_.unregisterApp();
  if (!changed) platform::Logger::app().error("Could not change launch at login: {}", changed.error());
  // The status is read back whether or not the change worked, so a failed change does not leave
  // the value at what was asked.
  refreshLaunchAtLogin();
}

void Preferences::refreshLaunchAtLogin() { launchAtLogin_.set(launchAtLoginFromStatus(loginItems_.status())); }

void Preferences::setLanguageSettings(LanguageSettingsMap settings) {
  // A copy, since the field is overwritten below and the old map is needed for a refusal and for
  // the comparison.
  const LanguageSettingsMap old = languageSettings_.get();
  const bool refused = enabledSet(settings).empty();
  languageSettings_.set(std::move(settings));
  // A refusal restores the old value once, even when that has no enabled
  // language either, and counts as a change of the enabled set.
  if (refused) languageSettings_.set(old);
  // Read back from the field: after a refusal this writes the old map. Turning off the one enabled
  // language thus leaves it on, in the store as well.
  store("languageSettings", encodeLanguageSettingsMap(languageSettings_.get()));
  // Changing just a language's model is stored but does not call the hook, as the enabled set
  // stays equal.
  if (refused || enabledSet(old) != enabledSet(languageSettings_.get())) call(onCorrectorChanged);
}

void Preferences::setGuardrailEnabled(bool enabled) {
  // Not written to the defaults, so the choice does not carry over to the next run.
  guardrailEnabled_.set(enabled);
  call(onCorrectorChanged);
}

void Preferences::setBackend(CorrectorBackend backend) {
  backend_.set(backend);
  store("correctorBackend", caseName(backend));
}

void Preferences::setLocalModel(LocalModel model) {
  localModel_.set(model);
  store("localModel", caseName(model));
}

void Preferences::setDeniedBundleIDs(BundleIDSet identifiers) {
  deniedBundleIDs_.set(std::move(identifiers));
  // Written from the field, because the parameter has been moved from.
  store("deniedBundleIDs", stringArray(deniedBundleIDs_.get()));
}

void Preferences::setAllowedBundleIDs(BundleIDSet identifiers) {
  allowedBundleIDs_.set(std::move(identifiers));
  store("allowedBundleIDs", stringArray(allowedBundleIDs_.get()));
}

void Preferences::setHistoryRetention(HistoryRetention retention) {
  historyRetention_.set(retention);
  store("historyRetention", caseName(retention));
  call(onHistoryRetentionChanged);
}

std::vector<CorrectionLanguage> Preferences::enabledLanguages() const {
  const LanguageSet enabled = enabledSet(languageSettings_.get());
  return {enabled.begin(), enabled.end()};  // a set of enumerators is in declaration order
}

std::string Preferences::triggerPhrase(TapModifier modifier) const {
  return "double-tap " + std::string(displaySymbol(modifier));
}

std::string Preferences::triggerPhrase(const Shortcut& shortcut) const {
  return "press " + shortcutDisplayString(shortcut, layout_);
}

std::optional<std::u16string> Preferences::triggerDescription() const {
  std::vector<std::string> parts;
  forEachTrigger([&](const auto& enabled, const auto& key) {
    if (enabled.get()) parts.push_back(triggerPhrase(key.get()));
  });
  // With no trigger on there is no sentence, and parts.front() below needs at least one part.
  if (parts.empty()) return std::nullopt;
  // Phrases start with an ASCII `d` or `p`, so changing one byte of the UTF-8 text is enough. Two
  // enabled triggers give two phrases joined by `or`, with just the first capitalised.
  parts.front().front() = static_cast<char>(std::toupper(static_cast<unsigned char>(parts.front().front())));
  std::string description = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) description += " or " + parts[i];
  return text::fromUtf8(description);
}

std::vector<platform::Subscription> Preferences::observeTriggerSettings(const std::function<void()>& changed) const {
  std::vector<platform::Subscription> subscriptions;
  forEachTrigger([&](const auto& enabled, const auto& key) {
    // The callback is copied into both observers, so the caller's function object need not outlive
    // this call; the caller keeps the returned subscriptions for as long as it wants to be told.
    subscriptions.push_back(enabled.observe([changed](bool) { changed(); }));
    subscriptions.push_back(key.observe([changed](const auto&) { changed(); }));
  });
  return subscriptions;
}

ModelChoice Preferences::defaultModel() const {
  // A chosen local model has no effect on the default under the on-device backend, though it stays
  // stored.
  if (backend_.get() == CorrectorBackend::local) return ModelChoice::local(localModel_.get());
  return ModelChoice::appleOnDevice();
}

ModelChoice Preferences::model(CorrectionLanguage language) const {
  const auto& settings = languageSettings_.get();
  // The language's own choice wins. A language with no entry, or an entry without a model, follows
  // the default and so later changes of the backend.
  if (const auto entry = settings.find(language); entry != settings.end() && entry->second.model)
    return *entry->second.model;
  return defaultModel();
}

}  // namespace quellmar
