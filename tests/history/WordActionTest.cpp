/*
 * Checks the menu item that a note offers for its word: add it to the word list, or take it out
 * again. Which of the two is offered depends on the fake dictionary's state at the time of asking,
 * so the tests change that state and ask again.
 */
#include "history/WordAction.h"

#include <gtest/gtest.h>

#include "pipeline/SpellCheck.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using Kind = WordAction::Kind;

class WordActionTest : public ::testing::Test {
 protected:
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride useFake{spell};
};

TEST_F(WordActionTest, OneWordGetsTheItemForTheDictionaryAsItIsNow) {
  spell.addLearnedWords({u"quellmar"});
  struct Case {
    std::u16string before;
    std::optional<WordAction> action;
  };
  // Blanks are trimmed at both ends, but a blank or line break inside means more than one word and
  // no item. Punctuation is kept as part of the word. "Quellmar" matches the learned "quellmar",
  // yet the action keeps the note's own spelling.
  const Case cases[] = {
      {u" teh\n", WordAction{Kind::neverChange, u"teh"}},
      {u"\u00A0teh\u2029", WordAction{Kind::neverChange, u"teh"}},
      {u"Quellmar", WordAction{Kind::allowChanges, u"Quellmar"}},
      {u"teh,", WordAction{Kind::neverChange, u"teh,"}},
      {u"two words", std::nullopt},
      {u"line\nbreak", std::nullopt},
      {u"   ", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(wordActions({.before = c.before}), c.action) << text::toUtf8(c.before);
}

TEST_F(WordActionTest, TitlesAndLines) {
  const WordAction never{Kind::neverChange, u"teh"};
  EXPECT_EQ(never.title(), u"Never Change “teh”");
  EXPECT_EQ(never.detail(), u"Adds it to Quellmar's word list");
  const WordAction allow{Kind::allowChanges, u"teh"};
  EXPECT_EQ(allow.title(), u"Allow Changes to “teh”");
  EXPECT_EQ(allow.detail(), u"Removes it from Quellmar's word list");
}

// The item offered next is the other one: "Allow Changes to" really takes the
// word back out, even when it was learned in another form.
TEST_F(WordActionTest, PerformingTogglesTheDictionary) {
  const CorrectionNote note{.before = u"Teh"};
  wordActions(note)->perform();
  EXPECT_TRUE(hasLearnedWord(u"Teh"));
  EXPECT_EQ(wordActions(note)->kind, Kind::allowChanges);

  // Now both "Teh" and "teh" are learned. Lookup ignores case, so removing just one form would
  // leave the word learned and the item unchanged.
  spell.learnWord(u"teh");
  wordActions(note)->perform();
  EXPECT_FALSE(hasLearnedWord(u"Teh"));
  EXPECT_EQ(wordActions(note)->kind, Kind::neverChange);
}

}  // namespace
}  // namespace quellmar
