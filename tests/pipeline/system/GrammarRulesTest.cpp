// The curated grammar and apostrophe rules on the installed dictionaries:
// what each language's rules fix, what they leave alone, and that each
// rule's kinds are those the guardrail finds for its change.
#include <gtest/gtest.h>

#include "InstalledDictionaries.h"
#include "pipeline/EditGuardrail.h"
#include "pipeline/GrammarRules.h"
#include "pipeline/TextDiff.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;

// One row of the lists below: a sentence as someone typed it and the sentence the rules must give
// back. It is a plain aggregate filled in by position, and the last two members have the same
// type, so swapping them still compiles and turns the test round. A row may hold several slips and
// several lookalikes at once. "Hij vind het, ik vindt het, vind jij het?" expects the first verb
// to gain a t, the second to lose one and the third to stay.
struct GrammarCase {
  // Goes with the sentence into both the rules and the guardrail, since the same letters mean
  // different things by language. A doubled "die die" in German can be right ("Leute, die die
  // Regeln kennen."), while the doubled "The the" in English is a slip.
  L language;
  // Kept as UTF-16 because a fix gives its start and end as positions in this string. The text is
  // turned into UTF-8 just for comparing and printing, where those positions would no longer hold:
  // a precomposed é is one unit here and two bytes there.
  std::u16string typed;
  // This is the exact output of the rules, which need not be a perfect sentence: "i think its
  // ready, lets see if this works" gains its two apostrophes but keeps the small i. No flag marks
  // a row as left alone. Such a row simply repeats the typed text, so a difference between the two
  // strings always means that a fix is demanded.
  std::u16string expected;  // the same as typed: left alone
};

// googletest finds this function by argument-dependent lookup when it names the parameter of a
// failed test, so it has to stay in the namespace of GrammarCase and keep this signature. Without
// it the report would show the struct as raw bytes. The language goes first because a short
// sentence alone may not tell which rules ran. The expected text is left out, since the comparison
// in the first test prints it on failure.
void PrintTo(const GrammarCase& c, std::ostream* os) {
  *os << rawValue(c.language) << ": " << text::toUtf8(c.typed);
}

class GrammarRules : public testing::TestWithParam<GrammarCase> {
 protected:
  // Neither test body names this member, and the rules and the guardrail are called without a
  // dictionary argument. What counts is its lifetime: as a fixture member it is built before the
  // body starts and destroyed after the body has ended, so it spans the calls made there. Moving
  // it into a narrower scope would change what the tests run on.
  test::InstalledDictionaries dictionaries;
};

// Checks the outcome of all the rules together on a whole sentence, so a missed slip and a
// needless change both fail it. The context is what is being tested: "would of told" must become
// "would have told", while "should of course call" has the same kind of verb before "of" and must
// stay as it is. This test says nothing about which kinds a fix carries; that is left to the next
// one.
TEST_P(GrammarRules, FixOnlyWhatTheContextMakesCertain) {
  // The parameter is owned by googletest and outlives the body, so a reference is enough and
  // spares copying two strings.
  const GrammarCase& c = GetParam();
  // Both sides are converted so that a failure shows two readable sentences instead of UTF-16
  // units. The whole text is compared, including spaces and punctuation, so removing the second
  // "on" of "sat on on the mat" must also remove one of the spaces around it.
  EXPECT_EQ(text::toUtf8(fixingGrammar(c.typed, c.language)), text::toUtf8(c.expected));
}

// Each fix, made alone, is one edit whose kinds the guardrail gives as the
// rule's own, and that the guardrail lets through as a model's.
TEST_P(GrammarRules, TagEachFixWithTheKindsTheGuardrailFinds) {
  // This test starts from the typed text alone and never looks at the expected one. When
  // grammarFixes returns nothing, the loop does not run and the test passes without checking
  // anything, so a rule that has stopped firing shows up in the test above and not here.
  const GrammarCase& c = GetParam();
  // Each fix is tried against the sentence as typed and not on top of the fixes before it, because
  // its positions refer to that text. In "i think its ready, lets see if this works" the word
  // "lets" starts at position 19. Once "its" has become "it's" it starts at 20, and a fix still
  // aimed at 19 would cut into the space before it.
  for (const GrammarFix& fix : grammarFixes(c.typed, c.language)) {
    // A new copy for every fix keeps the changes apart. If this string were shared between rounds,
    // the fixes would pile up, the diff would find more than one edit and the check on their
    // number would fail.
    std::u16string fixed = c.typed;
    fixed.replace(fix.start, fix.end - fix.start, fix.replacement);
    // The diff sees just the two sentences and knows nothing of the fix's own start and end, as
    // when a corrected text comes back from a model. The edit may therefore be cut differently
    // from the fix, and the guardrail has to recognise the change from this form.
    const std::vector<TextEdit> edits = TextDiff::edits(c.typed, fixed);
    // The test must stop here on any other count, because front() on an empty vector is undefined.
    // No edit would mean that the fix changes nothing. Two or more would mean that it touches
    // separate places, and then no single edit stands for it and there is nothing to compare its
    // kinds with. A failure also ends the check of the sentence's remaining fixes, so the message
    // shows the sentence as this fix left it.
    ASSERT_EQ(edits.size(), 1u) << text::toUtf8(fixed);
    // The guardrail answers with an optional, so the rule's kinds are wrapped to compare like with
    // like, and an answer of nullopt, where it finds no correction at all, fails too. The two must
    // be equal as a whole: a kind missing on either side is a mismatch, not a partial success. The
    // full typed sentence goes along because the edit alone does not decide: "of" to "have" counts
    // after "would" and not after "cup", as the next test shows. This is an EXPECT, so the other
    // fixes of the sentence are still tried.
    EXPECT_EQ(EditGuardrail::rules(edits.front(), c.typed, c.language), std::optional(fix.kinds))
        << text::toUtf8(edits.front().original) << " → " << text::toUtf8(edits.front().replacement);
  }
}

// A rule's change the word tests cannot tell is let through as the rule's
// kind, and refused when the language does not allow that kind.
TEST(GrammarRulesInTheGuardrail, DecideAsForAModelsEdit) {
  // This test is a plain TEST without the fixture, so it has to make its own dictionaries. They
  // are declared first and at the level of the body, so that they outlast the loop and are still
  // there for the last check after it.
  test::InstalledDictionaries dictionaries;
  // A model's correction given as two whole sentences, with the kind the change belongs to. The
  // two sentences must differ in one place only, because the checks below count on a single
  // refusal and on a single kind being enough to cause it.
  struct Case {
    // The edits are worked out from these two by the diff, as they are for a fix in the test
    // above, so no positions are written by hand and the sentences can be changed freely as long
    // as one difference remains.
    std::u16string typed, corrected;
    // Used twice in effect: it must be among the default English rules, or the first review would
    // already refuse the edit, and taking it away must be enough to turn that review round.
    CorrectionRule kind;
  };
  // One row for each of three kinds. The kind does not follow from the look of the change:
  // dropping the second "the" counts as a typo and not as grammar, while "of" to "have" swaps one
  // correctly spelled word for another and counts as grammar. In "does'nt" the letters are right
  // and the apostrophe merely stands one place too early.
  const Case cases[] = {
      {u"I would of told you.", u"I would have told you.", CorrectionRule::grammar},
      {u"The the cat sat.", u"The cat sat.", CorrectionRule::typos},
      {u"She does'nt care.", u"She doesn't care.", CorrectionRule::apostrophes},
  };
  // Every row is reviewed twice with the same edits, text and language. The set of allowed kinds
  // is the one thing that differs between the two calls, so a different verdict can come from
  // nothing else.
  for (const Case& c : cases) {
    // Worked out once and constant, so both reviews judge the very same edit.
    const std::vector<TextEdit> edits = TextDiff::edits(c.typed, c.corrected);
    // Made anew in each round because the round removes a kind from it. A set shared by the rows
    // would still lack grammar after the first one, and a second grammar row added later would be
    // refused in the review that should accept it.
    RuleSet allowed = defaultRules(L::english);
    // The first review runs with the full default set and has to come before the erase below. The
    // empty braces stand in the same place in both calls, so that argument plays no part in the
    // difference between them.
    const EditGuardrail::Review kept = EditGuardrail::review(edits, c.typed, allowed, {}, L::english);
    // Putting the accepted edits back into the typed text checks more than their number: the edit
    // must have been kept, and its place and wording must still be those that lead to the
    // corrected sentence.
    EXPECT_EQ(TextEdit::apply(kept.accepted, c.typed), c.corrected);
    // Rebuilding the sentence does not show whether the review also listed a refusal beside the
    // accepted edit, so that is ruled out separately.
    EXPECT_TRUE(kept.refusals.empty());
    // Only this row's kind goes; whatever else the default set holds stays allowed. The refusal
    // that follows thus shows that the edit is not let in under some other kind, for instance that
    // "does'nt" to "doesn't" does not slip through as a typo once apostrophes are off.
    allowed.erase(c.kind);
    // Repeats the call above with nothing but the smaller set changed.
    const EditGuardrail::Review refused = EditGuardrail::review(edits, c.typed, allowed, {}, L::english);
    // The rows of this loop are not googletest parameters, so a failure would not say which one
    // was being tried; the typed sentence is added for that. Being an EXPECT, it lets the refusal
    // below be examined as well.
    EXPECT_TRUE(refused.accepted.empty()) << text::toUtf8(c.typed);
    // One edit went in, so one refusal must come out. The assertion also guards the front() on the
    // next line, which is undefined on an empty list. If it fails, the rest of the test is
    // skipped, including the remaining rows and the check after the loop.
    ASSERT_EQ(refused.refusals.size(), 1u);
    // The reason matters as much as the refusal. An edit that the guardrail did not recognise as a
    // correction could be refused as well, and then the test would pass without showing that the
    // kind had been found. This reason ties the refusal to the kind that was just erased.
    EXPECT_EQ(refused.refusals.front().reason.kind(), CorrectionRefusal::Kind::ruleTurnedOff);
  }
  // The same change where no rule makes it stays no correction.
  const std::u16string text = u"A cup of tea.";
  // The edit is again "of" to "have", the one accepted in the first row above, but here it follows
  // "cup" and not a verb like "would". The answer must be nullopt, meaning no correction, which is
  // not the same as an empty set of kinds. The guardrail is asked directly and without a set of
  // allowed kinds, so the answer cannot depend on what is turned on. The two sentences differ,
  // which gives front() an edit to return.
  EXPECT_EQ(EditGuardrail::rules(TextDiff::edits(text, u"A cup have tea.").front(), text, L::english), std::nullopt);
}

// Many rows come in pairs that mark the edge of a rule, so a rule widened for one row should be
// checked against its neighbour. "better then the" and "faster then me" take "than", but "colder
// then we go" and "easier then," keep "then". "she go home" gains its ending, yet "did she go
// home" does not, because "did" already carries the tense. The choice of a or an goes by sound and
// not by letter: "a user", "an hour" and "a one-off" stay. The last row shows that "BETTER THEN"
// in capitals is left alone.
INSTANTIATE_TEST_SUITE_P(
    English, GrammarRules,
    testing::Values(
        GrammarCase{L::english, u"i think its ready, lets see if this works", u"i think it's ready, let's see if this works"},
        GrammarCase{L::english, u"The the cat sat on on the mat.", u"The cat sat on the mat."},
        GrammarCase{L::english, u"I would of told you.", u"I would have told you."},
        GrammarCase{L::english, u"You should of course call her.", u"You should of course call her."},
        GrammarCase{L::english, u"This is better then the old one.", u"This is better than the old one."},
        GrammarCase{L::english, u"If it gets colder then we go inside.", u"If it gets colder then we go inside."},
        GrammarCase{L::english, u"If you are faster then me, you win.", u"If you are faster than me, you win."},
        GrammarCase{L::english, u"It was easier then, and we were younger.", u"It was easier then, and we were younger."},
        GrammarCase{L::english, u"Their is no time.", u"There is no time."},
        GrammarCase{L::english, u"They did it there own way.", u"They did it their own way."},
        GrammarCase{L::english, u"Are there children here?", u"Are there children here?"},
        GrammarCase{L::english, u"I hope your not late.", u"I hope you're not late."},
        GrammarCase{L::english, u"Thanks, your welcome!", u"Thanks, you're welcome!"},
        GrammarCase{L::english, u"Your welcome message is ready.", u"Your welcome message is ready."},
        GrammarCase{L::english, u"The company and its staff.", u"The company and its staff."},
        GrammarCase{L::english, u"It's own menu is odd.", u"Its own menu is odd."},
        GrammarCase{L::english, u"He lets go of the rope.", u"He lets go of the rope."},
        GrammarCase{L::english, u"Lets go home.", u"Let's go home."},
        GrammarCase{L::english, u"I dont know, she dosent either.", u"I don't know, she doesn't either."},
        GrammarCase{L::english, u"We cant stay.", u"We can't stay."},
        GrammarCase{L::english, u"It is a apple and an banana.", u"It is an apple and a banana."},
        GrammarCase{L::english, u"A user, an hour, a one-off, an umbrella, a unicorn.",
                    u"A user, an hour, a one-off, an umbrella, a unicorn."},
        GrammarCase{L::english, u"Plan A is fine, a or b.", u"Plan A is fine, a or b."},
        GrammarCase{L::english, u"she go home", u"she goes home"},
        GrammarCase{L::english, u"Where did she go home?", u"Where did she go home?"},
        GrammarCase{L::english, u"They was late.", u"They were late."},
        GrammarCase{L::english, u"Don't loose your keys.", u"Don't lose your keys."},
        GrammarCase{L::english, u"Were is the station?", u"Where is the station?"},
        GrammarCase{L::english, u"IT WAS BETTER THEN EVER", u"IT WAS BETTER THEN EVER"}));

// The same pairing across the other languages. German "Ich hoffe, das es" needs "dass", but in
// "Das Buch, das er liest" the word refers back to the book and stays. Where a form can be read in
// two ways the sentence is left alone: Dutch "zij" may be she or they, so "zij loop" stays, while
// "wij loop" can only be plural and becomes "wij lopen". French "ils mange" is fixed, but "ils le
// mange" with a pronoun between is not. Portuguese "a muito tempo" becomes "há muito tempo", while
// "daqui a anos" looks ahead and keeps its "a".
INSTANTIATE_TEST_SUITE_P(
    OtherLanguages, GrammarRules,
    testing::Values(
        GrammarCase{L::german, u"Ich hoffe, das es passt.", u"Ich hoffe, dass es passt."},
        GrammarCase{L::german, u"Ich glaube, das ist falsch.", u"Ich glaube, das ist falsch."},
        GrammarCase{L::german, u"Das Buch, das er liest.", u"Das Buch, das er liest."},
        GrammarCase{L::german, u"Ich wohne seid Jahren hier, ihr seid nett.", u"Ich wohne seit Jahren hier, ihr seid nett."},
        GrammarCase{L::german, u"Das ist besser wie gestern, so gut wie nie.", u"Das ist besser als gestern, so gut wie nie."},
        GrammarCase{L::german, u"wegen dem Termin", u"wegen des Termins"},
        GrammarCase{L::german, u"Ich bist müde und und du bin wach.", u"Ich bin müde und du bist wach."},
        GrammarCase{L::german, u"Leute, die die Regeln kennen.", u"Leute, die die Regeln kennen."},
        GrammarCase{L::french, u"j ai compris, je ai faim", u"j'ai compris, j'ai faim"},
        GrammarCase{L::french, u"Il dit que il vient si il peut.", u"Il dit qu'il vient s'il peut."},
        GrammarCase{L::french, u"Je ne sais pas la ou il est, le onze mai.", u"Je ne sais pas la ou il est, le onze mai."},
        GrammarCase{L::french, u"Ca va, comme ca.", u"Ça va, comme ça."},
        GrammarCase{L::french, u"Ou est-il ? Je viens a partir de lundi, grâce a toi.",
                    u"Où est-il ? Je viens à partir de lundi, grâce à toi."},
        GrammarCase{L::french, u"Il a demain un rendez-vous a cause de toi.", u"Il a demain un rendez-vous à cause de toi."},
        GrammarCase{L::french, u"ils mange et elles parle", u"ils mangent et elles parlent"},
        GrammarCase{L::french, u"Avec elles, ils le mange.", u"Avec elles, ils le mange."},
        GrammarCase{L::french, u"Il c'est levé, ils on raison.", u"Il s'est levé, ils ont raison."},
        GrammarCase{L::spanish, u"¿Como estas? Esta bien.", u"¿Cómo estás? Está bien."},
        GrammarCase{L::spanish, u"Esta casa es mía.", u"Esta casa es mía."},
        GrammarCase{L::spanish, u"ellos come", u"ellos comen"},
        GrammarCase{L::spanish, u"¿Que? ¿Donde? ¿Cuando? ¿Quien? ¿Cual? ¿Cuanto? ¿Por que?",
                    u"¿Qué? ¿Dónde? ¿Cuándo? ¿Quién? ¿Cuál? ¿Cuánto? ¿Por qué?"},
        GrammarCase{L::spanish, u"Es lo mas fácil, creo que si. Tu eres así y el es así.",
                    u"Es lo más fácil, creo que sí. Tú eres así y él es así."},
        GrammarCase{L::spanish, u"Uno de ellos come carne.", u"Uno de ellos come carne."},
        GrammarCase{L::spanish, u"Es el mismo día.", u"Es el mismo día."},
        GrammarCase{L::spanish, u"Voy ha ver, ya lo he echo y a sido fácil.", u"Voy a ver, ya lo he hecho y ha sido fácil."},
        GrammarCase{L::italian, u"l idea di un po e un pò", u"l'idea di un po' e un po'"},
        GrammarCase{L::italian, u"Qual'è un altra idea? E' un'altro giorno.", u"Qual è un'altra idea? È un altro giorno."},
        GrammarCase{L::italian, u"Di' la verità, perche' no?", u"Di' la verità, perché no?"},
        GrammarCase{L::italian, u"loro mangia, non a capito", u"loro mangiano, non ha capito"},
        GrammarCase{L::italian, u"Il loro lavoro va bene.", u"Il loro lavoro va bene."},
        GrammarCase{L::dutch, u"s morgens vind hij het leuk", u"'s morgens vindt hij het leuk"},
        GrammarCase{L::dutch, u"Hij vind het, ik vindt het, vind jij het?", u"Hij vindt het, ik vind het, vind jij het?"},
        GrammarCase{L::dutch, u"Het land is mooi, hij vond het 's avonds.", u"Het land is mooi, hij vond het 's avonds."},
        GrammarCase{L::dutch, u"zij loop, gaan we uit, eten we bij ons", u"zij loop, gaan we uit, eten we bij ons"},
        GrammarCase{L::dutch, u"wij loop niet, we werk", u"wij lopen niet, we werken"},
        GrammarCase{L::dutch, u"Hij is groter als ik, even groot als jij.", u"Hij is groter dan ik, even groot als jij."},
        GrammarCase{L::portuguese, u"eles come e esta tudo bem", u"eles comem e está tudo bem"},
        GrammarCase{L::portuguese, u"Moro aqui a muito tempo, daqui a anos.", u"Moro aqui há muito tempo, daqui a anos."},
        GrammarCase{L::portuguese, u"A gente vamos sair. Fazem dois anos.", u"A gente vai sair. Faz dois anos."},
        GrammarCase{L::portuguese, u"Esta casa é minha.", u"Esta casa é minha."}));


// The same slips in other everyday sentences than those the rules were
// first written for, and the sentences beside them they leave alone.
INSTANTIATE_TEST_SUITE_P(
    InAnySentence, GrammarRules,
    testing::Values(
        GrammarCase{L::english, u"Its been a long week, and its raining again.",
                    u"It's been a long week, and it's raining again."},
        GrammarCase{L::english, u"Let me know when its finished, I know its hard.",
                    u"Let me know when it's finished, I know it's hard."},
        GrammarCase{L::english, u"Its too late and its very kind of you.",
                    u"It's too late and it's very kind of you."},
        GrammarCase{L::english, u"Its important to drink water.",
                    u"It's important to drink water."},
        GrammarCase{L::english, u"The firm lost its way and its early lead, but kept its very own shop and its finished goods.",
                    u"The firm lost its way and its early lead, but kept its very own shop and its finished goods."},
        GrammarCase{L::english, u"The tree lost all of it's leaves; the app made it's way here.",
                    u"The tree lost all of its leaves; the app made its way here."},
        GrammarCase{L::english, u"Think of it, it's fine.",
                    u"Think of it, it's fine."},
        GrammarCase{L::english, u"I hope your feeling better, your so lucky.",
                    u"I hope you're feeling better, you're so lucky."},
        GrammarCase{L::english, u"If your free tomorrow, call me. Your very welcome to join.",
                    u"If you're free tomorrow, call me. You're very welcome to join."},
        GrammarCase{L::english, u"Your supposed to ask first.",
                    u"You're supposed to ask first."},
        GrammarCase{L::english, u"I share your feeling about it. Your leaving party is today.",
                    u"I share your feeling about it. Your leaving party is today."},
        GrammarCase{L::english, u"Thanks for you're help, it looks like you're busy.",
                    u"Thanks for your help, it looks like you're busy."},
        GrammarCase{L::english, u"Their coming over tonight and their always late.",
                    u"They're coming over tonight and they're always late."},
        GrammarCase{L::english, u"They exercised their right. They opened their safe.",
                    u"They exercised their right. They opened their safe."},
        GrammarCase{L::english, u"We went their yesterday. They got their first car.",
                    u"We went there yesterday. They got their first car."},
        GrammarCase{L::english, u"They went their separate ways.",
                    u"They went their separate ways."},
        GrammarCase{L::english, u"She must of forgotten, they might of left.",
                    u"She must have forgotten, they might have left."},
        GrammarCase{L::english, u"This is more expensive then I thought.",
                    u"This is more expensive than I thought."},
        GrammarCase{L::english, u"I would rather walk then drive.",
                    u"I would rather walk than drive."},
        GrammarCase{L::english, u"He is better at chess then me.",
                    u"He is better at chess than me."},
        GrammarCase{L::english, u"We had more time, then we left.",
                    u"We had more time, then we left."},
        GrammarCase{L::english, u"I was to tired to cook, it is way to much.",
                    u"I was too tired to cook, it is way too much."},
        GrammarCase{L::english, u"Me to!",
                    u"Me too!"},
        GrammarCase{L::english, u"I have been to hot springs. The plan is to slow down.",
                    u"I have been to hot springs. The plan is to slow down."},
        GrammarCase{L::english, u"Cant wait to see you. Wont be long.",
                    u"Can't wait to see you. Won't be long."},
        GrammarCase{L::english, u"I gave her her keys, then then I left.",
                    u"I gave her her keys, then I left."},
        GrammarCase{L::english, u"We had had enough, she said that that was very very good.",
                    u"We had had enough, she said that that was very very good."},
        GrammarCase{L::english, u"They left there bags. Is there money left? Are there kids here?",
                    u"They left their bags. Is there money left? Are there kids here?"},
        GrammarCase{L::english, u"They're house is big. They're friends, they're home. I think there coming.",
                    u"Their house is big. They're friends, they're home. I think they're coming."},
        GrammarCase{L::english, u"Who's turn is it? Who's coming? Whose going? Whose car is this?",
                    u"Whose turn is it? Who's coming? Who's going? Whose car is this?"},
        GrammarCase{L::english, u"I want too go home. I want too much, I have too many.",
                    u"I want to go home. I want too much, I have too many."},
        GrammarCase{L::english, u"The screw came lose. I don't want to lose.",
                    u"The screw came loose. I don't want to lose."},
        GrammarCase{L::english, u"It had a big affect on me, this will effect you, the new law had an effect.",
                    u"It had a big effect on me, this will affect you, the new law had an effect."},
        GrammarCase{L::english, u"I go there everyday. My everyday life is busy. Than we went home.",
                    u"I go there every day. My everyday life is busy. Then we went home."},
        GrammarCase{L::english, u"We waited in an house on an historic day.",
                    u"We waited in a house on an historic day."},
        GrammarCase{L::english, u"The dog wagged it's tail. You're mom called. You're welcome, it's mom.",
                    u"The dog wagged its tail. Your mom called. You're welcome, it's mom."},
        GrammarCase{L::english, u"id like a coffee. ill call you. Were going out. Wed love to. Well see.",
                    u"I'd like a coffee. I'll call you. We're going out. We'd love to. We'll see."},
        GrammarCase{L::english, u"Were you there? Were all the kids happy? Well, see you.",
                    u"Were you there? Were all the kids happy? Well, see you."},
        GrammarCase{L::english, u"They where late. I dont no what to do, I no longer care. Can I have an other one?",
                    u"They were late. I don't know what to do, I no longer care. Can I have another one?"},
        GrammarCase{L::english, u"You can goes now. She didn't went home, he doesn't needs it. I want to went.",
                    u"You can go now. She didn't go home, he doesn't need it. I want to go."},
        GrammarCase{L::english, u"We have went there. She has already ate. You should have saw it. I could've ran.",
                    u"We have gone there. She has already eaten. You should have seen it. I could've run."},
        GrammarCase{L::english, u"The can looks dented, his will says so. I can saw wood. From rich to broke.",
                    u"The can looks dented, his will says so. I can saw wood. From rich to broke."},
        GrammarCase{L::english, u"We have gone there, she has eaten. I had had enough. They had seen it. It was to made.",
                    u"We have gone there, she has eaten. I had had enough. They had seen it. It was to made."},
        GrammarCase{L::english, u"I is tired and I think I are late. He were here. These is mine.",
                    u"I am tired and I think I am late. He was here. These are mine."},
        GrammarCase{L::english, u"If he were rich, I wish she were here. World War I is over. Among these is a gem.",
                    u"If he were rich, I wish she were here. World War I is over. Among these is a gem."},
        GrammarCase{L::english, u"The people is here, my friends was late and the kids has fun. I think she don't care.",
                    u"The people are here, my friends were late and the kids have fun. I think she doesn't care."},
        GrammarCase{L::english, u"One of my friends is here. Each of the kids has one. The news is good.",
                    u"One of my friends is here. Each of the kids has one. The news is good."},
        GrammarCase{L::english, u"There were less people and I made less mistakes. I eat less sugar. Less is more.",
                    u"There were fewer people and I made fewer mistakes. I eat less sugar. Less is more."},
        GrammarCase{L::english, u"This is your's, not their's. Is it her's or our's? It's yours.",
                    u"This is yours, not theirs. Is it hers or ours? It's yours."},
        GrammarCase{L::english, u"I hurt my self. The door closed it self. I looked every where. Tea in stead of coffee.",
                    u"I hurt myself. The door closed itself. I looked everywhere. Tea instead of coffee."},
        GrammarCase{L::english, u"My self-esteem is fine. It stood me in good stead. Every one of them came.",
                    u"My self-esteem is fine. It stood me in good stead. Every one of them came."},
        GrammarCase{L::english, u"Did you went? Does she likes it? You're suppose to ask. I don't know weather or not.",
                    u"Did you go? Does she like it? You're supposed to ask. I don't know whether or not."},
        GrammarCase{L::english, u"I can't breath. Please be quite. I here that you left. I need to by milk. Dose it work?",
                    u"I can't breathe. Please be quiet. I hear that you left. I need to buy milk. Does it work?"},
        GrammarCase{L::english, u"The weather is nice. It's quite good. I passed the test. We allot time. I will stay awhile.",
                    u"The weather is nice. It's quite good. I passed the test. We allot time. I will stay awhile."},
        GrammarCase{L::english, u"Take a brake, have a peace of cake. Switch of the lights. It was the passed week.",
                    u"Take a break, have a piece of cake. Switch off the lights. It was the past week."},
        GrammarCase{L::english, u"I thing that is right. May be we should go. Wait for awhile. I have allot of work.",
                    u"I think that is right. Maybe we should go. Wait for a while. I have a lot of work."},
        GrammarCase{L::english, u"It's the turn of the century. Peace of mind. It may be late. A sign of the times.",
                    u"It's the turn of the century. Peace of mind. It may be late. A sign of the times."},
        GrammarCase{L::english, u"I'm so exited. You are not aloud here. Tell then to wait. I a going. Food and so one.",
                    u"I'm so excited. You are not allowed here. Tell them to wait. I am going. Food and so on."},
        GrammarCase{L::english, u"It exited with an error. Read it aloud to us. I saw then that it was wrong. Go throw the ball.",
                    u"It exited with an error. Read it aloud to us. I saw then that it was wrong. Go throw the ball."},
        GrammarCase{L::english, u"We walked throw the park. It was vary good. On of them is she. Can I us it? It is fore you.",
                    u"We walked through the park. It was very good. One of them is she. Can I use it? It is for you."},
        GrammarCase{L::english, u"Prices vary widely. The light is on of course. Let us go. She came to the fore. I ate the cake.",
                    u"Prices vary widely. The light is on of course. Let us go. She came to the fore. I ate the cake."},
        GrammarCase{L::english, u"We met ate noon. I have know him. He is know for it. I have never scene it. Bless your hart.",
                    u"We met at noon. I have known him. He is known for it. I have never seen it. Bless your heart."},
        GrammarCase{L::english, u"Get ride of it. I see him for time to time. I have too kids. Once and a while. Go though it.",
                    u"Get rid of it. I see him from time to time. I have two kids. Once in a while. Go through it."},
        GrammarCase{L::english, u"It my be late. I have now idea. I scent you a file. There exits a way. In he end, one if the best.",
                    u"It may be late. I have no idea. I sent you a file. There exists a way. In the end, one of the best."},
        GrammarCase{L::english, u"I'm nut sure. Tank you for this. Not with out you. Back in an our. My manger left. Sparking wine.",
                    u"I'm not sure. Thank you for this. Not without you. Back in an hour. My manager left. Sparkling wine."},
        GrammarCase{L::english, u"Let me know for sure. Fill the tank you bought. The baby lay in the manger. Is it my bed?",
                    u"Let me know for sure. Fill the tank you bought. The baby lay in the manger. Is it my bed?"},
        GrammarCase{L::english, u"Please bare with me. With baited breath. Every since then. To some extend. Cease the day.",
                    u"Please bear with me. With bated breath. Ever since then. To some extent. Seize the day."},
        GrammarCase{L::english, u"An alter boy, my altar ego. I am apart of it. The bear minimum. A conscience choice. It was do to rain.",
                    u"An altar boy, my alter ego. I am a part of it. The bare minimum. A conscious choice. It was due to rain."},
        GrammarCase{L::english, u"If I had of known. Everyone has ones own way. She paid me a complement. Stay save out there.",
                    u"If I had known. Everyone has one's own way. She paid me a compliment. Stay safe out there."},
        GrammarCase{L::english, u"I think their going to win. Whose there? I payed it. Everyone have one. Each of them have one.",
                    u"I think they're going to win. Who's there? I paid it. Everyone has one. Each of them has one."},
        GrammarCase{L::english, u"I has one, and I think I has two. I does it. You hasn't, he haven't. Alot of people came.",
                    u"I have one, and I think I have two. I do it. You haven't, he hasn't. A lot of people came."},
        GrammarCase{L::english, u"Does anyone have one? They each have one. Can everyone have a seat? Whose there is it?",
                    u"Does anyone have one? They each have one. Can everyone have a seat? Whose there is it?"},
        GrammarCase{L::english, u"He get's up early, she make's pasta and it look's good. It's the dog's.",
                    u"He gets up early, she makes pasta and it looks good. It's the dog's."},
        GrammarCase{L::german, u"Ich weiß, das du recht hast, und es ist gut, das wir da sind.",
                    u"Ich weiß, dass du recht hast, und es ist gut, dass wir da sind."},
        GrammarCase{L::german, u"Er ist der einzige, den ich kenne. Alles, das ich habe, gehört dir.",
                    u"Er ist der einzige, den ich kenne. Alles, das ich habe, gehört dir."},
        GrammarCase{L::german, u"ich mag das haus, das ich gekauft habe.",
                    u"ich mag das haus, das ich gekauft habe."},
        GrammarCase{L::german, u"Ich komme nicht, den ich bin krank.",
                    u"Ich komme nicht, denn ich bin krank."},
        GrammarCase{L::german, u"Sie lernt viel, so das sie besteht.",
                    u"Sie lernt viel, so dass sie besteht."},
        GrammarCase{L::german, u"Nach dem ich gegessen hatte, ging ich. Nach dem Essen auch.",
                    u"Nachdem ich gegessen hatte, ging ich. Nach dem Essen auch."},
        GrammarCase{L::german, u"Er kommt immer wider zu spät, ich bin wider da, das ist wider die Regeln.",
                    u"Er kommt immer wieder zu spät, ich bin wieder da, das ist wider die Regeln."},
        GrammarCase{L::german, u"Wir müssen müssen gehen, wenn sie sie sieht.",
                    u"Wir müssen gehen, wenn sie sie sieht."},
        GrammarCase{L::german, u"Komm mit mich, das ist für dir. Es wir bald regnen. Ich helfe, um mir zu helfen.",
                    u"Komm mit mir, das ist für dich. Es wird bald regnen. Ich helfe, um mir zu helfen."},
        GrammarCase{L::german, u"Ich habe das auto und einen neuen computer. Beim essen spricht man nicht, zum ersten Mal.",
                    u"Ich habe das Auto und einen neuen Computer. Beim Essen spricht man nicht, zum ersten Mal."},
        GrammarCase{L::german, u"Er ist nach hause gegangen. Vielen dank! Er gibt dank seiner Hilfe nach.",
                    u"Er ist nach Hause gegangen. Vielen Dank! Er gibt dank seiner Hilfe nach."},
        GrammarCase{L::german, u"Ich wohne seid drei Jahren hier, seid Montag. Seit wann seit ihr da? Ihr seid drei.",
                    u"Ich wohne seit drei Jahren hier, seit Montag. Seit wann seid ihr da? Ihr seid drei."},
        GrammarCase{L::german, u"Ich gebe dir das Buch morgen zurück, das ich dir versprochen habe.",
                    u"Ich gebe dir das Buch morgen zurück, das ich dir versprochen habe."},
        GrammarCase{L::french, u"Je vais a Paris, c'est a toi de jouer, il y a toi et moi.",
                    u"Je vais à Paris, c'est à toi de jouer, il y a toi et moi."},
        GrammarCase{L::french, u"Je ne sais pas ou il habite. Le jour ou il est parti, tu voulais du thé ou du café.",
                    u"Je ne sais pas où il habite. Le jour où il est parti, tu voulais du thé ou du café."},
        GrammarCase{L::french, u"Il est la. Il et très gentil, il et elle sont partis.",
                    u"Il est là. Il est très gentil, il et elle sont partis."},
        GrammarCase{L::french, u"Ils son partis, il ce lève tôt.",
                    u"Ils sont partis, il se lève tôt."},
        GrammarCase{L::french, u"Ses un bon ami. Ses amis sont là.",
                    u"C'est un bon ami. Ses amis sont là."},
        GrammarCase{L::french, u"Il peu venir, il reste un peut de pain.",
                    u"Il peut venir, il reste un peu de pain."},
        GrammarCase{L::french, u"Quant il pleut, je lis. Je voulais venir, mes je suis malade.",
                    u"Quand il pleut, je lis. Je voulais venir, mais je suis malade."},
        GrammarCase{L::french, u"Il ma dit la vérité, elle la vu hier, il la fait souvent.",
                    u"Il m'a dit la vérité, elle l'a vu hier, il la fait souvent."},
        GrammarCase{L::french, u"Nous nous voyons demain, le le livre.",
                    u"Nous nous voyons demain, le livre."},
        GrammarCase{L::french, u"Il a manger une pomme, j'ai trouver la clé, elle n'a pas terminer.",
                    u"Il a mangé une pomme, j'ai trouvé la clé, elle n'a pas terminé."},
        GrammarCase{L::french, u"Je vais mangé, il faut travaillé. C'est une machine a laver, il a un cahier.",
                    u"Je vais manger, il faut travailler. C'est une machine a laver, il a un cahier."},
        GrammarCase{L::french, u"Il à fini. Il y à du monde.", u"Il a fini. Il y a du monde."},
        GrammarCase{L::french, u"Il y a des chose à voir avec mes ami, dans les rue et chez les voisin.",
                    u"Il y a des choses à voir avec mes amis, dans les rues et chez les voisins."},
        GrammarCase{L::french, u"Il ses trompé. Paul les aime, il les lave, les sèche. Il a payé deux cent euros, des mille.",
                    u"Il ses trompé. Paul les aime, il les lave, les sèche. Il a payé deux cent euros, des mille."},
        GrammarCase{L::french, u"Le homme habite ici, je habite là, que il hésite. Le héros et la hache.",
                    u"L'homme habite ici, j'habite là, qu'il hésite. Le héros et la hache."},
        GrammarCase{L::french, u"Il est parti a la plage. On se voit a demain. Il a demain un rendez-vous.",
                    u"Il est parti à la plage. On se voit à demain. Il a demain un rendez-vous."},
        GrammarCase{L::french, u"Il est aller au marché, elle est tomber, ils sont rester. Il est boucher, nous sommes passer.",
                    u"Il est allé au marché, elle est tombée, ils sont restés. Il est boucher, nous sommes passer."},
        GrammarCase{L::french, u"Je peu venir, tu ne peu pas. Il ont fini, elle sont là. Il travaille tout les jours.",
                    u"Je peux venir, tu ne peux pas. Ils ont fini, elles sont là. Il travaille tous les jours."},
        GrammarCase{L::french, u"Ce la ne me plaît pas. Je pense que que tu viens.",
                    u"Cela ne me plaît pas. Je pense que tu viens."},
        GrammarCase{L::spanish, u"Mis amigo vienen. Muchas gracia. Sus papel están aquí. Los vi ayer.",
                    u"Mis amigos vienen. Muchas gracias. Sus papel están aquí. Los vi ayer."},
        GrammarCase{L::portuguese, u"Meus amigo chegaram. Gosto dos livro novos. Eu os vi. Nos vemos amanhã.",
                    u"Meus amigos chegaram. Gosto dos livros novos. Eu os vi. Nos vemos amanhã."},
        GrammarCase{L::spanish, u"Yo no se nada. No se puede fumar.",
                    u"Yo no sé nada. No se puede fumar."},
        GrammarCase{L::spanish, u"Esto es para mi. Para mi es importante. Mi casa es tu casa.",
                    u"Esto es para mí. Para mí es importante. Mi casa es tu casa."},
        GrammarCase{L::spanish, u"Aun no he terminado. Aun así, lo haré.",
                    u"Aún no he terminado. Aun así, lo haré."},
        GrammarCase{L::spanish, u"Quiero un te con leche. Si tu quieres, vamos a tu casa.",
                    u"Quiero un té con leche. Si tú quieres, vamos a tu casa."},
        GrammarCase{L::spanish, u"No sé que hacer, no sé donde está, dime cuando llega.",
                    u"No sé qué hacer, no sé dónde está, dime cuándo llega."},
        GrammarCase{L::spanish, u"Que te valla bien. Ojalá halla tiempo. Tubo que irse; el tubo que compré.",
                    u"Que te vaya bien. Ojalá haya tiempo. Tuvo que irse; el tubo que compré."},
        GrammarCase{L::spanish, u"Hay está el problema. Hay muchas personas.",
                    u"Ahí está el problema. Hay muchas personas."},
        GrammarCase{L::spanish, u"Lo hice para el. Dijo que el no vendría.",
                    u"Lo hice para él. Dijo que él no vendría."},
        GrammarCase{L::portuguese, u"Isso e muito bom. Ele e muito alto. Ele e ela foram.",
                    u"Isso é muito bom. Ele é muito alto. Ele e ela foram."},
        GrammarCase{L::portuguese, u"Eu as vezes vou. Todas as vezes que vou, chove. As vezes que fui foram ótimas.",
                    u"Eu às vezes vou. Todas as vezes que vou, chove. As vezes que fui foram ótimas."},
        GrammarCase{L::portuguese, u"Fique a vontade. Vou a praia amanhã.",
                    u"Fique à vontade. Vou à praia amanhã."},
        GrammarCase{L::portuguese, u"Ele é mas alto do que eu, gosto mas ou menos.",
                    u"Ele é mais alto do que eu, gosto mais ou menos."},
        GrammarCase{L::portuguese, u"Eu queria ir, mais eu estava doente.",
                    u"Eu queria ir, mas eu estava doente."},
        GrammarCase{L::portuguese, u"Isso é para mim fazer. Isso é para mim. Para mim fazer isso é fácil. Estás livre esta tarde?",
                    u"Isso é para eu fazer. Isso é para mim. Para mim fazer isso é fácil. Estás livre esta tarde?"},
        GrammarCase{L::portuguese, u"Agente vai ao cinema. O agente chegou.",
                    u"A gente vai ao cinema. O agente chegou."},
        GrammarCase{L::portuguese, u"Daqui há dois dias. O livro esta em cima da mesa.",
                    u"Daqui a dois dias. O livro está em cima da mesa."},
        GrammarCase{L::italian, u"Questo e vero. E vero che hai ragione. Io e lei, pane e latte.",
                    u"Questo è vero. È vero che hai ragione. Io e lei, pane e latte."},
        GrammarCase{L::italian, u"Lui e stato gentile. Chi a fatto questo?",
                    u"Lui è stato gentile. Chi ha fatto questo?"},
        GrammarCase{L::italian, u"Ha detto di si. Si, certo. Si vede bene.",
                    u"Ha detto di sì. Sì, certo. Si vede bene."},
        GrammarCase{L::italian, u"Mettilo la sopra. Mi da fastidio. Da domani comincio.",
                    u"Mettilo là sopra. Mi dà fastidio. Da domani comincio."},
        GrammarCase{L::dutch, u"Het gebeurd vaak. Wat gebeurd er? Het is gebeurt, hij is verhuist.",
                    u"Het gebeurt vaak. Wat gebeurt er? Het is gebeurd, hij is verhuisd."},
        GrammarCase{L::dutch, u"Ik ben verrast, hij heeft gewerkt, het verband is duidelijk, hij is bekend.",
                    u"Ik ben verrast, hij heeft gewerkt, het verband is duidelijk, hij is bekend."},
        GrammarCase{L::dutch, u"Hij heeft het verteld. Wat heeft hij verteld? Het weer word beter. Wanneer word het feest?",
                    u"Hij heeft het verteld. Wat heeft hij verteld? Het weer wordt beter. Wanneer wordt het feest?"},
        GrammarCase{L::dutch, u"Wordt jij morgen dertig? Heeft jij een fiets? Waar woont jij?",
                    u"Word jij morgen dertig? Heb jij een fiets? Waar woon jij?"},
        GrammarCase{L::dutch, u"Ik heb me fiets verloren. Geef me de sleutels.",
                    u"Ik heb mijn fiets verloren. Geef me de sleutels."},
        GrammarCase{L::dutch, u"Is dit jou boek? Ik zie jou morgen.",
                    u"Is dit jouw boek? Ik zie jou morgen."},
        GrammarCase{L::dutch, u"Het is beter als hij komt. Hij is lelijker als ik. Zij is slimmer als haar zus.",
                    u"Het is beter als hij komt. Hij is lelijker dan ik. Zij is slimmer dan haar zus."},
        GrammarCase{L::dutch, u"Het is beter als de kinderen slapen, beter als je het doet. Een ouder als jij.",
                    u"Het is beter als de kinderen slapen, beter als je het doet. Een ouder als jij."},
        GrammarCase{L::dutch, u"Zij hebben een groter huis dan ons. Hij is ouder dan mij. Hij geeft meer aan hen dan ons.",
                    u"Zij hebben een groter huis dan wij. Hij is ouder dan ik. Hij geeft meer aan hen dan ons."},
        GrammarCase{L::dutch, u"En hun hebben gelijk, omdat hun kinderen slapen. Hun eten is koud.",
                    u"En zij hebben gelijk, omdat hun kinderen slapen. Hun eten is koud."},
        GrammarCase{L::dutch, u"Het word laat, dat word ik niet, je word moe. Wat word het?",
                    u"Het wordt laat, dat word ik niet, je wordt moe. Wat wordt het?"},
        GrammarCase{L::dutch, u"Ik heb zon idee, de zon schijnt, zo n dag.",
                    u"Ik heb zo'n idee, de zon schijnt, zo'n dag."},
        GrammarCase{L::dutch, u"Wat is u naam? Ik geef u de pen en me eigen fiets.",
                    u"Wat is uw naam? Ik geef u de pen en mijn eigen fiets."},
        GrammarCase{L::dutch, u"De meisje speelt met de kleine katje en deze huisje in de vrije tijd.",
                    u"Het meisje speelt met het kleine katje en dit huisje in de vrije tijd."},
        GrammarCase{L::dutch, u"De kind zit in het auto bij de grote huis. Deze boek is goed. Ik vind het tijd.",
                    u"Het kind zit in de auto bij het grote huis. Dit boek is goed. Ik vind het tijd."},
        GrammarCase{L::dutch, u"Het boek wat ik lees en het hondje die ik zag. Ik vraag het kind wat ik moet doen.",
                    u"Het boek dat ik lees en het hondje dat ik zag. Ik vraag het kind wat ik moet doen."},
        GrammarCase{L::dutch, u"Komt je het halen? Wat vindt je ervan? Hij vindt je niet aardig. Vindt je moeder het goed?",
                    u"Kom je het halen? Wat vind je ervan? Hij vindt je niet aardig. Vindt je moeder het goed?"},
        GrammarCase{L::dutch, u"Ik komt morgen, ik weet het, ik moet gaan, ik moest weg, jij en ik gaat.",
                    u"Ik kom morgen, ik weet het, ik moet gaan, ik moest weg, jij en ik gaat."},
        GrammarCase{L::dutch, u"Hij kom morgen, jij werk hard, hij kan zwemmen, hij kon het.",
                    u"Hij komt morgen, jij werkt hard, hij kan zwemmen, hij kon het."}));

}  // namespace
}  // namespace quellmar
