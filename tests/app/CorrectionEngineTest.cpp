/*
 * Pins down static helpers of CorrectionEngine on literal texts: counting the edits a field took,
 * moving edits to field offsets, choosing the range to correct and naming the enabled languages.
 * The tests call the helpers directly and share no state, so they can run in any order. Positions
 * and lengths are UTF-16 units throughout.
 */
#include "app/CorrectionEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScriptedCorrector.h"

namespace quellmar {
namespace {

using desktop::FieldEdit;
using desktop::TextRange;
using ::testing::IsEmpty;

// A failed write is undoable only for what it wrote itself.
TEST(CorrectionEngineParts, EditsWrittenIntoCountsOnlyOurOwnEditsFromEitherEnd) {
  const std::u16string text = u"a teh b cta c";
  // Both ranges are offsets in the old text: {2, 3} is "teh" and {8, 3} is "cta".
  const std::vector<FieldEdit> edits{{{2, 3}, u"the"}, {{8, 3}, u"cat"}};
  EXPECT_EQ(CorrectionEngine::editsWrittenInto(u"a teh b cat c", text, edits), 1u);
  EXPECT_EQ(CorrectionEngine::editsWrittenInto(u"a the b cta c", text, edits), 1u);
  EXPECT_EQ(CorrectionEngine::editsWrittenInto(u"a the b cat c", text, edits), 2u);
  // No subset of the edits explains the added "!", so there is no count; an empty list of edits
  // gives none either.
  EXPECT_EQ(CorrectionEngine::editsWrittenInto(u"a teh b cat c!", text, edits), std::nullopt);
  EXPECT_EQ(CorrectionEngine::editsWrittenInto(text, text, {}), std::nullopt);
}

TEST(CorrectionEngineParts, FieldEditsCountUtf16UnitsFromTheCorrectedRange) {
  const std::u16string withEmoji = u"😀 teh";
  EXPECT_EQ(CorrectionEngine::fieldEdits({editOf(withEmoji, u"teh", u"the")}, 0),
            (std::vector<FieldEdit>{{{3, 3}, u"the"}}));
  // The second argument is where the corrected range starts in the field, so "dog" at 4 lands at
  // 10 + 4 = 14.
  EXPECT_EQ(CorrectionEngine::fieldEdits({editOf(u"teh dog", u"teh", u"the"), editOf(u"teh dog", u"dog", u"")}, 10),
            (std::vector<FieldEdit>{{{10, 3}, u"the"}, {{14, 3}, u""}}));
  EXPECT_THAT(CorrectionEngine::fieldEdits({}, 10), IsEmpty());
}

// The text has four units, so {0, 4} is all of it; {2, 2} would start between the two halves of
// the emoji.
TEST(CorrectionEngineParts, ARangeOffCharacterBoundariesCorrectsTheWholeText) {
  struct Case {
    const char* name;
    TextRange range;
    TextRange corrected;
  };
  // "a😀b": the emoji takes units 1 and 2.
  const std::vector<Case> cases{
      {"a fitting range", {3, 1}, {3, 1}},
      {"inside the emoji", {2, 2}, {0, 4}},
      {"past the end", {3, 5}, {0, 4}},
      {"a negative start", {-1, 2}, {0, 4}},
  };
  for (const auto& c : cases) {
    desktop::TextTarget target;
    target.text = u"a😀b";
    target.range = c.range;
    EXPECT_EQ(CorrectionEngine::correctedRange(target), c.corrected) << c.name;
  }
}

TEST(CorrectionEngineParts, EnabledLanguagesAreNamedInOrderOfTheirNames) {
  LanguageSettingsMap languages;
  for (const auto language : {CorrectionLanguage::portuguese, CorrectionLanguage::german, CorrectionLanguage::english,
                              CorrectionLanguage::french})
    languages[language].isEnabled = language != CorrectionLanguage::french;
  EXPECT_EQ(CorrectionEngine::enabledLanguageNames(languages), "english,german,portuguese");
  EXPECT_EQ(CorrectionEngine::enabledLanguageNames({}), "");
}

}  // namespace
}  // namespace quellmar
