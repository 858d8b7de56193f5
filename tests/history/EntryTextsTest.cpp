/*
 * Checks the short texts that describe a history entry: how many changes, which languages and
 * models, and what a single note changed.
 */
#include "history/EntryTexts.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

using L = CorrectionLanguage;

TEST(EntryTexts, ChangeCounts) {
  EXPECT_EQ(changeCountText(0), u"Nothing changed");
  EXPECT_EQ(changeCountText(1), u"1 change");
  EXPECT_EQ(changeCountText(7), u"7 changes");
  EXPECT_EQ(changeCountText(12), u"12 changes");
}

TEST(EntryTexts, LanguagesAndModelsOrADash) {
  EXPECT_EQ(languagesText(std::vector<L>{}), u"—");
  EXPECT_EQ(languagesText(std::vector<L>{L::german, L::english}), u"German, English");
  EXPECT_EQ(modelsText(std::vector<std::string>{}), u"—");
  EXPECT_EQ(modelsText(std::vector<std::string>{"On-device", "Qwen3.5 2B"}), u"On-device, Qwen3.5 2B");
}

TEST(EntryTexts, NoteChanges) {
  EXPECT_EQ(noteChangeText({.before = u"teh", .after = u"the"}), u"teh → the");
  EXPECT_EQ(noteChangeText({.before = u"teh"}), u"teh");
  // An empty text after still gets its arrow, because the word was deleted; a missing one, as in
  // the line above, gets none.
  EXPECT_EQ(noteChangeText({.before = u"teh", .after = u""}), u"teh → ");
  // Blanks alone would read as an empty change.
  EXPECT_EQ(noteChangeText({.before = u"  ", .after = u" "}), u"␣␣ → ␣");
  // A no-break space shows like an ordinary one, while newline and tab have symbols of their own.
  EXPECT_EQ(noteChangeText({.before = u"\u00A0", .after = u"\n\t"}), u"␣ → ↵␉");
  EXPECT_EQ(noteChangeText({.before = u"a  b", .after = u"a b"}), u"a  b → a b");
}

}  // namespace
}  // namespace quellmar
