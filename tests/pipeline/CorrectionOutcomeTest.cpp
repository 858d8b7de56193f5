/*
 * Covers the messages of refusals, how an outcome sums up its notes and languages, and what
 * equality means for refusals, notes and outcomes. Equality matters beyond its own tests, since
 * comparing outcomes compares their notes, and those compare text by canonical equivalence and
 * leave identifiers out.
 */
#include "pipeline/CorrectionOutcome.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

using K = CorrectionRefusal::Kind;
using L = CorrectionLanguage;

// Leaves `after` unset, which is what sets a refused note apart from an accepted one in these
// tests.
CorrectionNote refused(CorrectionRefusal refusal, std::u16string before = u"x") {
  return CorrectionNote{.before = std::move(before), .refusal = refusal};
}

TEST(CorrectionRefusal, Sentences) {
  EXPECT_EQ(CorrectionRefusal::languageNotCorrected(L::portuguese).message(),
            "Read as Portuguese, which is not switched on.");
  EXPECT_EQ(CorrectionRefusal::languageNotCorrected(std::nullopt).message(), "Not in a language Quellmar corrects.");
  EXPECT_EQ(CorrectionRefusal(K::learnedWord).message(),
            "You added this word to Quellmar's word list, so Quellmar leaves it alone.");
  for (K kind : allCases<K>()) EXPECT_FALSE(CorrectionRefusal(kind).message().empty()) << rawValue(kind);
  // The language is part of a refusal's identity, so two refusals of the same kind can still
  // differ.
  EXPECT_NE(CorrectionRefusal::languageNotCorrected(L::german), CorrectionRefusal::languageNotCorrected(L::french));
  EXPECT_NE(CorrectionRefusal::languageNotCorrected(std::nullopt), CorrectionRefusal(K::outOfTime));
}

TEST(CorrectionOutcome, CommonRefusalMessage) {
  using Notes = std::vector<CorrectionNote>;
  // The notes differ in their text, which must not matter: a common message depends on the
  // refusals alone.
  const Notes outOfTime{refused(K::outOfTime), refused(K::outOfTime, u"y"), refused(K::outOfTime, u"z")};
  EXPECT_EQ(CorrectionOutcome::commonRefusalMessage(outOfTime), "The correction ran out of time.");
  Notes withAccepted = outOfTime;
  // One accepted note among the refused ones is enough to leave no common message.
  withAccepted.push_back(CorrectionNote{.before = u"w", .after = u"v"});
  EXPECT_EQ(CorrectionOutcome::commonRefusalMessage(withAccepted), std::nullopt);
  EXPECT_EQ(CorrectionOutcome::commonRefusalMessage({}), std::nullopt);
  // Both have the same kind, but their messages would name different languages, so comparing kinds
  // alone would wrongly report one of them for both.
  EXPECT_EQ(CorrectionOutcome::commonRefusalMessage({refused(CorrectionRefusal::languageNotCorrected(L::german)),
                                                     refused(CorrectionRefusal::languageNotCorrected(L::french))}),
            std::nullopt);
  EXPECT_EQ(CorrectionOutcome::commonRefusalMessage({refused(CorrectionRefusal::languageNotCorrected(L::german)),
                                                     refused(CorrectionRefusal::languageNotCorrected(L::german))}),
            "Read as German, which is not switched on.");
}

TEST(CorrectionOutcome, LanguagesKeepFirstSeenOrder) {
  CorrectionOutcome outcome;
  // The second German is neither appended nor moved to the end.
  for (L language : {L::german, L::english, L::german}) outcome.addLanguage(language);
  EXPECT_EQ(outcome.languages, (std::vector<L>{L::german, L::english}));
}

TEST(CorrectionOutcome, EqualityIgnoresNoteIdentifiers) {
  const CorrectionOutcome a{{L::english, L::german}, {refused(K::shouting)}};
  const CorrectionOutcome b{{L::english, L::german}, {refused(K::shouting)}};
  // Two notes built from the same values still get different identifiers; this makes the equality
  // check below prove that they are ignored.
  EXPECT_NE(a.notes[0].id, b.notes[0].id);
  EXPECT_EQ(a, b);
  // The same languages in another order make a different outcome, so the list is not compared as a
  // set.
  const CorrectionOutcome reordered{{L::german, L::english}, {refused(K::shouting)}};
  EXPECT_NE(a, reordered);
}

TEST(CorrectionNote, TextsCompareUnderCanonicalEquivalence) {
  const std::u16string precomposed = u"caf\u00E9";
  const std::u16string decomposed = u"cafe\u0301";
  struct Case {
    const char* name;
    CorrectionNote a, b;
    bool equal;
  };
  // The last case pairs texts that are canonically equal, so the refusal alone must make those
  // notes unequal.
  const Case cases[] = {
      {"before", {.before = precomposed}, {.before = decomposed}, true},
      {"after", {.before = u"cafe", .after = precomposed}, {.before = u"cafe", .after = decomposed}, true},
      {"after only on one side", {.before = u"cafe", .after = precomposed}, {.before = u"cafe"}, false},
      {"different letters", {.before = precomposed}, {.before = u"cafe"}, false},
      {"refusal", {.before = precomposed, .refusal = K::rewrite}, {.before = decomposed}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
  }
}

}  // namespace
}  // namespace quellmar
