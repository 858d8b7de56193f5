#include "pipeline/ChunkLexicon.h"

#include <gtest/gtest.h>

#include "platform/spell/fake/FakeSpellChecker.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;

// Spanish and Portuguese dictionaries that share «tarde»; «rapel» is in
// Portuguese's dictionary but in none of its counts, and Dutch, not
// corrected, lists «wil».
class ChunkLexiconTest : public testing::Test {
 protected:
  ChunkLexiconTest() {
    checker.addKnownWords("es_ES", {u"tarde"});
    checker.addKnownWords("pt_PT", {u"tarde", u"rapel"});
    checker.addListedWords("nl", {u"wil"});
    checker.setFrequency("es_ES", u"tarde", 100);
    checker.setFrequency("pt_PT", u"tarde", 100);
  }

  platform::FakeSpellChecker checker{{"es_ES", "pt_PT", "nl"}};
  platform::SharedSpellCheckerOverride shared{checker};
};

TEST_F(ChunkLexiconTest, ALanguageWritesTheWordsItsCountsHoldAndALanguageNotCorrectedItsListedOnes) {
  ChunkLexicon lexicon({L::spanish, L::portuguese}, L::spanish);
  EXPECT_TRUE(lexicon.knows(u"rapel", L::portuguese));
  EXPECT_FALSE(lexicon.writes(u"rapel", L::portuguese));
  EXPECT_TRUE(lexicon.writes(u"tarde", L::portuguese));
  EXPECT_TRUE(lexicon.writes(u"wil", L::dutch));
  EXPECT_TRUE(lexicon.knowsElsewhere(u"rapel", L::spanish));
  EXPECT_TRUE(lexicon.writersElsewhere(u"rapel", L::spanish).empty());
  EXPECT_EQ(lexicon.writersElsewhere(u"tarde", L::spanish), std::vector{L::portuguese});
}

}  // namespace
}  // namespace quellmar
