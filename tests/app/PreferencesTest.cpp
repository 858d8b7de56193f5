/*
 * Checks the store of user settings over an in-memory defaults domain and a fake login item
 * service. Loading puts a default in place of each missing or malformed value and writes nothing;
 * assigning stores the value, calls a hook where the setting has one and tells observers if the
 * value changed. Language settings have a rule of their own, that at least one language stays
 * enabled, and launch at login follows the service and is not stored. Tests often make a second
 * store over the same domain to see what was really saved.
 */
#include "app/Preferences.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/LanguageSettingsCoding.h"
#include "history/InstalledApp.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/input/ModifierBits.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using platform::DefaultsValue;
using L = CorrectionLanguage;
using R = CorrectionRule;

DefaultsValue text(const char* value) { return DefaultsValue::string(value); }
DefaultsValue integer(std::int64_t value) { return DefaultsValue::integer(value); }
DefaultsValue strings(std::initializer_list<const char*> items) {
  DefaultsValue::Array array;
  for (const char* item : items) array.push_back(text(item));
  return DefaultsValue::array(std::move(array));
}

// What a language gets when nothing is stored for it: enabled if it is among the preferred ones,
// no model of its own and its default rules.
LanguageSettings noEntry(L language) {
  return {preferredCorrectionLanguages().contains(language), std::nullopt, defaultRules(language)};
}

// Settings with only the given languages enabled, each with its defaults.
LanguageSettingsMap enabling(LanguageSet languages) {
  LanguageSettingsMap settings;
  // Fills in every language, since a map with just the enabled ones would not equal what the store
  // reads back.
  for (L language : allCases<L>()) settings[language] = {languages.contains(language), std::nullopt, defaultRules(language)};
  return settings;
}

// Counts hook calls and observer notifications of a store over a fake domain.
class PreferencesTest : public ::testing::Test {
 protected:
  // The hooks are attached after construction, so the counters show nothing of the loading. Each
  // call builds a fresh store over the same defaults and login items, which is how tests play a
  // new launch.
  std::unique_ptr<Preferences> make() {
    auto preferences = std::make_unique<Preferences>(defaults, loginItems, nullptr);
    preferences->onTriggersChanged = [this] { ++triggersChanged; };
    preferences->onCorrectorChanged = [this] { ++correctorChanged; };
    preferences->onHistoryRetentionChanged = [this] { ++retentionChanged; };
    return preferences;
  }

  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  platform::LogCapture logs;
  // The counters run on across all stores of one test, so tests reset them or compare with an
  // earlier count.
  int triggersChanged = 0;
  int correctorChanged = 0;
  int retentionChanged = 0;
};

TEST_F(PreferencesTest, EmptyDefaultsGiveTheDefaultsAndWriteNothing) {
  const auto preferences = make();
  EXPECT_TRUE(preferences->isDoubleTapEnabled().get());
  EXPECT_EQ(preferences->doubleTapModifier().get(), TapModifier::control);
  EXPECT_TRUE(preferences->isHotKeyEnabled().get());
  EXPECT_EQ(preferences->hotKey().get(), (Shortcut{49, 6400}));
  EXPECT_EQ(preferences->cancelKey().get(), (Shortcut{53, 0}));
  EXPECT_EQ(preferences->launchAtLogin().get(), LaunchAtLogin::off);
  EXPECT_TRUE(preferences->isGuardrailEnabled().get());
  EXPECT_EQ(preferences->backend().get(), CorrectorBackend::appleOnDevice);
  EXPECT_EQ(preferences->localModel().get(), LocalModel::gemma4_e2b);
  EXPECT_EQ(preferences->deniedBundleIDs().get(), defaultDeniedAppIDs());
  EXPECT_TRUE(preferences->allowedBundleIDs().get().empty());
  EXPECT_EQ(preferences->historyRetention().get(), HistoryRetention::threeHours);
  ASSERT_EQ(preferences->languageSettings().get().size(), 7u);
  for (L language : allCases<L>()) EXPECT_EQ(preferences->languageSettings().get().at(language), noEntry(language));
  // A default that was merely read is not stored; a key appears once its setting is assigned.
  EXPECT_TRUE(defaults.changes().empty());
  EXPECT_EQ(triggersChanged + correctorChanged + retentionChanged, 0);
}

TEST_F(PreferencesTest, EachHalfOfAShortcutFallsBackByItself) {
  struct Case {
    std::optional<DefaultsValue> code;
    std::uint32_t expectedCode;
  };
  // A code must be a whole number that fits 32 unsigned bits. So -1 and 4294967296 fall back to 49
  // while 0 and 4294967295 are kept, and 12.0 passes where 12.5 does not. A boolean is no number
  // here.
  const Case cases[] = {
      {integer(-1), 49},
      {integer(4294967296), 49},
      {text("12"), 49},
      {DefaultsValue::boolean(true), 49},
      {DefaultsValue::floating(12.5), 49},
      {integer(0), 0},
      {integer(4294967295), 4294967295},
      {DefaultsValue::floating(12.0), 12},
      {std::nullopt, 49},
  };
  for (const Case& c : cases) {
    // The modifiers 512 must survive next to a bad code. For the cancel key the code is out of
    // range and the modifiers are absent, so both halves take their defaults.
    platform::InMemoryDefaults stored({{"hotKeyModifiers", integer(512)}, {"cancelKeyCode", integer(-5)}});
    // Without a code the key stays absent, which is the last row.
    if (c.code) stored.set("hotKeyCode", *c.code);
    Preferences preferences(stored, loginItems, nullptr);
    EXPECT_EQ(preferences.hotKey().get(), (Shortcut{c.expectedCode, 512})) << c.expectedCode;
    EXPECT_EQ(preferences.cancelKey().get(), (Shortcut{53, 0}));
  }
}

TEST_F(PreferencesTest, UnknownCaseNamesFallBackToTheirDefaults) {
  // Names must match exactly, so "Local" with a capital is unknown. The switches take nothing but
  // a boolean: neither the string "false" nor the integer 0 turns them off.
  const std::pair<const char*, DefaultsValue> stored[] = {
      {"doubleTapModifier", text("fn")},     {"correctorBackend", text("Local")},
      {"localModel", text("qwen")},          {"historyRetention", text("always")},
      {"doubleTapEnabled", text("false")},   {"hotKeyEnabled", integer(0)},
  };
  for (const auto& [key, value] : stored) defaults.set(key, value);
  const auto preferences = make();
  EXPECT_EQ(preferences->doubleTapModifier().get(), TapModifier::control);
  EXPECT_EQ(preferences->backend().get(), CorrectorBackend::appleOnDevice);
  EXPECT_EQ(preferences->localModel().get(), LocalModel::gemma4_e2b);
  EXPECT_EQ(preferences->historyRetention().get(), HistoryRetention::threeHours);
  EXPECT_TRUE(preferences->isDoubleTapEnabled().get());
  EXPECT_TRUE(preferences->isHotKeyEnabled().get());
}

TEST_F(PreferencesTest, AStoredDoubleTapModifierIsKeptOverTheControlDefault) {
  // Goes through every modifier, so a stored one that equals the default is covered too. Loading
  // must not rewrite it.
  for (const TapModifier stored : allCases<TapModifier>()) {
    platform::InMemoryDefaults saved({{"doubleTapModifier", DefaultsValue::string(std::string(rawValue(stored)))}});
    const Preferences preferences(saved, loginItems, nullptr);
    EXPECT_EQ(preferences.doubleTapModifier().get(), stored) << rawValue(stored);
    EXPECT_TRUE(saved.changes().empty());
  }
}

TEST_F(PreferencesTest, ReadsBundleIdentifierListsOnlyWhenEveryItemIsAString) {
  // A stored empty list is a choice and differs from no list: nothing is denied, not even the
  // default apps.
  defaults.set("deniedBundleIDs", strings({}));
  // One integer spoils the whole list. "org.gnome.Terminal" is not kept, and the allowed list
  // falls back to its default, which is empty.
  defaults.set("allowedBundleIDs", DefaultsValue::array({text("org.gnome.Terminal"), integer(1)}));
  auto preferences = make();
  EXPECT_TRUE(preferences->deniedBundleIDs().get().empty());
  EXPECT_TRUE(preferences->allowedBundleIDs().get().empty());

  // The same damage to the denied list brings back the default apps instead of an empty list.
  defaults.set("deniedBundleIDs", DefaultsValue::array({text("org.gnome.Terminal"), integer(1)}));
  // The lists are read as sets, so order and duplicates are lost.
  defaults.set("allowedBundleIDs", strings({"b", "a", "b"}));
  preferences = make();
  EXPECT_EQ(preferences->deniedBundleIDs().get(), defaultDeniedAppIDs());
  EXPECT_EQ(preferences->allowedBundleIDs().get(), (BundleIDSet{"a", "b"}));
}

TEST_F(PreferencesTest, GuardrailIsOnAtEveryLaunchAndNeverStored) {
  defaults.set("guardrailEnabled", DefaultsValue::boolean(false));
  // Forgets the test's own write, so any change found below was made by the store.
  defaults.clearChanges();
  const auto preferences = make();
  EXPECT_TRUE(preferences->isGuardrailEnabled().get());
  preferences->setGuardrailEnabled(false);
  // Repeated on purpose: the hook is called for an equal value too, which makes two calls.
  preferences->setGuardrailEnabled(false);
  EXPECT_FALSE(preferences->isGuardrailEnabled().get());
  EXPECT_EQ(correctorChanged, 2);
  EXPECT_TRUE(defaults.changes().empty());
}

// Every assignment stores its keys and calls its hook, also with an equal
// value; observers hear only changes.
TEST_F(PreferencesTest, EveryAssignmentStoresAndCallsItsHookButNotifiesOnlyChanges) {
  auto preferences = make();
  // One row for each setting. `keys` are the defaults keys one assignment writes, in order, and
  // `hook` is the counter it raises, or null where none of the three may move.
  struct Case {
    const char* name;
    std::function<void()> assignSame;
    std::function<void()> assignOther;
    std::function<platform::Subscription(std::function<void()>)> observe;
    std::vector<std::string> keys;
    int* hook;
  };
  // Returns a function that subscribes later, so each row is observed only during its own turn. It
  // keeps a reference to the observable inside the store, so the store has to outlive the rows.
  // The value is dropped, as the rows have different types and just the number of calls counts.
  auto observing = [](const auto& observable) {
    return [&observable](std::function<void()> told) { return observable.observe([told](const auto&) { told(); }); };
  };
  Preferences& p = *preferences;
  // The first assignment of each row repeats the default, which is what a fresh store over empty
  // defaults holds. Changing the back end or the local model is expected to call no hook at all.
  const Case cases[] = {
      {"double tap", [&] { p.setDoubleTapEnabled(true); }, [&] { p.setDoubleTapEnabled(false); },
       observing(p.isDoubleTapEnabled()), {"doubleTapEnabled"}, &triggersChanged},
      {"tap modifier", [&] { p.setDoubleTapModifier(TapModifier::control); },
       [&] { p.setDoubleTapModifier(TapModifier::shift); }, observing(p.doubleTapModifier()), {"doubleTapModifier"},
       &triggersChanged},
      {"hot key switch", [&] { p.setHotKeyEnabled(true); }, [&] { p.setHotKeyEnabled(false); },
       observing(p.isHotKeyEnabled()), {"hotKeyEnabled"}, &triggersChanged},
      {"hot key", [&] { p.setHotKey({49, 6400}); }, [&] { p.setHotKey({0, 256}); }, observing(p.hotKey()),
       {"hotKeyCode", "hotKeyModifiers"}, &triggersChanged},
      {"cancel key", [&] { p.setCancelKey({53, 0}); }, [&] { p.setCancelKey({12, 4096}); }, observing(p.cancelKey()),
       {"cancelKeyCode", "cancelKeyModifiers"}, nullptr},
      {"backend", [&] { p.setBackend(CorrectorBackend::appleOnDevice); }, [&] { p.setBackend(CorrectorBackend::local); },
       observing(p.backend()), {"correctorBackend"}, nullptr},
      {"local model", [&] { p.setLocalModel(LocalModel::gemma4_e2b); }, [&] { p.setLocalModel(LocalModel::qwen35_2b); },
       observing(p.localModel()), {"localModel"}, nullptr},
      {"denied", [&] { p.setDeniedBundleIDs(p.deniedBundleIDs().get()); }, [&] { p.setDeniedBundleIDs({"x"}); },
       observing(p.deniedBundleIDs()), {"deniedBundleIDs"}, nullptr},
      {"allowed", [&] { p.setAllowedBundleIDs({}); }, [&] { p.setAllowedBundleIDs({"x"}); },
       observing(p.allowedBundleIDs()), {"allowedBundleIDs"}, nullptr},
      {"retention", [&] { p.setHistoryRetention(HistoryRetention::threeHours); },
       [&] { p.setHistoryRetention(HistoryRetention::off); }, observing(p.historyRetention()), {"historyRetention"},
       &retentionChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int told = 0;
    // Declared after `told`, so the observer is gone before the counter it writes to.
    const auto subscription = c.observe([&told] { ++told; });
    // Earlier rows have already raised the counters, so each row measures from where they stand
    // now.
    std::map<int*, int> before{{&triggersChanged, triggersChanged},
                               {&correctorChanged, correctorChanged},
                               {&retentionChanged, retentionChanged}};
    defaults.clearChanges();
    c.assignSame();
    EXPECT_EQ(told, 0);
    c.assignOther();
    EXPECT_EQ(told, 1);
    std::vector<std::string> written;
    for (const auto& change : defaults.changes()) written.push_back(change.key);
    std::vector<std::string> expected = c.keys;
    // Both assignments write, the equal one as well, so the keys appear twice: the hot key gives
    // code, modifiers, code, modifiers.
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(written, expected);
    // The row's own hook is called once for each of the two assignments, and the other counters
    // must not move.
    for (auto& [hook, count] : before) EXPECT_EQ(*hook - count, hook == c.hook ? 2 : 0);
  }
}

TEST_F(PreferencesTest, StoredValuesReadBackInANewStore) {
  {
    // The scope ends the first store before the second one reads, so the values can have come
    // through the defaults alone.
    auto preferences = make();
    preferences->setDoubleTapEnabled(false);
    preferences->setDoubleTapModifier(TapModifier::option);
    preferences->setHotKeyEnabled(false);
    // The largest code has to survive storage without turning negative, or it would be read as out
    // of range and replaced by the default.
    preferences->setHotKey({4294967295u, 4096});
    // Zeros are real values and must not be taken for missing ones, which would bring back {53,
    // 0}.
    preferences->setCancelKey({0, 0});
    preferences->setBackend(CorrectorBackend::local);
    preferences->setLocalModel(LocalModel::qwen35_2b);
    preferences->setDeniedBundleIDs({"a.b"});
    preferences->setAllowedBundleIDs({"c.d", "e"});
    preferences->setHistoryRetention(HistoryRetention::untilQuit);
    // Two languages with different models of their own, and one rule removed, so that each part of
    // an entry is seen to be saved.
    auto languages = enabling({L::german, L::dutch});
    languages[L::german].model = ModelChoice::local(LocalModel::gemma4_e2b);
    languages[L::dutch].model = ModelChoice::appleOnDevice();
    languages[L::german].allowedRules.erase(R::umlauts);
    preferences->setLanguageSettings(languages);
  }
  const auto reread = make();
  EXPECT_FALSE(reread->isDoubleTapEnabled().get());
  EXPECT_EQ(reread->doubleTapModifier().get(), TapModifier::option);
  EXPECT_FALSE(reread->isHotKeyEnabled().get());
  EXPECT_EQ(reread->hotKey().get(), (Shortcut{4294967295u, 4096}));
  EXPECT_EQ(reread->cancelKey().get(), (Shortcut{0, 0}));
  EXPECT_EQ(reread->backend().get(), CorrectorBackend::local);
  EXPECT_EQ(reread->localModel().get(), LocalModel::qwen35_2b);
  EXPECT_EQ(reread->deniedBundleIDs().get(), (BundleIDSet{"a.b"}));
  EXPECT_EQ(reread->allowedBundleIDs().get(), (BundleIDSet{"c.d", "e"}));
  EXPECT_EQ(reread->historyRetention().get(), HistoryRetention::untilQuit);
  // German comes before Dutch, so the list is not sorted by name.
  EXPECT_EQ(reread->enabledLanguages(), (std::vector<L>{L::german, L::dutch}));
  EXPECT_EQ(reread->languageSettings().get().at(L::german).model, ModelChoice::local(LocalModel::gemma4_e2b));
  EXPECT_EQ(reread->languageSettings().get().at(L::dutch).model, ModelChoice::appleOnDevice());
  EXPECT_FALSE(reread->languageSettings().get().at(L::german).allowedRules.contains(R::umlauts));
}

TEST_F(PreferencesTest, LanguageAssignmentsCallTheCorrectorHookOnlyWhenTheEnabledSetChanges) {
  auto preferences = make();
  preferences->setLanguageSettings(enabling({L::english}));
  // Whether the assignment above changed the enabled set depends on the preferred languages, so
  // its calls are not counted.
  correctorChanged = 0;

  // Changes the rules and the model of English but not which languages are enabled: the settings
  // are stored, yet the corrector hook stays silent.
  auto rulesOnly = enabling({L::english});
  rulesOnly[L::english].allowedRules = {R::typos};
  rulesOnly[L::english].model = ModelChoice::local(LocalModel::qwen35_2b);
  defaults.clearChanges();
  preferences->setLanguageSettings(rulesOnly);
  EXPECT_EQ(correctorChanged, 0);
  EXPECT_EQ(defaults.changeCount("languageSettings"), 1u);

  // French joins the enabled set, and this time the hook is called, once.
  preferences->setLanguageSettings(enabling({L::english, L::french}));
  EXPECT_EQ(correctorChanged, 1);
  EXPECT_EQ(preferences->enabledLanguages(), (std::vector<L>{L::english, L::french}));
}

TEST_F(PreferencesTest, RefusesLanguageSettingsWithNoEnabledLanguage) {
  auto preferences = make();
  preferences->setLanguageSettings(enabling({L::italian}));
  correctorChanged = 0;
  defaults.clearChanges();
  std::vector<std::vector<L>> told;
  // Records the enabled languages at each notification, so the order of refusal and restore can be
  // checked.
  const auto watch = preferences->languageSettings().observe([&](const LanguageSettingsMap& now) {
    std::vector<L> enabled;
    for (const auto& [language, settings] : now)
      if (settings.isEnabled) enabled.push_back(language);
    told.push_back(enabled);
  });

  // Refused because no language would be left. The old settings are put back, and the corrector
  // hook is called once for the whole exchange.
  preferences->setLanguageSettings(enabling({}));
  EXPECT_EQ(preferences->enabledLanguages(), (std::vector<L>{L::italian}));
  EXPECT_EQ(correctorChanged, 1);
  // Observers see the refusal and the restore, so a control bound to it shows the kept value again.
  EXPECT_EQ(told, (std::vector<std::vector<L>>{{}, {L::italian}}));
  // The refused settings are not written; the single write is that of the restored ones.
  ASSERT_EQ(defaults.changes().size(), 1u);
  EXPECT_EQ(defaults.changes()[0].value, encodeLanguageSettingsMap(enabling({L::italian})));
}

TEST_F(PreferencesTest, RefusalEndsWhenTheOldValueHasNoEnabledLanguageEither) {
  DefaultsValue::Dictionary entries;
  for (L language : allCases<L>())
    entries.emplace(rawValue(language), DefaultsValue::dictionary({{"enabled", DefaultsValue::boolean(false)}}));
  defaults.set("languageSettings", DefaultsValue::dictionary(entries));
  auto preferences = make();
  // Loading does not apply the rule that one language must be enabled, so a store can start in
  // this state.
  ASSERT_TRUE(preferences->enabledLanguages().empty());  // loaded as it is

  // The old settings would be refused just like the new ones, so restoring must not lead to
  // another refusal, or it would go on without end. One call of the hook shows that it stops.
  auto other = enabling({});
  other[L::spanish].allowedRules = {R::commas};
  preferences->setLanguageSettings(other);
  EXPECT_EQ(correctorChanged, 1);
  EXPECT_TRUE(preferences->enabledLanguages().empty());
  // The default rules are back, which shows that the old settings were restored and not merely the
  // enabled flags.
  EXPECT_EQ(preferences->languageSettings().get().at(L::spanish).allowedRules, defaultRules(L::spanish));
}

TEST_F(PreferencesTest, DescribesTheTriggersThatAreOn) {
  auto preferences = make();
  // Both triggers are on by default; the hot key named here is the default pair {49, 6400}.
  EXPECT_EQ(preferences->triggerDescription(), u"Double-tap Ctrl or press Ctrl+Alt+Super+Space");
  preferences->setDoubleTapEnabled(false);
  EXPECT_EQ(preferences->triggerDescription(), u"Press Ctrl+Alt+Super+Space");
  preferences->setHotKeyEnabled(false);
  // With both triggers off there is nothing to describe, and that is told apart from an empty
  // text.
  EXPECT_EQ(preferences->triggerDescription(), std::nullopt);
  preferences->setDoubleTapEnabled(true);
  preferences->setDoubleTapModifier(TapModifier::shift);
  // Only the double tap is on again, so the hot key is left out.
  EXPECT_EQ(preferences->triggerDescription(), u"Double-tap Shift");
}

TEST_F(PreferencesTest, EveryChangeOfATriggerSettingIsToldToTheDescriptionsObservers) {
  auto preferences = make();
  int told = 0;
  auto subscriptions = preferences->observeTriggerSettings([&told] { ++told; });
  // The order matters, since the changes add up. The modifier and the key are changed while both
  // triggers are on; once switched off, a trigger is not in the description and a change to it
  // could not be seen there.
  const std::function<void()> changes[] = {
      [&] { preferences->setDoubleTapModifier(TapModifier::shift); },
      [&] { preferences->setHotKey({12, platform::CarbonModifier::control}); },
      [&] { preferences->setDoubleTapEnabled(false); },
      [&] { preferences->setHotKeyEnabled(false); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const auto before = preferences->triggerDescription();
    changes[i]();
    EXPECT_NE(preferences->triggerDescription(), before) << "change " << i;
    // Each step tells the observer once, so after step i the count is i + 1. The hot key has two
    // halves but still gives one call.
    EXPECT_EQ(told, static_cast<int>(i) + 1) << "change " << i;
  }
  preferences->setHotKeyEnabled(false);  // no change
  // Dropping the subscriptions ends the notifications: the next line is a real change, yet the
  // count stays at 4.
  subscriptions.clear();
  preferences->setHotKeyEnabled(true);
  EXPECT_EQ(told, 4);
}

TEST_F(PreferencesTest, ModelForALanguagePrefersItsOwn) {
  auto preferences = make();
  auto languages = enabling({L::english});
  // English gets the on-device model for itself, while the general choice set below is a local
  // one, so the two answers can be told apart.
  languages[L::english].model = ModelChoice::appleOnDevice();
  preferences->setLanguageSettings(languages);
  preferences->setBackend(CorrectorBackend::local);
  preferences->setLocalModel(LocalModel::qwen35_2b);
  EXPECT_EQ(preferences->model(L::english), ModelChoice::appleOnDevice());
  EXPECT_EQ(preferences->model(L::german), ModelChoice::local(LocalModel::qwen35_2b));
  // German has no model of its own and follows the back end at once. The local model chosen before
  // remains set but plays no part while the on-device back end is selected.
  preferences->setBackend(CorrectorBackend::appleOnDevice);
  EXPECT_EQ(preferences->model(L::german), ModelChoice::appleOnDevice());
}

TEST_F(PreferencesTest, LaunchAtLoginMirrorsTheService) {
  // The service's raw status numbers and what they are shown as. Numbers outside 0 to 3, here 4
  // and -1, count as off.
  const std::pair<int, LaunchAtLogin> statuses[] = {
      {0, LaunchAtLogin::off}, {1, LaunchAtLogin::on}, {2, LaunchAtLogin::needsApproval},
      {3, LaunchAtLogin::unavailable}, {4, LaunchAtLogin::off}, {-1, LaunchAtLogin::off},
  };
  for (const auto& [status, expected] : statuses) {
    loginItems.setStatus(status);
    EXPECT_EQ(make()->launchAtLogin().get(), expected) << status;
  }

  loginItems.setStatus(0);
  auto preferences = make();
  int told = 0;
  const auto watch = preferences->launchAtLogin().observe([&](LaunchAtLogin) { ++told; });
  // Registering succeeds but leaves the service waiting for approval, so the setting must show the
  // status read back and not the `true` that was asked for.
  loginItems.setStatusAfterRegistering(2);
  preferences->setLaunchAtLogin(true);
  EXPECT_EQ(preferences->launchAtLogin().get(), LaunchAtLogin::needsApproval);
  preferences->refreshLaunchAtLogin();
  // The refresh found the same status, so the observer has heard of the registration alone.
  EXPECT_EQ(told, 1);
  preferences->setLaunchAtLogin(false);
  EXPECT_EQ(preferences->launchAtLogin().get(), LaunchAtLogin::off);
  EXPECT_EQ(loginItems.calls(), (std::vector<std::string>{"register", "unregister"}));
  // Neither the defaults nor the hooks take part, since the service itself keeps this setting.
  EXPECT_TRUE(defaults.changes().empty());
  EXPECT_EQ(triggersChanged + correctorChanged + retentionChanged, 0);
}

TEST_F(PreferencesTest, AFailedLoginItemChangeIsLoggedAndTheStatusReadBack) {
  auto preferences = make();
  loginItems.failWith("the path holds a control character");
  // Set after the store has read the earlier status, so finding it below proves that the status is
  // read again even when the change failed.
  loginItems.setStatus(3);
  preferences->setLaunchAtLogin(true);
  EXPECT_EQ(preferences->launchAtLogin().get(), LaunchAtLogin::unavailable);
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].level, platform::LogLevel::error);
  EXPECT_EQ(logs.messages()[0], "Could not change launch at login: the path holds a control character");
}

}  // namespace
}  // namespace quellmar
