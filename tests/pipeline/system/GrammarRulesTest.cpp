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

struct GrammarCase {
  L language;
  std::u16string typed;
  std::u16string expected;  // the same as typed: left alone
};

void PrintTo(const GrammarCase& c, std::ostream* os) {
  *os << rawValue(c.language) << ": " << text::toUtf8(c.typed);
}

class GrammarRules : public testing::TestWithParam<GrammarCase> {
 protected:
  test::InstalledDictionaries dictionaries;
};

TEST_P(GrammarRules, FixOnlyWhatTheContextMakesCertain) {
  const GrammarCase& c = GetParam();
  EXPECT_EQ(text::toUtf8(fixingGrammar(c.typed, c.language)), text::toUtf8(c.expected));
}

// Each fix, made alone, is one edit whose kinds the guardrail gives as the
// rule's own, and that the guardrail lets through as a model's.
TEST_P(GrammarRules, TagEachFixWithTheKindsTheGuardrailFinds) {
  const GrammarCase& c = GetParam();
  for (const GrammarFix& fix : grammarFixes(c.typed, c.language)) {
    std::u16string fixed = c.typed;
    fixed.replace(fix.start, fix.end - fix.start, fix.replacement);
    const std::vector<TextEdit> edits = TextDiff::edits(c.typed, fixed);
    ASSERT_EQ(edits.size(), 1u) << text::toUtf8(fixed);
    EXPECT_EQ(EditGuardrail::rules(edits.front(), c.typed, c.language), std::optional(fix.kinds))
        << text::toUtf8(edits.front().original) << " → " << text::toUtf8(edits.front().replacement);
  }
}

// A rule's change the word tests cannot tell is let through as the rule's
// kind, and refused when the language does not allow that kind.
TEST(GrammarRulesInTheGuardrail, DecideAsForAModelsEdit) {
  test::InstalledDictionaries dictionaries;
  struct Case {
    std::u16string typed, corrected;
    CorrectionRule kind;
  };
  const Case cases[] = {
      {u"I would of told you.", u"I would have told you.", CorrectionRule::grammar},
      {u"The the cat sat.", u"The cat sat.", CorrectionRule::typos},
      {u"She does'nt care.", u"She doesn't care.", CorrectionRule::apostrophes},
  };
  for (const Case& c : cases) {
    const std::vector<TextEdit> edits = TextDiff::edits(c.typed, c.corrected);
    RuleSet allowed = defaultRules(L::english);
    const EditGuardrail::Review kept = EditGuardrail::review(edits, c.typed, allowed, {}, L::english);
    EXPECT_EQ(TextEdit::apply(kept.accepted, c.typed), c.corrected);
    EXPECT_TRUE(kept.refusals.empty());
    allowed.erase(c.kind);
    const EditGuardrail::Review refused = EditGuardrail::review(edits, c.typed, allowed, {}, L::english);
    EXPECT_TRUE(refused.accepted.empty()) << text::toUtf8(c.typed);
    ASSERT_EQ(refused.refusals.size(), 1u);
    EXPECT_EQ(refused.refusals.front().reason.kind(), CorrectionRefusal::Kind::ruleTurnedOff);
  }
  // The same change where no rule makes it stays no correction.
  const std::u16string text = u"A cup of tea.";
  EXPECT_EQ(EditGuardrail::rules(TextDiff::edits(text, u"A cup have tea.").front(), text, L::english), std::nullopt);
}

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

}  // namespace
}  // namespace quellmar
