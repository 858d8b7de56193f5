/*
 * Reads and writes the per-language settings as nested dictionaries, tolerating damaged values by
 * falling back to defaults. Loading runs from the whole value to one entry per language and then
 * to its rule lists; encoding goes the same way back. Each entry stores the default rules of its
 * time beside the allowed ones, so that decoding can tell a rule the user turned off from one that
 * became a default later.
 */
#include "app/LanguageSettingsCoding.h"

#include <algorithm>

namespace quellmar {

namespace {

using platform::DefaultsValue;

const DefaultsValue* member(const DefaultsValue::Dictionary& entry, std::string_view key) {
  const auto found = entry.find(key);
  return found == entry.end() ? nullptr : &found->second;
}

// The rules an array of strings names; none for anything that is not an
// array of strings. Names of no rule are dropped.
std::optional<RuleSet> namedRules(const DefaultsValue* stored) {
  const auto* names = stored ? stored->as<DefaultsValue::Array>() : nullptr;
  if (!names) return std::nullopt;
  RuleSet rules;
  for (const DefaultsValue& name : *names) {
    const auto* text = name.as<std::string>();
    // One element that is no string voids the whole list, while an unknown rule name only drops
    // itself.
    if (!text) return std::nullopt;
    if (const auto rule = fromRawValue<CorrectionRule>(*text)) rules.insert(*rule);
  }
  return rules;
}

bool isPreferred(CorrectionLanguage language) { return preferredCorrectionLanguages().contains(language); }

}  // namespace

DefaultsValue::Dictionary languageEntries(const std::optional<DefaultsValue>& stored) {
  const auto* entries = stored ? stored->as<DefaultsValue::Dictionary>() : nullptr;
  if (!entries) return {};
  // All or nothing: a single value of another type empties the result, and every language then
  // loads its defaults.
  const bool allDictionaries = std::ranges::all_of(
      *entries, [](const auto& entry) { return entry.second.template as<DefaultsValue::Dictionary>() != nullptr; });
  return allDictionaries ? *entries : DefaultsValue::Dictionary{};
}

LanguageSettingsMap loadLanguageSettings(const std::optional<DefaultsValue>& stored) {
  const auto entries = languageEntries(stored);
  LanguageSettingsMap settings;
  for (const CorrectionLanguage language : allCases<CorrectionLanguage>())
    settings.emplace(language, decodeLanguageSettings(language, member(entries, rawValue(language))));
  return settings;
}

LanguageSettings decodeLanguageSettings(CorrectionLanguage language, const DefaultsValue* stored) {
  const RuleSet& defaults = defaultRules(language);
  const auto* entry = stored ? stored->as<DefaultsValue::Dictionary>() : nullptr;
  if (!entry) return {isPreferred(language), std::nullopt, defaults};

  // An empty array is a valid list and stays empty, so a language with all its rules turned off
  // keeps them off; only a missing or malformed list falls back to the defaults.
  const RuleSet rules = namedRules(member(*entry, "rules")).value_or(defaults);
  RuleSet known;
  if (const auto named = namedRules(member(*entry, "known"))) {
    known = *named;
  } else {
    // Entries written before "known" existed knew every default rule but grammar.
    known = defaults;
    known.erase(CorrectionRule::grammar);
  }
  LanguageSettings settings;
  // A default rule is allowed when it is stored as allowed or was not known at the time. With
  // "rules" empty and no "known", grammar comes out allowed if it is a default, and the other
  // defaults stay off. Stored rules outside the defaults are dropped.
  for (const CorrectionRule rule : defaults)
    if (rules.contains(rule) || !known.contains(rule)) settings.allowedRules.insert(rule);

  const auto* enabled = member(*entry, "enabled");
  // The test is for a stored bool, not for its value, so a stored false wins over the preferred
  // languages.
  settings.isEnabled = enabled && enabled->as<bool>() ? *enabled->as<bool>() : isPreferred(language);
  if (const auto* model = member(*entry, "model"); model && model->as<std::string>())
    settings.model = ModelChoice::fromStorageValue(*model->as<std::string>());
  return settings;
}

DefaultsValue encodeLanguageSettings(CorrectionLanguage language, const LanguageSettings& settings) {
  // "known" takes the present defaults, not the allowed rules: a default missing from "rules" then
  // reads as turned off.
  DefaultsValue::Dictionary entry{
      {"enabled", DefaultsValue::boolean(settings.isEnabled)},
      {"rules", DefaultsValue::array(ruleNames(settings.allowedRules))},
      {"known", DefaultsValue::array(ruleNames(defaultRules(language)))},
  };
  // No key at all stands for no model of its own, which decoding reads back as none.
  if (settings.model) entry.emplace("model", DefaultsValue::string(settings.model->storageValue()));
  return DefaultsValue::dictionary(std::move(entry));
}

DefaultsValue encodeLanguageSettingsMap(const LanguageSettingsMap& settings) {
  DefaultsValue::Dictionary entries;
  for (const auto& [language, languageSettings] : settings)
    entries.emplace(std::string(rawValue(language)), encodeLanguageSettings(language, languageSettings));
  return DefaultsValue::dictionary(std::move(entries));
}

DefaultsValue::Array ruleNames(const RuleSet& rules) {
  DefaultsValue::Array names;
  for (const CorrectionRule rule : rules) names.push_back(DefaultsValue::string(std::string(rawValue(rule))));
  return names;
}

}  // namespace quellmar
