#include "pipeline/ChunkLexicon.h"

#include <gtest/gtest.h>

#include "platform/spell/fake/FakeSpellChecker.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;

// English, Spanish and Portuguese dictionaries that share «a» and «tarde»;
// «rapel» is in Portuguese's dictionary but in none of its counts, and
// Dutch, not corrected, lists «wil».
class ChunkLexiconTest : public testing::Test {
 protected:
  ChunkLexiconTest() {
    checker.addKnownWords("en_US", {u"we", u"meet", u"a", u"the"});
    checker.addKnownWords("es_ES", {u"vamos", u"a", u"tarde", u"mi"});
    checker.addKnownWords("pt_PT", {u"vamos", u"a", u"tarde", u"rapel"});
    checker.addListedWords("nl", {u"wil", u"ik", u"niet"});
    for (auto word : {u"vamos", u"a", u"tarde"}) {
      checker.setFrequency("es_ES", word, 100);
      checker.setFrequency("pt_PT", word, 100);
    }
  }

  platform::FakeSpellChecker checker{{"en_US", "es_ES", "pt_PT", "nl"}};
  platform::SharedSpellCheckerOverride shared{checker};
};

TEST_F(ChunkLexiconTest, ALanguageWritesTheWordsItsCountsHoldAndALanguageNotCorrectedItsListedOnes) {
  ChunkLexicon lexicon({L::spanish, L::portuguese}, L::spanish);
  EXPECT_TRUE(lexicon.knows(u"rapel", L::portuguese));
  EXPECT_FALSE(lexicon.writes(u"rapel", L::portuguese));
  EXPECT_TRUE(lexicon.writes(u"tarde", L::portuguese));
  EXPECT_TRUE(lexicon.writes(u"wil", L::dutch));
  EXPECT_EQ(lexicon.knowersElsewhere(u"rapel", L::spanish), std::vector{L::portuguese});
  EXPECT_TRUE(lexicon.writersElsewhere(u"rapel", L::spanish).empty());
  EXPECT_EQ(lexicon.writersElsewhere(u"tarde", L::spanish), std::vector{L::portuguese});
}

TEST_F(ChunkLexiconTest, ReadsAChunkInItsLanguageAndTheCorrectedOnesThatKnowAsManyOfItsWords) {
  struct Case {
    const char* name;
    LanguageSet corrected;
    L language;
    std::vector<std::u16string_view> words;
    std::vector<L> readings;
  };
  const Case cases[] = {
      {"a language alone knows them", {L::english, L::spanish, L::portuguese}, L::english, {u"we", u"meet", u"tomorow"},
       {L::english}},
      {"two languages know as many", {L::english, L::spanish, L::portuguese}, L::portuguese,
       {u"vamos", u"a", u"llegr", u"tarde"}, {L::portuguese, L::spanish}},
      {"a language not corrected is never a reading", {L::portuguese}, L::portuguese,
       {u"vamos", u"a", u"llegr", u"tarde"}, {L::portuguese}},
      {"one that knows more is one", {L::spanish, L::portuguese}, L::portuguese, {u"mi", u"tarde"},
       {L::portuguese, L::spanish}},
      {"one that knows fewer is not", {L::spanish, L::portuguese}, L::portuguese, {u"rapel", u"tarde"},
       {L::portuguese}},
      {"nor one that knows fewer words than others write", {L::english, L::spanish}, L::english,
       {u"vamos", u"a", u"tarde"}, {}},
      {"words no language knows say nothing", {L::english, L::spanish}, L::english, {u"xqzv", u"zzqw"},
       {L::english}},
      {"no words", {L::english}, L::english, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkLexicon lexicon(c.corrected, c.language);
    EXPECT_EQ(chunkReadings(c.words, c.language, lexicon), c.readings);
  }
}

}  // namespace
}  // namespace quellmar
