/*
 * Runs the spell-checking helpers against the installed Hunspell dictionaries: language names, the
 * share of known words in a text, and learning and unlearning words. Learned words are state
 * shared by the free functions, so each learning test undoes what it taught before it checks the
 * negative case. One test swaps in a checker whose saves fail, to tell a change kept for this run
 * from one that lasts.
 */
#include "pipeline/SpellCheck.h"

#include <gtest/gtest.h>

#include "InstalledDictionaries.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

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
  // value() throws on an empty optional and so fails the test; compared directly, an empty
  // optional counts as less than 0.5 and would pass.
  EXPECT_LT(knownWordFraction(german, CorrectionLanguage::english).value(), 0.5);
  // Four of the five words are known, all but "wrld": 4 / 5 = 0.8.
  EXPECT_EQ(knownWordFraction(u"HELLO, wrld; it's London calling.", CorrectionLanguage::english), 0.8);
  EXPECT_TRUE(isKnownWord(u"HAUS", CorrectionLanguage::german));
  EXPECT_TRUE(isKnownWord(u"GR\u00DC\u1E9EE", CorrectionLanguage::german));
  EXPECT_FALSE(isKnownWord(u"Quellmar", CorrectionLanguage::english));

  // Taught with brackets and asked for with other punctuation, case and language, the word must
  // still match.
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
  // Declared after the checker it refers to, so the override ends before that checker is
  // destroyed.
  platform::SharedSpellCheckerOverride shared(unsaved);
  platform::LogCapture log;
  EXPECT_FALSE(setLearned(true, u"quellmar"));
  EXPECT_TRUE(hasLearnedWord(u"quellmar")) << "kept until quit";
  EXPECT_FALSE(setLearned(false, u"Quellmar"));
  EXPECT_FALSE(hasLearnedWord(u"quellmar"));
  // One message for each of the two failed saves; the lookups between them log nothing.
  EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(SpellCheckOnHunspell, BadInputNeitherCrashesNorHangs) {
  const std::u16string surrogates{u'h', u'e', u'l', u'l', u'o', char16_t(0xD800), u' ', char16_t(0xDC00), u'w', u'r', u'l', u'd'};
  // The unpaired surrogates leave two words, "hello" known and "wrld" not: 1 / 2.
  EXPECT_EQ(knownWordFraction(surrogates, CorrectionLanguage::english), 0.5);
  EXPECT_EQ(trimmingNonAlphanumerics(surrogates), surrogates);
  EXPECT_EQ(trimmingNonAlphanumerics(std::u16string{char16_t(0xDC00), u'w', char16_t(0xD800)}), u"w");
  // The explicit length, 3 + 1 + 5 units, carries the text past its null character, where a plain
  // literal would end.
  EXPECT_EQ(knownWordFraction(std::u16string(u"the\0house", 9), CorrectionLanguage::english), 1.0);
  std::u16string line;
  while (line.size() < 100'000) line += u"the hous ";
  // Every repeat adds one known and one unknown word, so the fraction stays at one half whatever
  // the length.
  EXPECT_EQ(knownWordFraction(line, CorrectionLanguage::english), 0.5);
}

}  // namespace
}  // namespace quellmar
