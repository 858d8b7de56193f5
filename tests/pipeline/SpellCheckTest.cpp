/*
 * Runs the spell-check functions against a fake checker that is installed as the shared one while
 * a test runs. A test seeds the fake with languages, known words or learned words, calls a
 * function, then reads the fake's call log to see which forms were asked and in what order. The
 * log keeps growing, so tests clear it before the part they measure. The trimming test at the end
 * needs no checker.
 */
#include "pipeline/SpellCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/log/fake/LogCapture.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using platform::FakeSpellChecker;
using Operation = FakeSpellChecker::Operation;
using testing::ElementsAre;
using testing::IsEmpty;

class SpellCheckOnFake : public testing::Test {
 protected:
  // Whether another thread could take the lock right now.
  static bool lockIsFree() {
    bool taken = false;
    // The attempt needs its own thread because the caller may hold the lock: trying again from the
    // owning thread is undefined for a plain mutex and succeeds for a recursive one. The join
    // makes `taken` ready to read.
    std::thread([&] {
      taken = spellCheckerLock().try_lock();
      // Given back by the thread that took it, so the probe leaves the lock as it found it.
      if (taken) spellCheckerLock().unlock();
    }).join();
    return taken;
  }

  // Learn and unlearn texts mixed in the order they were called, without saying which is which.
  std::vector<std::u16string> learnCalls() const {
    std::vector<std::u16string> out;
    for (const auto& call : fake.calls())
      if (call.operation == Operation::learnWord || call.operation == Operation::unlearnWord) out.push_back(call.text);
    return out;
  }

  // Must stay above `shared`: members are destroyed in reverse, so the override ends before the
  // fake it was given.
  FakeSpellChecker fake;
  platform::SharedSpellCheckerOverride shared{fake};
};

TEST_F(SpellCheckOnFake, LanguageIsTheCodeOrTheFirstRegionalName) {
  struct Case {
    std::vector<std::string> available;
    CorrectionLanguage language;
    std::optional<std::string> expected;
  };
  // The bare code wins wherever it stands, as "en" does after "en_US". Without it the first
  // regional name in list order is taken. "ptx" and "ptx_BR" merely begin with the same letters as
  // "pt" and do not match.
  const Case cases[] = {
      {{"en_GB", "en_US"}, CorrectionLanguage::english, "en_GB"},
      {{"en_US", "en", "en_GB"}, CorrectionLanguage::english, "en"},
      {{"de_DE", "pt_BR", "pt_PT"}, CorrectionLanguage::portuguese, "pt_BR"},
      {{"ptx", "pt"}, CorrectionLanguage::portuguese, "pt"},
      {{"ptx_BR", "nl"}, CorrectionLanguage::portuguese, std::nullopt},
      {{"en_US", "fr"}, CorrectionLanguage::dutch, std::nullopt},
      {{}, CorrectionLanguage::english, std::nullopt},
  };
  for (const Case& c : cases) {
    fake.setLanguages(c.available);
    EXPECT_EQ(spellCheckerLanguage(c.language), c.expected) << rawValue(c.language);
  }
}

TEST_F(SpellCheckOnFake, KnownWordTriesEachFormOnceInOrder) {
  struct Case {
    std::u16string word;
    std::vector<std::u16string> formsTried;
  };
  // Nothing is known here, so no form ends the search early. The order is as written, lowercase,
  // capitalised, with repeats dropped: "hello" gives two forms, and "4G" only "4g" because a digit
  // has no capital. A word all in capitals is not tried as written.
  const Case cases[] = {
      {u"HELLO", {u"hello", u"Hello"}},
      {u"iPhone", {u"iPhone", u"iphone", u"Iphone"}},
      {u"hello", {u"hello", u"Hello"}},
      {u"\u00DF\u00DF", {u"\u00DF\u00DF", u"SS\u00DF"}},
      {u"4G", {u"4g"}},
      {u"STRA\u1E9EE!", {u"stra\u00DFe!", u"Stra\u00DFe!"}},
  };
  for (const Case& c : cases) {
    fake.clearCalls();
    EXPECT_FALSE(isKnownWord(c.word, CorrectionLanguage::english));
    EXPECT_EQ(fake.checkedStrings(), c.formsTried) << text::toUtf8(c.word);
    for (const auto& call : fake.calls())
      if (call.operation == Operation::checkSpelling) {
        EXPECT_EQ(call.language, "en_US");
      }
  }
}

TEST_F(SpellCheckOnFake, KnownAsSoonAsOneFormPasses) {
  // "HELLO" stops at its first form, while "LONDON" needs the capitalised one. "New York" passes
  // because both of its words are known, and one wrong word is enough to fail "New Yrok". Words
  // are known per language, so "hello" fails for German.
  fake.addKnownWords("en_US", {u"hello", u"iPhone", u"London", u"New", u"York"});
  EXPECT_TRUE(isKnownWord(u"HELLO", CorrectionLanguage::english));
  EXPECT_THAT(fake.checkedStrings(), ElementsAre(u"hello"));
  EXPECT_TRUE(isKnownWord(u"LONDON", CorrectionLanguage::english));
  EXPECT_TRUE(isKnownWord(u"iPhone,", CorrectionLanguage::english));  // punctuation is no word
  EXPECT_TRUE(isKnownWord(u"New York", CorrectionLanguage::english));
  EXPECT_FALSE(isKnownWord(u"New Yrok", CorrectionLanguage::english));
  EXPECT_FALSE(isKnownWord(u"hello", CorrectionLanguage::german));

  // An empty word is answered without a single call to the checker.
  fake.clearCalls();
  EXPECT_FALSE(isKnownWord(u"", CorrectionLanguage::english));
  EXPECT_THAT(fake.calls(), IsEmpty());

  // With no name for Dutch the answer is no. Only spelling checks are ruled out here, so asking
  // for the languages is allowed.
  fake.setLanguages({"en_US"});
  fake.clearCalls();
  EXPECT_FALSE(isKnownWord(u"de", CorrectionLanguage::dutch));
  EXPECT_THAT(fake.checkedStrings(), IsEmpty());
}

TEST_F(SpellCheckOnFake, LearnedWordIsAskedTrimmedInThreeForms) {
  // Returns the texts asked since the last time and clears the log, so each expectation sees only
  // its own call. Any other kind of operation fails the test.
  auto asked = [&] {
    std::vector<std::u16string> out;
    for (const auto& call : fake.calls()) {
      EXPECT_EQ(call.operation, Operation::hasLearnedWord);
      out.push_back(call.text);
    }
    fake.clearCalls();
    return out;
  };
  // Unlike isKnownWord, this lookup keeps repeats: "Hello" is asked as written and again as the
  // capitalised form. It stops at the first hit, so once "hello" is learned only two forms are
  // asked.
  EXPECT_FALSE(hasLearnedWord(u"(Hello),"));
  EXPECT_THAT(asked(), ElementsAre(u"Hello", u"hello", u"Hello"));

  fake.addLearnedWords({u"hello", u"Gr\u00FC\u00DFe"});
  EXPECT_TRUE(hasLearnedWord(u"(Hello),"));
  EXPECT_THAT(asked(), ElementsAre(u"Hello", u"hello"));
  EXPECT_TRUE(hasLearnedWord(u"GR\u00DC\u00DFE"));
  EXPECT_THAT(asked(), ElementsAre(u"GR\u00DC\u00DFE", u"gr\u00FC\u00DFe", u"Gr\u00FC\u00DFe"));

  EXPECT_FALSE(hasLearnedWord(u"..."));
  EXPECT_FALSE(hasLearnedWord(u""));
  EXPECT_THAT(asked(), IsEmpty());
}

TEST_F(SpellCheckOnFake, LearningTrimsAndIgnoresEmptyWords) {
  // Learned beforehand because forgetting passes on only forms that the checker has learned;
  // otherwise no unlearn call would appear.
  fake.addLearnedWords({u"w\u00F6rter"});
  setLearned(true, u"\"word\"");
  setLearned(false, u"\u00BBw\u00F6rter\u00AB!");
  setLearned(true, u"...");
  setLearned(false, u"");
  EXPECT_THAT(learnCalls(), ElementsAre(u"word", u"w\u00F6rter"));
  EXPECT_FALSE(hasLearnedWord(u"w\u00F6rter"));
}

// Forgetting must undo whatever made hasLearnedWord say yes, or the history's
// "Allow Changes to" item would do nothing and keep offering itself.
TEST_F(SpellCheckOnFake, ForgettingTakesBackEveryLearnedForm) {
  struct Case {
    std::vector<std::u16string> learned;
    std::u16string forgotten;
    std::vector<std::u16string> unlearned;
  };
  // Forms are taken back in the order as written, lowercase, capitalised, and only if learned. For
  // "TEH" the first is not learned, so "teh" and then "Teh" go. A word never learned causes no
  // unlearn call.
  const Case cases[] = {
      {{u"teh"}, u"Teh", {u"teh"}},
      {{u"Teh", u"teh"}, u"TEH", {u"teh", u"Teh"}},
      {{u"Paris"}, u"paris", {u"Paris"}},
      {{u"word"}, u"word", {u"word"}},
      {{}, u"word", {}},
  };
  for (const Case& c : cases) {
    // Each row gets its own checker in place of the fixture's, so words learned in one row cannot
    // reach the next.
    FakeSpellChecker checker;
    platform::SharedSpellCheckerOverride use{checker};
    for (const std::u16string& word : c.learned) checker.learnWord(word);
    checker.clearCalls();
    setLearned(false, c.forgotten);
    std::vector<std::u16string> unlearned;
    for (const auto& call : checker.calls())
      if (call.operation == Operation::unlearnWord) unlearned.push_back(call.text);
    EXPECT_EQ(unlearned, c.unlearned) << text::toUtf8(c.forgotten);
    EXPECT_FALSE(hasLearnedWord(c.forgotten)) << text::toUtf8(c.forgotten);
  }
}

TEST_F(SpellCheckOnFake, FractionCountsPiecesWithLetters) {
  fake.addKnownWords("en_US", {u"hello", u"world", u"it's"});
  struct Case {
    std::u16string text;
    std::optional<double> fraction;
  };
  // Pieces are cut at whitespace, and those without a letter are left out: "Hello wrld 42 !"
  // counts two pieces, one known, so 0.5. With no piece to count there is no fraction, which
  // differs from the 0.0 of "wrld". These fractions are exact in binary, so plain equality works.
  const Case cases[] = {
      {u"Hello wrld 42 !", 0.5},
      {u"42 !", std::nullopt},
      {u"", std::nullopt},
      {u"  Hello,\r\n\tWORLD\u00A0it's\u2003wrld.  ", 0.75},
      {u"Hello-wrld world", 0.5},  // a piece is known only when all its words are
      {u"wrld", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(knownWordFraction(c.text, CorrectionLanguage::english), c.fraction)
      << text::toUtf8(c.text);

  // A language without a dictionary gives no fraction rather than 0, which would read as a text
  // full of mistakes.
  fake.setLanguages({"en_US"});
  fake.clearCalls();
  EXPECT_EQ(knownWordFraction(u"hallo allemaal", CorrectionLanguage::dutch), std::nullopt);
  EXPECT_THAT(fake.checkedStrings(), IsEmpty());
}

TEST_F(SpellCheckOnFake, EveryCallHoldsTheLockAndNoneKeepsIt) {
  std::vector<bool> heldDuringCalls;
  // Runs inside each call to the fake: if the probing thread cannot take the lock, it is held.
  fake.setOnCall([&] { heldDuringCalls.push_back(!lockIsFree()); });
  fake.addKnownWords("en_US", {u"hello"});
  spellCheckerLanguage(CorrectionLanguage::english);
  isKnownWord(u"Hello", CorrectionLanguage::english);
  knownWordFraction(u"hello wrld", CorrectionLanguage::english);
  hasLearnedWord(u"hello");
  setLearned(true, u"hello");
  setLearned(false, u"hello");
  // Equal sizes show that the hook ran for each logged call. The minimum matters because all_of is
  // also true for an empty list.
  EXPECT_EQ(heldDuringCalls.size(), fake.calls().size());
  EXPECT_GT(heldDuringCalls.size(), 10u);
  EXPECT_TRUE(std::ranges::all_of(heldDuringCalls, [](bool held) { return held; }));
  EXPECT_TRUE(lockIsFree());
}

TEST(TrimmingNonAlphanumerics, DropsOnlyTheEnds) {
  // Marks inside stay, as in "s-Hertogenbosch's". An emoji takes two UTF-16 units and must go
  // whole, and a combining accent stays with its letter although it is not a letter itself.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"(Hello),", u"Hello"},
      {u"\"word\"", u"word"},
      {u"...", u""},
      {u"", u""},
      {u"42%", u"42"},
      {u"\u00BFQu\u00E9?", u"Qu\u00E9"},
      {u"'s-Hertogenbosch's!", u"s-Hertogenbosch's"},
      {u"\U0001F600caf\u00E9\U0001F600", u"caf\u00E9"},
      {u"e\u0301!", u"e\u0301"},
      {u"\u2167.", u"\u2167"},  // a Roman numeral is a number
  };
  for (const auto& [string, expected] : cases) EXPECT_EQ(trimmingNonAlphanumerics(string), expected)
      << text::toUtf8(string);
}

}  // namespace
}  // namespace quellmar
