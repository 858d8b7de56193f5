#include "platform/spell/WordFrequencyList.h"

#include <gtest/gtest.h>

#include "platform/spell/ListedWords.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

// Counts of 1 000 000 words, so that a count is its frequency per million.
constexpr std::string_view counts =
    "\\data\\\n"
    "ngram 1=7\n"
    "ngram 2=1\n"
    "\n"
    "\\1-grams:\n"
    "1 <unk>\n"
    "1 <s>\n"
    "500000 the\n"
    "300000 The\n"
    "150000 don't\n"
    "49991 Termin\n"
    "5 Termin\n"
    "4 caf\xC3\xA9\n"
    "\n"
    "\\2-grams:\n"
    "900000 the the\n"
    "\n"
    "\\end\\\n";

TEST(WordFrequencyList, CountsEachWordAsWrittenPerMillionWords) {
  const auto list = WordFrequencyList::parse(counts);
  ASSERT_TRUE(list);
  struct Case {
    std::u16string word;
    double perMillion;
  };
  const Case cases[] = {
      {u"the", 500000},        {u"The", 300000},  {u"THE", 0},
      {u"don't", 150000},      {u"don\u2019t", 150000},  // the typographic apostrophe is the same word
      {u"Termin", 49996},                                // counted twice: the counts add up
      {u"caf\u00E9", 4},       {u"cafe", 0},
      {u"<s>", 0},             {u"the the", 0},  // markers and word pairs are no words
      {u"", 0},                {u"zzz", 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(list->perMillion(c.word), c.perMillion, 0.01) << c.perMillion;
  EXPECT_EQ(list->size(), 5u);
}

// Words sharing beginnings, as the walk over the list meets them: branches
// left early and words found past them.
constexpr std::string_view nearCounts =
    "\\1-grams:\n"
    "900 necessary\n"
    "30 necessarily\n"
    "20 accessory\n"
    "500 need\n"
    "8 needed\n"
    "70 nectar\n"
    "60 Necessary\n"
    "300 available\n"
    "5 availability\n"
    "400 will\n"
    "300 well\n"
    "200 wild\n"
    "100 ill\n"
    "50 i\n"
    "40 r\xC3\xA9union\n"
    "30 reunion\n";

TEST(WordFrequencyList, FindsTheWordsWithinTwoSlipsCommonestFirst) {
  const auto list = WordFrequencyList::parse(nearCounts);
  ASSERT_TRUE(list);
  struct Case {
    std::u16string typed;
    int slips;
    std::size_t most;
    std::vector<std::u16string> found;
    std::u16string_view commonestLeftOut = {};
  };
  const Case cases[] = {
      // A letter left single and one doubled, in either letter case.
      {u"neccesary", 2, 10, {u"necessary", u"Necessary"}},
      {u"NECESARY", 1, 10, {u"necessary", u"Necessary"}},
      // Two letters left out; a longer word three slips away is not.
      {u"avaible", 2, 10, {u"available"}},
      // The first letter kept or swapped with the second: "ill" is one slip
      // from "wil" but starts otherwise; "iwll" swaps the first two.
      {u"wil", 1, 10, {u"will", u"wild"}},
      {u"iwll", 1, 10, {u"will", u"ill"}},
      {u"wil", 2, 2, {u"will", u"well"}, u"wild"},
      // An accent is one letter.
      {u"reunoin", 2, 10, {u"r\u00E9union", u"reunion"}},
      {u"zzz", 2, 10, {}},
      {u"", 2, 10, {}},
  };
  for (const Case& c : cases) {
    const NearWords near = list->wordsNear(c.typed, c.slips, c.most);
    EXPECT_EQ(near.words, c.found) << text::toUtf8(c.typed);
    const double leftOut = c.commonestLeftOut.empty() ? 0.0 : list->perMillion(c.commonestLeftOut);
    EXPECT_DOUBLE_EQ(near.commonestLeftOut, leftOut) << text::toUtf8(c.typed);
  }
}

TEST(WordFrequencyList, NoListWithoutWordCounts) {
  EXPECT_FALSE(WordFrequencyList::parse(""));
  EXPECT_FALSE(WordFrequencyList::parse("\\data\\\nngram 1=0\n\n\\1-grams:\n1 <unk>\nnot-a-count word\n-3 word\n"));
  EXPECT_FALSE(WordFrequencyList::parse("\\2-grams:\n5 two words\n"));
  EXPECT_FALSE(WordFrequencyList::read("/nonexistent/en_US.lm"));
}

TEST(WordFrequencyList, ReadsAFileWithWindowsLineEnds) {
  TemporaryFolder folder;
  ASSERT_TRUE(writeFileAtomically(folder.path() / "counts.lm", "\\1-grams:\r\n3 one\r\n1 two\r\n"));
  const auto list = WordFrequencyList::read(folder.path() / "counts.lm");
  ASSERT_TRUE(list);
  EXPECT_NEAR(list->perMillion(u"one"), 750000, 0.01);
  EXPECT_NEAR(list->perMillion(u"two"), 250000, 0.01);
}

// The same file read for its words only knows exactly the words that have counts.
TEST(ListedWords, KnowsTheWordsOfTheCountsAsTheyAreWritten) {
  const auto list = WordFrequencyList::parse(counts);
  const auto words = ListedWords::parse(counts);
  ASSERT_TRUE(list && words);
  for (const std::u16string_view word : {u"the", u"The", u"THE", u"don't", u"don\u2019t", u"Termin", u"caf\u00E9",
                                         u"cafe", u"<s>", u"<unk>", u"the the", u"", u"zzz"})
    EXPECT_EQ(words->contains(word), list->perMillion(word) > 0) << text::toUtf8(word);
  EXPECT_FALSE(ListedWords::parse("\\2-grams:\n5 two words\n"));
  EXPECT_FALSE(ListedWords::read("/nonexistent/en_US.lm"));
}

}  // namespace
}  // namespace quellmar::platform
