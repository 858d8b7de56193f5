#include "pipeline/SpellCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "InstalledDictionaries.h"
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
    std::thread([&] {
      taken = spellCheckerLock().try_lock();
      if (taken) spellCheckerLock().unlock();
    }).join();
    return taken;
  }

  std::vector<std::u16string> learnCalls() const {
    std::vector<std::u16string> out;
    for (const auto& call : fake.calls())
      if (call.operation == Operation::learnWord || call.operation == Operation::unlearnWord) out.push_back(call.text);
    return out;
  }

  FakeSpellChecker fake;
  platform::SharedSpellCheckerOverride shared{fake};
};

TEST_F(SpellCheckOnFake, LanguageIsTheCodeOrTheFirstRegionalName) {
  struct Case {
    std::vector<std::string> available;
    CorrectionLanguage language;
    std::optional<std::string> expected;
  };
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
  fake.addKnownWords("en_US", {u"hello", u"iPhone", u"London", u"New", u"York"});
  EXPECT_TRUE(isKnownWord(u"HELLO", CorrectionLanguage::english));
  EXPECT_THAT(fake.checkedStrings(), ElementsAre(u"hello"));
  EXPECT_TRUE(isKnownWord(u"LONDON", CorrectionLanguage::english));
  EXPECT_TRUE(isKnownWord(u"iPhone,", CorrectionLanguage::english));  // punctuation is no word
  EXPECT_TRUE(isKnownWord(u"New York", CorrectionLanguage::english));
  EXPECT_FALSE(isKnownWord(u"New Yrok", CorrectionLanguage::english));
  EXPECT_FALSE(isKnownWord(u"hello", CorrectionLanguage::german));

  fake.clearCalls();
  EXPECT_FALSE(isKnownWord(u"", CorrectionLanguage::english));
  EXPECT_THAT(fake.calls(), IsEmpty());

  fake.setLanguages({"en_US"});
  fake.clearCalls();
  EXPECT_FALSE(isKnownWord(u"de", CorrectionLanguage::dutch));
  EXPECT_THAT(fake.checkedStrings(), IsEmpty());
}

TEST_F(SpellCheckOnFake, LearnedWordIsAskedTrimmedInThreeForms) {
  auto asked = [&] {
    std::vector<std::u16string> out;
    for (const auto& call : fake.calls()) {
      EXPECT_EQ(call.operation, Operation::hasLearnedWord);
      out.push_back(call.text);
    }
    fake.clearCalls();
    return out;
  };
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
  const Case cases[] = {
      {{u"teh"}, u"Teh", {u"teh"}},
      {{u"Teh", u"teh"}, u"TEH", {u"teh", u"Teh"}},
      {{u"Paris"}, u"paris", {u"Paris"}},
      {{u"word"}, u"word", {u"word"}},
      {{}, u"word", {}},
  };
  for (const Case& c : cases) {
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

  fake.setLanguages({"en_US"});
  fake.clearCalls();
  EXPECT_EQ(knownWordFraction(u"hallo allemaal", CorrectionLanguage::dutch), std::nullopt);
  EXPECT_THAT(fake.checkedStrings(), IsEmpty());
}

TEST_F(SpellCheckOnFake, EveryCallHoldsTheLockAndNoneKeepsIt) {
  std::vector<bool> heldDuringCalls;
  fake.setOnCall([&] { heldDuringCalls.push_back(!lockIsFree()); });
  fake.addKnownWords("en_US", {u"hello"});
  spellCheckerLanguage(CorrectionLanguage::english);
  isKnownWord(u"Hello", CorrectionLanguage::english);
  knownWordFraction(u"hello wrld", CorrectionLanguage::english);
  hasLearnedWord(u"hello");
  setLearned(true, u"hello");
  setLearned(false, u"hello");
  EXPECT_EQ(heldDuringCalls.size(), fake.calls().size());
  EXPECT_GT(heldDuringCalls.size(), 10u);
  EXPECT_TRUE(std::ranges::all_of(heldDuringCalls, [](bool held) { return held; }));
  EXPECT_TRUE(lockIsFree());
}

TEST(TrimmingNonAlphanumerics, DropsOnlyTheEnds) {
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

// The helpers on the real dictionaries, with learned words kept in a
// folder of the test's own.
class SpellCheckOnHunspell : public testing::Test {
 protected:
  test::InstalledDictionaries dictionaries;
};

TEST_F(SpellCheckOnHunspell, LanguagesMapOntoTheInstalledDictionaries) {
  const std::pair<CorrectionLanguage, std::string> expected[] = {
      {CorrectionLanguage::english, "en"},    {CorrectionLanguage::german, "de_DE"},
      {CorrectionLanguage::french, "fr"},     {CorrectionLanguage::spanish, "es_ES"},
      {CorrectionLanguage::italian, "it_IT"}, {CorrectionLanguage::dutch, "nl"},
      {CorrectionLanguage::portuguese, "pt"},
  };
  for (const auto& [language, name] : expected) EXPECT_EQ(spellCheckerLanguage(language), name);
}

TEST_F(SpellCheckOnHunspell, FractionsTellTheLanguagesApart) {
  const std::u16string german = u"Ich hoffe, dass es passt. Bis morgen und viele Gr\u00FC\u00DFe!";
  EXPECT_EQ(knownWordFraction(german, CorrectionLanguage::german), 1.0);
  EXPECT_LT(knownWordFraction(german, CorrectionLanguage::english).value(), 0.5);
  EXPECT_EQ(knownWordFraction(u"HELLO, wrld; it's London calling.", CorrectionLanguage::english), 0.8);
  EXPECT_TRUE(isKnownWord(u"HAUS", CorrectionLanguage::german));
  EXPECT_TRUE(isKnownWord(u"GR\u00DC\u1E9EE", CorrectionLanguage::german));
  EXPECT_FALSE(isKnownWord(u"Quellmar", CorrectionLanguage::english));

  setLearned(true, u"(quellmar)");
  EXPECT_TRUE(hasLearnedWord(u"Quellmar!"));
  EXPECT_TRUE(isKnownWord(u"QUELLMAR", CorrectionLanguage::italian));
  setLearned(false, u"quellmar");
  EXPECT_FALSE(hasLearnedWord(u"quellmar"));
  EXPECT_FALSE(isKnownWord(u"Quellmar", CorrectionLanguage::english));
}

TEST_F(SpellCheckOnHunspell, LearningSaysWhetherTheChangeLastsBeyondThisRun) {
  EXPECT_TRUE(setLearned(true, u"quellmar"));
  EXPECT_TRUE(setLearned(false, u"quellmar"));
  EXPECT_FALSE(setLearned(true, std::u16string{u'q', char16_t(0xD800), u'x'})) << "ill-formed words are not kept";

  // The temporary file beside this name would be too long: no save succeeds.
  platform::HunspellSpellChecker unsaved(platform::systemDictionaryFolder,
                                         dictionaries.folder.path() / std::string(250, 'w'));
  platform::SharedSpellCheckerOverride shared(unsaved);
  platform::LogCapture log;
  EXPECT_FALSE(setLearned(true, u"quellmar"));
  EXPECT_TRUE(hasLearnedWord(u"quellmar")) << "kept until quit";
  EXPECT_FALSE(setLearned(false, u"Quellmar"));
  EXPECT_FALSE(hasLearnedWord(u"quellmar"));
  EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(SpellCheckOnHunspell, BadInputNeitherCrashesNorHangs) {
  const std::u16string surrogates{u'h', u'e', u'l', u'l', u'o', char16_t(0xD800), u' ', char16_t(0xDC00), u'w', u'r', u'l', u'd'};
  EXPECT_EQ(knownWordFraction(surrogates, CorrectionLanguage::english), 0.5);
  EXPECT_EQ(trimmingNonAlphanumerics(surrogates), surrogates);
  EXPECT_EQ(trimmingNonAlphanumerics(std::u16string{char16_t(0xDC00), u'w', char16_t(0xD800)}), u"w");
  EXPECT_EQ(knownWordFraction(std::u16string(u"the\0house", 9), CorrectionLanguage::english), 1.0);
  std::u16string line;
  while (line.size() < 100'000) line += u"the hous ";
  EXPECT_EQ(knownWordFraction(line, CorrectionLanguage::english), 0.5);
}

}  // namespace
}  // namespace quellmar
