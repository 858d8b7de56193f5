/*
 * Checks the counter that finds words the spell checker does not know and offers the frequent ones
 * as candidates for the word list. A text is split into words, each word is checked in the text's
 * language, and unknown ones are counted by their spelling. Candidates are then derived from the
 * counts, minus what was dismissed or learned. A fake checker with four English words stands in
 * for the system's, so any made-up word counts as unknown.
 */
#include "history/UnknownWords.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;
using Counts = UnknownWords::Counts;
using Words = std::vector<std::u16string>;

// Made-up words no dictionary knows: "zq" followed by the number in letters a–j.
std::u16string madeUp(std::size_t n) {
  std::u16string word = u"zq";
  // One letter per digit keeps the words distinct without digits, which would split them: 12
  // becomes "zqbc".
  for (char digit : std::to_string(n)) word.push_back(static_cast<char16_t>(u'a' + (digit - '0')));
  return word;
}

std::u16string madeUpText(std::size_t from, std::size_t count) {
  std::u16string text;
  // The space after the last word lets callers append more words directly.
  for (std::size_t i = from; i < from + count; ++i) text += madeUp(i) + u" ";
  return text;
}

class UnknownWordsTest : public ::testing::Test {
 protected:
  UnknownWordsTest() { spell.addKnownWords("en_US", {u"the", u"cat", u"sat", u"hello"}); }

  void recordTimes(std::u16string_view text, int times) {
    for (int i = 0; i < times; ++i) words.record(text, L::english);
  }

  // The order matters: the override takes a reference to the fake, so the fake has to be built
  // first and destroyed last.
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride useFake{spell};
  UnknownWords words;
};

TEST(UnknownWordsSplitting, LettersHyphensAndApostrophes) {
  struct Case {
    std::u16string text;
    Words expected;
  };
  // The straight apostrophe belongs to a word, the curly one splits it, and so do digits. A
  // combining accent stays with its letter, and a run of hyphens and apostrophes is a word even
  // without letters.
  const Case cases[] = {
      {u"", {}},
      {u"don't e-mail me", {u"don't", u"e-mail", u"me"}},
      {u"it\u2019s", {u"it", u"s"}},
      {u"caf\u00E9 cafe\u0301, 42nd; x2y", {u"caf\u00E9", u"cafe\u0301", u"nd", u"x", u"y"}},
      {u"--'-", {u"--'-"}},
      {u"Straße\n東京!", {u"Straße", u"東京"}},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownWords::words(c.text), c.expected) << text::toUtf8(c.text);
}

TEST_F(UnknownWordsTest, CountsEachUnknownWordOncePerCallAsFirstWritten) {
  // The three spellings are one word within a call, counted under the first. Across calls keys are
  // exact, so "teh" later gets an entry of its own.
  words.record(u"Teh teh TEH cat", L::english);
  EXPECT_EQ(words.counts().get(), (Counts{{u"Teh", 1}}));
  words.record(u"teh Teh", L::english);
  EXPECT_EQ(words.counts().get(), (Counts{{u"Teh", 1}, {u"teh", 1}}));
  words.record(u"Teh", L::english);
  EXPECT_EQ(words.counts().get(), (Counts{{u"Teh", 2}, {u"teh", 1}}));
}

TEST_F(UnknownWordsTest, SkipsKnownShortAndLearnedWordsAndRecordsNothingWithoutALanguage) {
  spell.addLearnedWords({u"Quellmar"});
  // "Hello" is known through its lower-case form and "quellmar" through the learned "Quellmar";
  // the others have just two letters.
  words.record(u"Hello the cat, ab xy zz. quellmar", L::english);
  // Forgets the lookups of the call above, so that the check below covers only the one without a
  // language.
  spell.clearCalls();
  words.record(u"blorf blorf", std::nullopt);
  EXPECT_TRUE(spell.calls().empty());
  EXPECT_TRUE(words.counts().get().empty());

  int changes = 0;
  const platform::Subscription watch = words.counts().observe([&](const Counts&) { ++changes; });
  words.record(u"cat sat", L::english);
  EXPECT_EQ(changes, 0);
  // Two new words make one notification, so observers see a call's counts in one step.
  words.record(u"blorf zindle", L::english);
  EXPECT_EQ(changes, 1);
  // German knows none of the English words.
  words.record(u"cat", L::german);
  EXPECT_EQ(words.counts().get(), (Counts{{u"blorf", 1}, {u"cat", 1}, {u"zindle", 1}}));
}

// Every word of a language without a dictionary looks unknown; counting them
// would offer common words as candidates.
TEST_F(UnknownWordsTest, CountsNothingInALanguageWithoutADictionary) {
  spell.setLanguages({"en_US", "de_DE"});
  // Five runs are what a candidate needs, so words wrongly counted here would show up in both
  // checks.
  for (int run = 0; run < 5; ++run) words.record(u"een mooie dag", L::dutch);
  EXPECT_TRUE(words.counts().get().empty());
  EXPECT_TRUE(words.candidates().empty());
  words.record(u"een mooie dag", L::english);
  EXPECT_EQ(words.counts().get().size(), 3u);
}

TEST_F(UnknownWordsTest, AsksTheCheckerOnceForEachRepeatedForm) {
  words.record(u"the cat the cat The the blorf blorf", L::english);
  std::map<std::u16string, int> asked;
  for (const std::u16string& checked : spell.checkedStrings()) ++asked[checked];
  // Once as typed, and once more as the lower-cased form of "The".
  EXPECT_EQ(asked[u"the"], 2);
  EXPECT_EQ(asked[u"cat"], 1);
  EXPECT_EQ(words.counts().get(), (Counts{{u"blorf", 1}}));
}

TEST_F(UnknownWordsTest, AtMostTwoHundredDistinctWordsPerCall) {
  // The first 200 words reach the limit. The repeat of word 0 and the known "cat" change nothing,
  // and the two new words after them are dropped.
  const std::u16string text = madeUpText(0, 200) + madeUp(0) + u" cat " + madeUp(200) + u" " + madeUp(201);
  words.record(text, L::english);
  const Counts& counts = words.counts().get();
  EXPECT_EQ(counts.size(), 200u);
  EXPECT_EQ(counts.at(madeUp(199)), 1);
  EXPECT_FALSE(counts.contains(madeUp(200)));
  EXPECT_FALSE(counts.contains(madeUp(201)));
}

TEST_F(UnknownWordsTest, AtMostFiveHundredKeysEver) {
  // Filled in three calls, because a single one counts no more than 200 words.
  words.record(madeUpText(0, 200), L::english);
  words.record(madeUpText(200, 200), L::english);
  words.record(madeUpText(400, 100), L::english);
  ASSERT_EQ(words.counts().get().size(), 500u);

  // With all keys taken, a new word is dropped while one that already has a key goes on counting.
  words.record(madeUp(500) + u" " + madeUp(7), L::english);
  EXPECT_EQ(words.counts().get().size(), 500u);
  EXPECT_FALSE(words.counts().get().contains(madeUp(500)));
  EXPECT_EQ(words.counts().get().at(madeUp(7)), 2);
}

TEST_F(UnknownWordsTest, CandidatesNeedFiveRunsAndSortByCountThenCapitalsFirst) {
  recordTimes(u"zorp Blah", 7);
  recordTimes(u"quux", 9);
  recordTimes(u"fnord", 4);
  EXPECT_EQ(words.candidates(), (Words{u"quux", u"Blah", u"zorp"}));
  // The fifth run lifts "fnord" from four to the threshold.
  words.record(u"fnord", L::english);
  EXPECT_EQ(words.candidates(), (Words{u"quux", u"Blah", u"zorp", u"fnord"}));
}

TEST_F(UnknownWordsTest, DismissedAndLearnedWordsAreNoCandidates) {
  recordTimes(u"teh", 5);
  recordTimes(u"Teh", 5);
  recordTimes(u"blorf", 5);
  words.dismiss(u"teh");
  // Dismissing goes by exact spelling, so "Teh" stays. With equal counts it precedes "blorf",
  // although b comes before t in the alphabet.
  EXPECT_EQ(words.candidates(), (Words{u"Teh", u"blorf"}));
  words.record(u"teh", L::english);
  // A dismissed word goes on being counted; it is just not offered.
  EXPECT_EQ(words.counts().get().at(u"teh"), 6);
  EXPECT_EQ(words.dismissed().get(), (UnknownWords::Words{u"teh"}));

  spell.addLearnedWords({u"blorf"});
  // Learned words are left out when candidates are asked for, so the old count of five can stay.
  // Later runs no longer add to it.
  EXPECT_EQ(words.candidates(), (Words{u"Teh"}));
  words.record(u"blorf", L::english);
  EXPECT_EQ(words.counts().get().at(u"blorf"), 5);
}

}  // namespace
}  // namespace quellmar
