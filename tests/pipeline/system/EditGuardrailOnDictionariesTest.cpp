// The guardrail's judgements that ask the installed dictionaries (as the
// process's spell checker) whether a word is one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pipeline/EditGuardrail.h"
#include "pipeline/GuardrailTestSupport.h"
#include "pipeline/TextDiff.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/text/Graphemes.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;
using R = CorrectionRule;
using L = CorrectionLanguage;
using K = CorrectionRefusal::Kind;
using Edits = std::vector<TextEdit>;
using Ranges = std::vector<text::Range>;
using Messages = std::vector<std::string>;

// The four messages are compared whole with what the log captured, so rewording one in the
// guardrail fails the cases that expect it until the text here changes too.
const std::string kMarks = "Rejected an edit that brought in a mark corrections do not use";
const std::string kList = "Rejected an edit that opened a line with a list marker";
const std::string kLineBreak = "Rejected an edit that added or removed a line break";
const std::string kUmlaut = "Rejected an edit that spelled an umlaut away";

// A row gives two separate answers. `rules` without a value means the edit fits no rule and cannot
// be allowed, while a set names the rules that must all be on. `log` lists the exact messages in
// order, and an empty list demands silence: changing 1000 to 1,000 has no rules and logs nothing
// either.
struct RulesCase {
  const char* name;
  std::u16string marked;  // the text, with the edit's original as ⟦…⟧
  std::u16string replacement;
  std::optional<L> language;
  std::optional<RuleSet> rules;
  Messages log;
};

// GoogleTest finds this overload through the argument's namespace and prints the name for a failed
// case, instead of a dump of the struct's bytes.
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

class Classification : public testing::TestWithParam<RulesCase> {};

// The marked text is first turned into plain text plus an edit located in it, because the rules
// depend on what surrounds the edit. The capture has to exist before `rules` runs, or its messages
// would be missed.
TEST_P(Classification, GivesTheRulesOfTheEdit) {
  const RulesCase& c = GetParam();
  const MarkedEdit marked = markedEdit(c.marked, c.replacement);
  platform::LogCapture capture;
  EXPECT_EQ(rules(marked.edit, marked.text, c.language), c.rules);
  EXPECT_EQ(capture.messages(), c.log);
}

// Many rows pair one change with different surroundings. A full stop after Hello is a sentence
// ending at the end of the text or before spaces and a line break, but other punctuation when a
// word follows. A capital on "the" after "Hi. " is capitalisation, while one on "berlin" after "in
// " is noun capitalisation. The bullet row fixes the order of the checks: a bullet also opens its
// line, yet only the message about marks is expected. Changes to a number or to the kind of
// sentence have no rules.
INSTANTIATE_TEST_SUITE_P(
    Edits, Classification,
    testing::Values(
        RulesCase{"unchanged", u"the ⟦cat⟧ sat", u"cat", L::english, std::nullopt, {}},
        RulesCase{"canonically unchanged", u"a ⟦cafe\u0301⟧", u"caf\u00E9", L::english, std::nullopt, {}},
        RulesCase{"adds a parenthesis", u"say ⟦hi⟧ now", u"(hi", L::english, std::nullopt, {kMarks}},
        RulesCase{"adds an asterisk", u"a ⟦b⟧ c", u"b*", L::english, std::nullopt, {kMarks}},
        RulesCase{"removes a parenthesis", u"say ⟦(hi⟧ now", u"hi", L::english, std::nullopt, {kMarks}},
        RulesCase{"list marker at the start", u"⟦⟧milk", u"- ", L::english, std::nullopt, {kList}},
        RulesCase{"list marker after a line break", u"eggs\n⟦⟧milk", u"\u2013 ", L::english, std::nullopt, {kList}},
        RulesCase{"bullet is a mark first", u"eggs\n⟦⟧milk", u"\u2022 ", L::english, std::nullopt, {kMarks}},
        RulesCase{"dash inside a line", u"eggs ⟦⟧milk", u"- ", L::english, RuleSet{R::spacing, R::otherPunctuation}, {}},
        RulesCase{"adds a line break", u"one ⟦two⟧ three", u"two\n", L::english, std::nullopt, {kLineBreak}},
        RulesCase{"joins words", u"⟦alot⟧ of", u"a lot", L::english, RuleSet{R::spacing}, {}},
        RulesCase{"two spaces to one", u"a⟦  ⟧b", u" ", L::english, RuleSet{R::spacing}, {}},
        RulesCase{"full stop at the end", u"⟦Hello⟧", u"Hello.", L::english, RuleSet{R::sentenceEndings}, {}},
        RulesCase{"full stop before a line break", u"⟦Hello⟧  \nBye", u"Hello.", L::english, RuleSet{R::sentenceEndings}, {}},
        RulesCase{"full stop inside a line", u"⟦Hello⟧ there", u"Hello.", L::english, RuleSet{R::otherPunctuation}, {}},
        RulesCase{"apostrophe", u"⟦its⟧ fine", u"it's", L::english, RuleSet{R::apostrophes}, {}},
        RulesCase{"comma", u"⟦Hello⟧ there", u"Hello,", L::english, RuleSet{R::commas}, {}},
        RulesCase{"thousands separator", u"⟦1000⟧ cars", u"1,000", L::english, std::nullopt, {}},
        RulesCase{"decimal point next to the edit", u"3⟦⟧5 cars", u".", L::english, std::nullopt, {}},
        RulesCase{"question to statement", u"⟦Really?⟧", u"Really.", L::english, std::nullopt, {}},
        RulesCase{"statement to exclamation", u"⟦Hello.⟧", u"Hello!", L::english, std::nullopt, {}},
        RulesCase{"ss to sharp s", u"die ⟦Strasse⟧ ist", u"Stra\u00DFe", L::german, RuleSet{R::umlauts}, {}},
        RulesCase{"sharp s spelled away", u"die ⟦Stra\u00DFe⟧ ist", u"Strasse", L::german, std::nullopt, {kUmlaut}},
        RulesCase{"ue to u umlaut", u"⟦Muenchen⟧", u"M\u00FCnchen", L::german, RuleSet{R::umlauts}, {}},
        RulesCase{"name inside a sentence", u"in ⟦berlin⟧ today", u"Berlin", L::english, RuleSet{R::nounCapitalisation}, {}},
        RulesCase{"after a full stop", u"Hi. ⟦the⟧ end", u"The", L::english, RuleSet{R::capitalisation}, {}},
        RulesCase{"at the start", u"⟦the⟧ end", u"The", L::english, RuleSet{R::capitalisation}, {}},
        RulesCase{"after a line break", u"hi\n⟦the⟧ end", u"The", L::english, RuleSet{R::capitalisation}, {}},
        RulesCase{"leading umlaut capital", u"der ⟦\u00E4rger⟧", u"\u00C4rger", L::german, std::nullopt, {}},
        RulesCase{"typo and a name capital", u"I saw ⟦teh cat⟧ there", u"the Cat", L::english,
                  RuleSet{R::typos, R::nounCapitalisation}, {}},
        RulesCase{"typo with an added comma", u"⟦teh⟧ cat", u"the,", L::english, RuleSet{R::commas, R::typos}, {}},
        RulesCase{"another word", u"the ⟦cat⟧ sat", u"dog", L::english, std::nullopt, {}},
        RulesCase{"grammar", u"they ⟦is⟧ here", u"are", L::english, RuleSet{R::grammar}, {}}),
    [](const auto& info) { return caseName(info); });

// Words on their own, with no text around them and no expected log. As in the table above, `rules`
// without a value means the change is not one a rule covers. A missing `language` leaves no
// dictionary to ask, so the outcome can differ from the same words with a language.
struct WordCase {
  const char* name;
  std::u16string original;
  std::u16string replacement;
  std::optional<L> language;
  std::optional<RuleSet> rules;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class WordChanges : public testing::TestWithParam<WordCase> {};

// Calls `wordRules` directly, so a failure here points to the comparison of words and not to the
// punctuation, spacing or capital checks that `rules` makes as well.
TEST_P(WordChanges, GiveTyposOrGrammar) {
  const WordCase& c = GetParam();
  EXPECT_EQ(wordRules(c.original, c.replacement, c.language), c.rules);
}

// The rows show what the language adds. "is" to "are" is grammar in English although no letter is
// shared, but has no rules without a language. "there" to "their" is grammar when English knows
// both words, and only a typo when no language is given. Distance is limited by length: "ab" to
// "ba" changes two letters of two and fails, "teh" to "the" changes two of three and passes. Words
// are compared in pairs, so unequal counts fail, and a single bad pair such as "cat" to "dog"
// fails the whole change.
INSTANTIATE_TEST_SUITE_P(
    Words, WordChanges,
    testing::Values(WordCase{"english verb form", u"is", u"are", L::english, RuleSet{R::grammar}},
                    WordCase{"german verb form", u"ist", u"sind", L::german, RuleSet{R::grammar}},
                    WordCase{"german article", u"der", u"den", L::german, RuleSet{R::grammar}},
                    WordCase{"family across punctuation and case", u"Is,", u"are", L::english, RuleSet{R::grammar}},
                    WordCase{"transposed letters", u"teh", u"the", L::english, RuleSet{R::typos}},
                    WordCase{"first two letters swapped", u"hte", u"the", L::english, RuleSet{R::typos}},
                    WordCase{"ie swapped", u"recieve", u"receive", L::english, RuleSet{R::typos}},
                    WordCase{"known word, other first letter", u"cat", u"bat", L::english, std::nullopt},
                    WordCase{"a to I", u"a", u"I", L::english, std::nullopt},
                    WordCase{"unknown word, other first letter", u"qhat", u"what", L::english, RuleSet{R::typos}},
                    WordCase{"cyrillic look-alike", u"cat", u"\u0441at", L::english, std::nullopt},
                    WordCase{"known stem", u"there", u"their", L::english, RuleSet{R::grammar}},
                    WordCase{"added accent", u"cafe", u"caf\u00E9", L::french, RuleSet{R::typos}},
                    WordCase{"no language, other first letter", u"is", u"are", std::nullopt, std::nullopt},
                    WordCase{"no language, typo", u"teh", u"the", std::nullopt, RuleSet{R::typos}},
                    WordCase{"no language, no grammar", u"there", u"their", std::nullopt, RuleSet{R::typos}},
                    WordCase{"too far apart", u"cat", u"cutter", L::english, std::nullopt},
                    WordCase{"distance not below the length", u"ab", u"ba", std::nullopt, std::nullopt},
                    WordCase{"word counts differ", u"a lot", u"alot", L::english, std::nullopt},
                    WordCase{"nothing to compare", u"  ", u"", L::english, std::nullopt},
                    WordCase{"unchanged words pass", u"the teh", u"the the", L::english, RuleSet{R::typos}},
                    WordCase{"one bad pair spoils all", u"teh cat", u"the dog", L::english, std::nullopt}),
    [](const auto& info) { return caseName(info); });

// The first argument is the correction that came back in capitals, the second the source whose
// capitals are to be kept. "tihs" becomes "this" while "Please" keeps its form, and the added full
// stop after "tomorrow" survives. There is no result without a language, nor when capitals were
// the only difference, since then no fix is left.
TEST(RemovingCapitals, KeepsTheSourceCapitalsAndTheRealFixes) {
  EXPECT_EQ(removingCapitals(u"PLEASE FIX THIS", u"Please fix tihs", L::english), u"Please fix this");
  EXPECT_EQ(removingCapitals(u"PLEASE FIX THIS", u"Please fix tihs", std::nullopt), std::nullopt);
  EXPECT_EQ(removingCapitals(u"PLEASE FIX THIS", u"Please fix this", L::english), std::nullopt);
  EXPECT_EQ(removingCapitals(u"SEE YOU TOMORROW.", u"See you tomorow", L::english), u"See you tomorrow.");
}

// The letter e moves across the space, which a plain diff sees as two unrelated word edits, 0 to 4
// and 5 to 8. Neither makes sense alone, as accepting just one would leave an e doubled or lost.
TEST(LetterMoves, AreJoinedAndJudgedRespaced) {
  const std::u16string text = u"wher eiz it";
  const Edits edits = TextDiff::edits(text, u"where is it");
  ASSERT_EQ(edits, (Edits{edit(0, 4, u"wher", u"where"), edit(5, 8, u"eiz", u"is")}));

  // Joining covers both edits and the space between them, giving one edit from 0 to 8. Its range
  // is also reported in `joinedRanges`, which is how later steps tell a joined move from an
  // ordinary edit.
  const JoinedLetterMoves joined = joinLetterMoves(edits, text);
  const TextEdit move = edit(0, 8, u"wher eiz", u"where is");
  EXPECT_EQ(joined.edits, Edits{move});
  EXPECT_EQ(joined.joinedRanges, (Ranges{{0, 8}}));

  // Splitting undoes the move of the space first: "wher eiz it" becomes "where iz it". What
  // remains is a plain letter edit, "iz" to "is" at 6 to 8, with positions that count in the
  // re-spaced text and not in the original.
  const std::optional<RespacedLetterMove> split = splitLetterMove(move, text);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->text, u"where iz it");
  EXPECT_EQ(split->letterEdits, Edits{edit(6, 8, u"iz", u"is")});

  // The move needs the spacing rule for the shifted space and the typo rule for "iz". With typos
  // alone it is refused as one edit, so neither half slips through.
  EXPECT_EQ(reviewed(edits, text, {R::spacing, R::typos}), (Review{{move}, 0, {}}));
  EXPECT_EQ(reviewed(edits, text, {R::typos}).refusals, (std::vector<Refusal>{{move, K::ruleTurnedOff}}));
}

// "teh" to "the," mixes a typo and a comma. With only commas allowed, the comma survives as an
// insertion at 3 and the text becomes "teh, cat"; the dropped typo is not listed as a refusal.
// With neither rule allowed the original edit is refused whole, and with both it passes unsplit.
// None of these outcomes writes to the log.
TEST(RuleSplitting, KeepsTheAllowedPiecesOfAnEdit) {
  const std::u16string text = u"teh cat";
  const Edits edits{edit(0, 3, u"teh", u"the,")};
  platform::LogCapture capture;
  EXPECT_EQ(reviewed(edits, text, {R::commas}), (Review{{edit(3, 3, u"", u",")}, 0, {}}));
  EXPECT_EQ(reviewed(edits, text, {R::spacing}), (Review{{}, 0, {{edits[0], K::ruleTurnedOff}}}));
  EXPECT_EQ(reviewed(edits, text, {R::typos, R::commas}), (Review{edits, 0, {}}));
  EXPECT_TRUE(capture.messages().empty());
}

// Whether the review could have judged `e` allowed: by its own rules, or as
// a re-spaced letter move.
bool judgedAllowed(const TextEdit& e, std::u16string_view text, const JoinedLetterMoves& joined,
                   std::optional<L> language, const RuleSet& allowed) {
  // `std::ranges::includes` needs both sets sorted in the same order. An edit without rules never
  // fits, however many rules are allowed.
  const auto fits = [&](const std::optional<RuleSet>& found) {
    return found && std::ranges::includes(allowed, *found);
  };
  if (fits(rules(e, text, language))) return true;
  // Only a range that joining produced may take the second route. Without this check, an ordinary
  // edit that `rules` turned down could still count as allowed.
  if (std::ranges::find(joined.joinedRanges, e.range) == joined.joinedRanges.end()) return false;
  const auto split = splitLetterMove(e, text);
  if (!split) return false;
  // Spacing is counted from the start because the moved space is itself a change. "wher eiz" to
  // "where is" therefore needs spacing as well as the typo rule that "iz" to "is" adds below.
  RuleSet found{R::spacing};
  for (const TextEdit& letterEdit : split->letterEdits) {
    // The letter edits are located in `split->text`, so they must be judged against that text; the
    // original has other letters at some of those positions.
    const auto letterRules = rules(letterEdit, split->text, language);
    if (!letterRules) return false;
    found.insert(letterRules->begin(), letterRules->end());
  }
  return fits(found);
}

// Random texts and replies.
TEST(Review, AcceptsOnlyAllowedEditsOutsideProtectedText) {
  // Each word with the forms a model might turn it into.
  const std::vector<std::vector<std::u16string>> words{
      {u"the", u"teh", u"The", u"the,"},   {u"cat", u"Cat", u"dog", u"cta"},    {u"recieve", u"receive"},
      {u"is", u"are", u"is.", u"iz"},       {u"its", u"it's"},                  {u"Hello", u"hello,", u"Hello."},
      {u"1000", u"1,000"},                  {u"Straße", u"Strasse"},            {u"über", u"ueber", u"Über"},
      {u"(x)", u"x"},                       {u"alot", u"a lot"},                {u"there", u"their", u"thier"},
      {u"wher", u"where"},                  {u"eiz", u"is"},                    {u"OK", u"ok"},
      {u"berlin", u"Berlin"},               {u"cafe", u"café"},                 {u"#tag", u"#Tag"},
      {u"http://x.io", u"http://x.io."},    {u"Really?", u"Really."},           {u"and", u"adn", u"and,"},
      {u"der", u"den", u"Der"},             {u"\n", u"\n- "},                  {u"now", u"now!", u"nwo"}};
  // The fixed seed makes a failing round repeat on the next run. The distribution's results depend
  // on the standard library, so another platform may see other texts. All draws share this
  // generator, so an added or removed draw changes every later round.
  std::mt19937 random(20261216);
  // Gives 0 to n - 1. `n` must not be 0, because n - 1 would wrap round to the largest value.
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // A text of random words and a reply that changes some of them.
  const auto textAndReply = [&] {
    std::u16string text, reply;
    const std::size_t count = 1 + pick(12);
    for (std::size_t i = 0; i < count; ++i) {
      // No gap comes before the first word; later ones are two spaces once in five, which gives
      // the spacing rule something to correct.
      const std::u16string gap = i == 0 ? u"" : pick(5) == 0 ? u"  " : u" ";
      const std::vector<std::u16string>& forms = words[pick(words.size())];
      // The text always takes the first form, which for some words is the misspelt one, such as
      // "recieve". "wher" followed by "eiz" can thus yield a letter move across the space.
      text += gap + forms[0];
      // Once in eight the reply has a single space whatever the text had, even before its first
      // word. A form is redrawn once in three and may turn out to be the first again, so a word
      // with two forms changes about once in six.
      reply += (pick(8) == 0 ? u" " : gap) + (pick(3) == 0 ? forms[pick(forms.size())] : forms[0]);
    }
    // Words added at the end give `cutTrailingAdditions` something to cut.
    if (pick(4) == 0) reply += u" thanks, bye";
    return std::pair{text, reply};
  };
  const std::vector<std::optional<L>> languages{L::english, L::german, std::nullopt};

  // Counted over all rounds, because the checks inside the two loops would pass unnoticed if the
  // review accepted nothing or refused nothing.
  std::size_t acceptedCount = 0;
  std::size_t refusedCount = 0;
  for (int round = 0; round < 400; ++round) {
    const auto [text, reply] = textAndReply();
    const Edits edits = TextDiff::edits(text, reply);
    RuleSet allowed;
    // Each rule is allowed with a chance of two in three, so most rounds mix allowed and forbidden
    // rules.
    for (R rule : kRuleCases) {
      if (pick(3) != 0) allowed.insert(rule);
    }
    // Protected ranges start and end on grapheme boundaries, so none cuts a visible character in
    // half.
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
    Ranges protectedRanges;
    // Makes none, one or two ranges. They may overlap, come in any order, or be empty when both
    // ends are the same boundary.
    for (std::size_t k = pick(3); k > 0; --k) {
      std::size_t a = boundaries[pick(boundaries.size())], b = boundaries[pick(boundaries.size())];
      protectedRanges.push_back({std::min(a, b), std::max(a, b)});
    }
    const std::optional<L> language = languages[pick(languages.size())];
    SCOPED_TRACE(testing::Message() << "round " << round << ": \"" << text::toUtf8(text) << "\" -> \""
                                    << text::toUtf8(reply) << "\"");

    const Review result = review(edits, text, allowed, protectedRanges, language);
    // The review's refusals are compared with the joined edits, so the same steps are repeated
    // here in the same order: cut first, then join. When there is nothing to cut, the edits are
    // used as they are.
    const auto cut = cutTrailingAdditions(edits, text);
    const JoinedLetterMoves joined = joinLetterMoves(cut ? *cut : edits, text);
    std::size_t previousEnd = 0;
    for (const TextEdit& accepted : result.accepted) {
      EXPECT_TRUE(judgedAllowed(accepted, text, joined, language, allowed)) << testing::PrintToString(accepted);
      EXPECT_FALSE(touchesProtectedRange(accepted, protectedRanges)) << testing::PrintToString(accepted);
      // Accepted edits must come in text order without overlapping, though one may start exactly
      // where the previous one ended.
      EXPECT_GE(accepted.range.start, previousEnd) << testing::PrintToString(accepted);
      previousEnd = accepted.range.end;
    }
    // An edit refused whole is judged word by word: it may leave several
    // refusals, each inside it and none overlapping another.
    std::size_t refusedEnd = 0;
    for (const Refusal& refusal : result.refusals) {
      const text::Range range = refusal.edit.range;
      // The edits to compare with are the joined ones, as a refused letter move spans two of the
      // original edits and would lie inside neither.
      EXPECT_TRUE(std::ranges::any_of(joined.edits, [&](const TextEdit& edit) {
        return edit.range.start <= range.start && range.end <= edit.range.end;
      })) << testing::PrintToString(refusal.edit);
      EXPECT_GE(range.start, refusedEnd) << testing::PrintToString(refusal.edit);
      refusedEnd = range.end;
    }
    acceptedCount += result.accepted.size();
    refusedCount += result.refusals.size();
  }
  // Both sides of the guardrail were exercised.
  EXPECT_GT(acceptedCount, 100u);
  EXPECT_GT(refusedCount, 100u);
}

}  // namespace
}  // namespace quellmar
