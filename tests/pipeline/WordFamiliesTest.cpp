/*
 * Pins the word family tables by number and place: how many families each of the seven languages
 * has, that no family has fewer than two forms, and where chosen families stand. A family added or
 * removed means a new count here.
 */
#include "pipeline/WordFamilies.h"

#include <gtest/gtest.h>

#include "platform/text/Transform.h"
#include "platform/util/CaseNames.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;

TEST(WordFamilies, EveryLanguageHasItsFamiliesOfLowerCaseForms) {
  const std::vector<std::pair<L, std::size_t>> counts{{L::english, 81}, {L::german, 13}, {L::french, 13},
                                                      {L::spanish, 12}, {L::italian, 11}, {L::dutch, 10},
                                                      {L::portuguese, 12}};
  for (const auto& [language, count] : counts) {
    SCOPED_TRACE(rawValue(language));
    const std::vector<WordFamily> families = wordFamilies(language);
    EXPECT_EQ(families.size(), count);
    for (const WordFamily& family : families) {
      EXPECT_GE(family.size(), 2u);
      for (const std::u16string& form : family) {
        // Lowercasing runs before NFC, so a form stored decomposed, as a letter and a combining
        // accent, fails just as a capital does.
        EXPECT_EQ(form, text::nfc(text::lowercased(form)));
      }
    }
  }
}

TEST(WordFamilies, KeepTheirOrder) {
  EXPECT_EQ(wordFamilies(L::english).front(), (WordFamily{u"am", u"is", u"are"}));
  EXPECT_EQ(wordFamilies(L::english)[6], (WordFamily{u"go", u"goes", u"went", u"gone"}));
  EXPECT_EQ(wordFamilies(L::dutch)[5], (WordFamily{u"een", u"\u00E9\u00E9n"}));
  EXPECT_EQ(wordFamilies(L::portuguese).back(), (WordFamily{u"do", u"da", u"dos", u"das"}));
}

}  // namespace
}  // namespace quellmar
