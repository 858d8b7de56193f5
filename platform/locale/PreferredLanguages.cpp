/*
 * Finds the user's languages in the locale variables and reduces a locale name to its language
 * code. The variables are read through a passed-in function, which the overload without arguments
 * binds to the process environment. Names are returned as they were set, encoding and modifier
 * included; languageCode() is what strips them.
 */
#include "platform/locale/PreferredLanguages.h"

#include <unicode/locid.h>

#include "platform/util/Environment.h"

namespace quellmar::platform {

std::vector<std::string> preferredLanguages(const Environment& environment) {
  if (auto list = environment("LANGUAGE"); list && !list->empty()) {
    const std::vector<std::string_view> languages = colonSeparatedItems(*list);
    // Copied into strings, as the views do not own their text. A list without any items falls
    // through to the single variables.
    if (!languages.empty()) return {languages.begin(), languages.end()};
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto value = environment(name); value && !value->empty()) return {*value};
  }
  return {};
}

std::vector<std::string> preferredLanguages() {
  return preferredLanguages([](const char* name) { return std::optional<std::string>(environmentVariable(name)); });
}

std::optional<std::string> languageCode(std::string_view identifier) {
  // POSIX locale names carry an encoding and a modifier ICU does not want.
  std::string name(identifier.substr(0, identifier.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // A hyphen marks a language tag: "de-CH" is parsed as one, while "de_CH.UTF-8", by now cut to
  // "de_CH", goes to the ICU constructor.
  icu::Locale locale = name.find('-') != std::string::npos ? icu::Locale::forLanguageTag(name, status)
                                                           : icu::Locale(name.c_str());
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  std::string language = locale.getLanguage();
  if (language.empty()) return std::nullopt;
  return language;
}

}  // namespace quellmar::platform
