/*
 * Names the Hunspell package for a language and builds the warning shown when the spell checker
 * has no dictionary for it.
 */
#include "app/DictionaryWarning.h"

#include <array>

#include "pipeline/SpellCheck.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

// In the languages' declaration order.
constexpr std::array<std::string_view, 7> packages{
    "hunspell-en-us", "hunspell-de-de", "hunspell-fr", "hunspell-es", "hunspell-it", "hunspell-nl", "hunspell-pt-pt",
};

}  // namespace

std::string_view dictionaryPackage(CorrectionLanguage language) {
  // The enum value is the index, unchecked: a new language needs its package at the same position
  // in `packages`.
  return packages[static_cast<std::size_t>(language)];
}

std::optional<std::u16string> missingDictionaryWarning(CorrectionLanguage language) {
  // A language the checker can serve needs no warning.
  if (spellCheckerLanguage(language)) return std::nullopt;
  std::string text = "No dictionary for ";
  text.append(displayName(language))
      .append(" is installed, so its words cannot be checked. Install ")
      .append(dictionaryPackage(language))
      .append(".");
  return text::fromUtf8(text);
}

}  // namespace quellmar
