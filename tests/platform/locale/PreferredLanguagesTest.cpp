/*
 * Checks how the user's languages are read from environment variables and how a locale identifier
 * is cut down to its language code. The variables come from a function built over a map, so the
 * process's real environment plays no part.
 */
#include "platform/locale/PreferredLanguages.h"

#include <gtest/gtest.h>

#include <map>

namespace quellmar::platform {
namespace {

// The map moves into the returned function, which therefore needs nothing from the caller
// afterwards. An absent variable gives nullopt, while one set to "" gives an empty string.
Environment environmentOf(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

TEST(PreferredLanguages, LanguageListComesFirst) {
  // LANGUAGE is split at colons, its empty entry is dropped, and LANG adds nothing once the list
  // has entries.
  EXPECT_EQ(preferredLanguages(environmentOf({{"LANGUAGE", "de_CH:en_US::fr"}, {"LANG", "it_IT.UTF-8"}})),
            (std::vector<std::string>{"de_CH", "en_US", "fr"}));
}

TEST(PreferredLanguages, FallsBackThroughLocaleVariables) {
  EXPECT_EQ(preferredLanguages(environmentOf({{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", "nl_NL.UTF-8"},
                                              {"LANG", "de_DE.UTF-8"}})),
            (std::vector<std::string>{"nl_NL.UTF-8"}));
  EXPECT_EQ(preferredLanguages(environmentOf({{"LANG", "pt_BR.UTF-8"}})), (std::vector<std::string>{"pt_BR.UTF-8"}));
  EXPECT_TRUE(preferredLanguages(environmentOf({})).empty());
}

TEST(PreferredLanguages, LanguageCodeOfIdentifiers) {
  // The code ends at the first '_', '-', '.' or '@'; "C", "POSIX" and an empty language part give
  // none.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"de_CH.UTF-8", "de"}, {"de-CH", "de"}, {"pt_BR", "pt"}, {"en", "en"}, {"fr_FR@euro", "fr"},
      {"ja-JP", "ja"},       {"C", std::nullopt}, {"POSIX", std::nullopt}, {"", std::nullopt}, {".UTF-8", std::nullopt},
  };
  for (const auto& [identifier, code] : cases) EXPECT_EQ(languageCode(identifier), code) << identifier;
}

}  // namespace
}  // namespace quellmar::platform
