#pragma once

#include <optional>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/LanguageSettings.h"
#include "platform/defaults/DefaultsValue.h"

namespace quellmar {

using platform::DefaultsValue;

// The stored form of the per-language settings under "languageSettings": a
// dictionary from language case name to an entry with "enabled", "rules"
// (the allowed rules), "known" (the language's default rules when the entry
// was written) and, for a language with its own model, "model".

// The entry dictionaries of a stored value; empty when it is no dictionary
// or any one of its values is no dictionary.
DefaultsValue::Dictionary languageEntries(const std::optional<DefaultsValue>& stored);

// The settings of every language, in declaration order, from the stored
// value: a language without an entry gets its defaults.
LanguageSettingsMap loadLanguageSettings(const std::optional<DefaultsValue>& stored);

// One language's settings from its entry (none: no entry).
LanguageSettings decodeLanguageSettings(CorrectionLanguage language, const DefaultsValue* entry);

// One language's entry.
DefaultsValue encodeLanguageSettings(CorrectionLanguage language, const LanguageSettings& settings);

// The stored value of every entry of `settings`.
DefaultsValue encodeLanguageSettingsMap(const LanguageSettingsMap& settings);

// The case names of `rules`, as strings of the stored form.
DefaultsValue::Array ruleNames(const RuleSet& rules);

}  // namespace quellmar
