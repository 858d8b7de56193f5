/*
 * Checks how per-language settings are read from stored defaults values and written back. Reading
 * is lenient within an entry, where a bad key falls back by itself, but strict about the shape of
 * the whole: one entry that is no dictionary voids them all. The result holds all seven languages
 * whatever was stored. Small builders keep the stored values short, and the last test sends a map
 * through encoding and decoding.
 */
#include "app/LanguageSettingsCoding.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

using platform::DefaultsValue;
using L = CorrectionLanguage;
using R = CorrectionRule;

DefaultsValue names(std::initializer_list<const char*> items) {
  DefaultsValue::Array array;
  for (const char* item : items) array.push_back(DefaultsValue::string(item));
  return DefaultsValue::array(std::move(array));
}

DefaultsValue entry(DefaultsValue::Dictionary keys) { return DefaultsValue::dictionary(std::move(keys)); }

// Takes the set by value, so the caller's set stays whole and calls can be nested.
RuleSet without(RuleSet rules, R rule) {
  rules.erase(rule);
  return rules;
}

// Asked at run time instead of written down, so the expectations hold whichever languages are
// preferred where the tests run.
bool preferred(L language) { return preferredCorrectionLanguages().contains(language); }

TEST(LanguageSettingsCoding, DecodesAnEntryByTheReadingRules) {
  const RuleSet english = defaultRules(L::english);
  struct Case {
    const char* name;
    L language;
    std::optional<DefaultsValue> entry;
    LanguageSettings expected;
  };
  // A default rule missing from "known" counts as new and is switched on; one that is known but
  // missing from "rules" stays off. So {"typos"} with typos, commas and grammar known gives the
  // English defaults less commas and grammar. Without any "known" list, grammar is the rule that
  // counts as new. With an empty one, every default rule is new, which is why the German row ends
  // at its defaults.
  const Case cases[] = {
      {"no entry", L::german, std::nullopt, {preferred(L::german), std::nullopt, defaultRules(L::german)}},
      {"an entry without keys", L::english, entry({}), {preferred(L::english), std::nullopt, english}},
      {"without known, grammar is new and switched on", L::english,
       entry({{"enabled", DefaultsValue::boolean(true)}, {"rules", names({"typos", "commas"})}}),
       {true, std::nullopt, {R::typos, R::commas, R::grammar}}},
      {"a known grammar stays off", L::english,
       entry({{"enabled", DefaultsValue::boolean(false)},
              {"rules", names({"typos"})},
              {"known", names({"typos", "commas", "grammar"})}}),
       {false, std::nullopt, without(without(english, R::commas), R::grammar)}},
      {"rules outside the defaults and names of no rule are dropped", L::german,
       entry({{"rules", names({"apostrophes", "umlauts", "sarcasm"})}, {"known", names({})}}),
       {preferred(L::german), std::nullopt, defaultRules(L::german)}},
      {"rules that are no array of strings mean the defaults", L::english,
       entry({{"rules", DefaultsValue::array({DefaultsValue::string("typos"), DefaultsValue::integer(1)})},
              {"known", names({"typos"})}}),
       {preferred(L::english), std::nullopt, english}},
      {"enabled that is no Bool takes the preferred test", L::french,
       entry({{"enabled", DefaultsValue::string("yes")}}),
       {preferred(L::french), std::nullopt, defaultRules(L::french)}},
      {"an own local model", L::dutch, entry({{"model", DefaultsValue::string("local:qwen35_2b")}}),
       {preferred(L::dutch), ModelChoice::local(LocalModel::qwen35_2b), defaultRules(L::dutch)}},
      {"an own on-device model", L::dutch, entry({{"model", DefaultsValue::string("apple")}}),
       {preferred(L::dutch), ModelChoice::appleOnDevice(), defaultRules(L::dutch)}},
      {"a local model of no such name", L::dutch, entry({{"model", DefaultsValue::string("local:qwen")}}),
       {preferred(L::dutch), std::nullopt, defaultRules(L::dutch)}},
      {"a model that is no string", L::dutch, entry({{"model", DefaultsValue::boolean(true)}}),
       {preferred(L::dutch), std::nullopt, defaultRules(L::dutch)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodeLanguageSettings(c.language, c.entry ? &*c.entry : nullptr), c.expected) << c.name;
}

TEST(LanguageSettingsCoding, IgnoresTheWholeValueWhenOneEntryIsNoDictionary) {
  // The English entry is well formed, yet it is dropped along with the German one, which is a
  // string.
  const auto stored = entry({{"english", entry({{"enabled", DefaultsValue::boolean(false)}})},
                             {"german", DefaultsValue::string("enabled")}});
  const auto settings = loadLanguageSettings(stored);
  ASSERT_EQ(settings.size(), 7u);
  for (L language : allCases<L>())
    EXPECT_EQ(settings.at(language), (LanguageSettings{preferred(language), std::nullopt, defaultRules(language)}));
  // A value that is no dictionary at all still gives every language.
  EXPECT_TRUE(loadLanguageSettings(names({"english"})).size() == 7u);
}

TEST(LanguageSettingsCoding, KeysOfNoLanguageAreIgnored) {
  // An unknown key costs nothing but itself: the German entry beside it is still read.
  const auto stored = entry({{"klingon", entry({})}, {"german", entry({{"enabled", DefaultsValue::boolean(true)}})}});
  const auto settings = loadLanguageSettings(stored);
  EXPECT_EQ(settings.size(), 7u);
  EXPECT_TRUE(settings.at(L::german).isEnabled);
}

TEST(LanguageSettingsCoding, EncodesWhatItDecodes) {
  LanguageSettingsMap settings;
  for (L language : allCases<L>()) settings[language] = {language == L::spanish, std::nullopt, {R::typos}};
  settings[L::portuguese].model = ModelChoice::local(LocalModel::gemma4_e2b);
  // An empty rule set must come back empty and not as the defaults. That works because encoding
  // lists the default rules as known, so none of them looks new on reading.
  settings[L::english].allowedRules = {};
  const auto stored = encodeLanguageSettingsMap(settings);
  EXPECT_EQ(loadLanguageSettings(stored), settings);

  const auto& english = stored.as<DefaultsValue::Dictionary>()->at("english");
  const auto* keys = english.as<DefaultsValue::Dictionary>();
  // English has no model of its own, so the key is left out.
  EXPECT_FALSE(keys->contains("model"));
  EXPECT_EQ(keys->at("known").as<DefaultsValue::Array>()->size(), defaultRules(L::english).size());
  EXPECT_EQ(stored.as<DefaultsValue::Dictionary>()->at("portuguese").as<DefaultsValue::Dictionary>()->at("model"),
            DefaultsValue::string("local:gemma4_e2b"));
}

}  // namespace
}  // namespace quellmar
