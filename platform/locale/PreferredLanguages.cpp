#include "platform/locale/PreferredLanguages.h"

#include <unicode/locid.h>

#include <cstdlib>

namespace quellmar::platform {

namespace {

std::optional<std::string> processVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> preferredLanguages(const Environment& environment) {
  if (auto list = environment("LANGUAGE"); list && !list->empty()) {
    auto languages = splitList(*list);
    if (!languages.empty()) return languages;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto value = environment(name); value && !value->empty()) return {*value};
  }
  return {};
}

std::vector<std::string> preferredLanguages() { return preferredLanguages(processVariable); }

std::optional<std::string> languageCode(std::string_view identifier) {
  // POSIX locale names carry an encoding and a modifier ICU does not want.
  std::string name(identifier.substr(0, identifier.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = name.find('-') != std::string::npos ? icu::Locale::forLanguageTag(name, status)
                                                           : icu::Locale(name.c_str());
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  std::string language = locale.getLanguage();
  if (language.empty()) return std::nullopt;
  return language;
}

}  // namespace quellmar::platform
