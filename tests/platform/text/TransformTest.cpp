/*
 * Checks the text conversions the other text code can build on: canonical forms and equality, case
 * mapping, folding, trimming, and UTF-8 to UTF-16 and back. Expected values are written as escapes
 * where composed and decomposed forms would look alike.
 */
#include "platform/text/Transform.h"

#include <gtest/gtest.h>

#include "platform/text/Trim.h"
#include "platform/text/Utf.h"

namespace quellmar::text {
namespace {

TEST(Transform, CanonicalEquality) {
  EXPECT_TRUE(canonicallyEqual(u"caf\u00E9", u"cafe\u0301"));
  EXPECT_FALSE(canonicallyEqual(u"cafe", u"caf\u00E9"));
  EXPECT_EQ(nfc(u"cafe\u0301"), u"caf\u00E9");
  EXPECT_EQ(nfd(u"caf\u00E9"), u"cafe\u0301");
}

TEST(Transform, CaseMappingIgnoresProcessLocale) {
  // Turkish rules would map I to dotless i; the root locale never does.
  EXPECT_EQ(lowercased(u"ISTANBUL"), u"istanbul");
  // The result can be longer than the input, so offsets into one do not fit the other.
  EXPECT_EQ(uppercased(u"stra\u00DFe"), u"STRASSE");
  EXPECT_EQ(lowercased(u"\u00C9T\u00C9"), u"\u00E9t\u00E9");
  EXPECT_EQ(capitalized(u"hELLO wORLD"), u"Hello World");
}

TEST(Transform, FirstCharacterUppercasedLeavesTheRest) {
  EXPECT_EQ(withFirstCharacterUppercased(u"iPHONE"), u"IPHONE");
  // Only the first character is mapped, even where it grows: the sharp s becomes "SS" and the "e"
  // stays small.
  EXPECT_EQ(withFirstCharacterUppercased(u"\u00DFe"), u"SSe");
  EXPECT_EQ(withFirstCharacterUppercased(u"e\u0301t\u00E9"), u"E\u0301t\u00E9");  // the whole first character
  EXPECT_EQ(withFirstCharacterUppercased(u"42 ans"), u"42 ans");
  EXPECT_EQ(withFirstCharacterUppercased(u""), u"");
}

TEST(Transform, FoldingDropsDiacriticsOnly) {
  // The sharp s is a letter of its own, not an "s" with a mark, and stays.
  EXPECT_EQ(folded(u"gr\u00FC\u00DFe", Folding::diacritics), u"gru\u00DFe");
  EXPECT_EQ(folded(u"Cafe\u0301", Folding::diacritics), u"Cafe");
  EXPECT_EQ(folded(u"\u00C9l\u00E8ve", Folding::caseAndDiacritics), u"eleve");
}

TEST(Trim, TheTwoSets) {
  // This set holds the tab, the no-break space and the ideographic space, but no line breaks, as
  // the next check shows.
  EXPECT_EQ(trimmed(u"\t \u00A0word \u3000", TrimSet::whitespaces), u"word");
  EXPECT_EQ(trimmed(u"\nword\n", TrimSet::whitespaces), u"\nword\n");
  EXPECT_EQ(trimmed(u"\r\n\u2029 word\u0085\u000B", TrimSet::whitespacesAndNewlines), u"word");
  EXPECT_EQ(trimmed(u"   ", TrimSet::whitespacesAndNewlines), u"");
}

TEST(Utf, RoundTripAndReplacement) {
  const std::string utf8 = "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80";
  EXPECT_EQ(fromUtf8(utf8), u"gr\u00FC\u00DF \U0001F600");
  EXPECT_EQ(toUtf8(fromUtf8(utf8)), utf8);
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  EXPECT_EQ(fromUtf8("a\xFF" "b"), u"a\uFFFDb");
  // Half a surrogate pair has no UTF-8 form; it becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(toUtf8(std::u16string{u'a', char16_t(0xDC00)}), "a\xEF\xBF\xBD");
  EXPECT_EQ(firstScalar(u"\U0001F600x"), U'\U0001F600');
  EXPECT_EQ(lastScalar(u"x\U0001F600"), U'\U0001F600');
}

}  // namespace
}  // namespace quellmar::text
