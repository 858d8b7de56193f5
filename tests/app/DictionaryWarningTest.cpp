/*
 * Checks the warning shown when no installed dictionary serves a language, including the package
 * name it suggests. Each parameter row lists the dictionaries a fake spell checker offers, and the
 * test compares the resulting text, or its absence, with the row.
 */
#include "app/DictionaryWarning.h"

#include <gtest/gtest.h>

#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;

struct MissingCase {
  const char* name;
  std::vector<std::string> offered;
  L language;
  std::optional<std::string> warning;
};

class DictionaryWarningTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(DictionaryWarningTest, NamesThePackageOnlyWhenNoDictionaryServesTheLanguage) {
  platform::FakeSpellChecker spell(GetParam().offered);
  // The function under test takes just a language, so the fake has to be put in place of the
  // shared checker. Declared after the fake, the override is destroyed before it.
  platform::SharedSpellCheckerOverride useFake{spell};
  const auto warning = missingDictionaryWarning(GetParam().language);
  // Converted to UTF-8 to match the rows, while no warning stays distinct from an empty one.
  const std::optional<std::string> shown = warning ? std::optional(text::toUtf8(*warning)) : std::nullopt;
  EXPECT_EQ(shown, GetParam().warning);
}

// The row names become part of the test names, where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Languages, DictionaryWarningTest,
    ::testing::Values(
        MissingCase{"DutchPresent", {"en_US", "nl"}, L::dutch, std::nullopt},
        MissingCase{"DutchMissing", {"en_US", "de_DE"}, L::dutch,
                    "No dictionary for Dutch is installed, so its words cannot be checked. Install hunspell-nl."},
        MissingCase{"EnglishMissing", {"nl"}, L::english,
                    "No dictionary for English is installed, so its words cannot be checked. Install hunspell-en-us."},
        MissingCase{"GermanMissing", {}, L::german,
                    "No dictionary for German is installed, so its words cannot be checked. Install hunspell-de-de."},
        // Either Portuguese variant serves the language.
        MissingCase{"BrazilianServesPortuguese", {"pt_BR"}, L::portuguese, std::nullopt},
        MissingCase{"PortugueseMissing", {"es_ES"}, L::portuguese,
                    "No dictionary for Portuguese is installed, so its words cannot be checked. Install hunspell-pt-pt."}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellmar
