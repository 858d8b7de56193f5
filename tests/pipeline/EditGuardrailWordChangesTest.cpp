#include <gtest/gtest.h>

#include "GuardrailTestSupport.h"
#include "pipeline/EditGuardrail.h"
#include "platform/spell/fake/FakeSpellChecker.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;
using R = CorrectionRule;
using L = CorrectionLanguage;

// What the dictionary knows decides between typos, grammar and no correction.
TEST(KnownWords, DecideBetweenTyposGrammarAndNone) {
  platform::FakeSpellChecker checker;
  platform::SharedSpellCheckerOverride fake(checker);
  // An unknown word with another first letter may be a typo of a known one.
  EXPECT_EQ(wordRules(u"cat", u"bat", L::english), std::nullopt);
  checker.addKnownWords("en_US", {u"bat"});
  EXPECT_EQ(wordRules(u"cat", u"bat", L::english), RuleSet{R::typos});
  // An added accent is a typo, one letter away; when both forms are known
  // the shared stem makes it grammar first.
  EXPECT_EQ(wordRules(u"cafe", u"caf\u00E9", L::french), RuleSet{R::typos});
  checker.addKnownWords("fr", {u"caf\u00E9", u"cafe"});
  EXPECT_EQ(wordRules(u"cafe", u"caf\u00E9", L::french), RuleSet{R::grammar});
  // A language the checker does not offer knows no word.
  checker.setLanguages({"fr"});
  EXPECT_EQ(wordRules(u"cat", u"bat", L::english), std::nullopt);
}

TEST(InitialCase, ComparesFirstCharactersOfWords) {
  EXPECT_TRUE(changesInitialCase(u"the cat", u"The cat"));
  EXPECT_TRUE(changesInitialCase(u"\u00C9t\u00E9", u"e\u0301t\u00E9"));
  EXPECT_FALSE(changesInitialCase(u"the cat", u"the cats"));
  EXPECT_FALSE(changesInitialCase(u"the cat", u"The cat sat"));
  EXPECT_FALSE(changesInitialCase(u"1st", u"2nd"));
}

TEST(EditDistance, CountsCharacters) {
  EXPECT_EQ(editDistance(u"kitten", u"sitting"), 3u);
  EXPECT_EQ(editDistance(u"", u"abc"), 3u);
  EXPECT_EQ(editDistance(u"abc", u""), 3u);
  EXPECT_EQ(editDistance(u"flaw", u"lawn"), 2u);
  EXPECT_EQ(editDistance(u"cafe\u0301", u"caf\u00E9"), 0u);
  EXPECT_EQ(editDistance(u"\U0001F1E9\U0001F1EA!", u"\U0001F1EB\U0001F1F7!"), 1u);
}

TEST(Scripts, OfLettersOnly) {
  using S = Script;
  EXPECT_EQ(scripts(u"abc \u00E9\u1E9E"), ScriptSet{S::latin});
  EXPECT_EQ(scripts(u"\u03B1\u03B2"), ScriptSet{S::greek});
  EXPECT_EQ(scripts(u"\u0416x"), (ScriptSet{S::cyrillic, S::latin}));
  EXPECT_EQ(scripts(u"\u65E5\u672C"), ScriptSet{S::other});
  EXPECT_EQ(scripts(u"123 !?"), ScriptSet{});
}

TEST(FirstTwoLetters, SwappedWithTheRestKept) {
  EXPECT_TRUE(swapsFirstTwoLetters(u"hte", u"the"));
  EXPECT_TRUE(swapsFirstTwoLetters(u"Hte", u"the"));
  EXPECT_TRUE(swapsFirstTwoLetters(u"ab", u"ba"));
  EXPECT_FALSE(swapsFirstTwoLetters(u"aab", u"aab"));
  EXPECT_FALSE(swapsFirstTwoLetters(u"hte", u"thee"));
  EXPECT_FALSE(swapsFirstTwoLetters(u"htea", u"theb"));
  EXPECT_FALSE(swapsFirstTwoLetters(u"a", u"a"));
}

TEST(DiacriticsOnly, IgnoresPunctuationAndCase) {
  EXPECT_TRUE(isDiacriticOnlyChange(u"cafe", u"caf\u00E9"));
  EXPECT_TRUE(isDiacriticOnlyChange(u"na\u00EFve,", u"naive"));
  EXPECT_TRUE(isDiacriticOnlyChange(u"Ecole", u"\u00E9cole"));
  EXPECT_FALSE(isDiacriticOnlyChange(u"cafe", u"Cafe"));
  EXPECT_FALSE(isDiacriticOnlyChange(u"cafe", u"cafes"));
  EXPECT_FALSE(isDiacriticOnlyChange(u"", u""));
  EXPECT_FALSE(isDiacriticOnlyChange(u"!", u"\u00E9"));
}

}  // namespace
}  // namespace quellmar
