#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

const RuleSet grammar{R::grammar};
const RuleSet accent{R::typos};

const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // está before what only a verb takes
          {grammar, u"[esta] bem|mal|certo|certa|pronto|pronta|tudo|ótimo|ótima|frio|quente|cansado|cansada|ocupado|ocupada|doente|chovendo|-ando|-endo|-indo", u"está"},
          {grammar, u"como [esta] ?", u"está"},
          // é
          {accent, u"o que [e] ?", u"é"},
          {accent, u"o que [e] isso|isto|aquilo|verdade|um|uma|bom|possível", u"é"},
          {accent, u"não [e] verdade|possível|bem|assim|isso|fácil|difícil|bom|boa|nada|só|mais|preciso|necessário|certo|justo", u"é"},
          // há for a time gone by
          {grammar, u"~daqui|até|de [a] anos|meses|dias|semanas|horas|tempos|séculos|décadas", u"há"},
          {grammar, u"~daqui|até|de [a] muito|pouco|bastante tempo", u"há"},
          // às vezes
          {accent, u"^ [as] vezes ,", u"às"},
          // "a gente" takes the singular
          {grammar, u"a gente [vamos]", u"vai"},
          {grammar, u"a gente [somos]", u"é"},
          {grammar, u"a gente [fomos]", u"foi"},
          {grammar, u"a gente [temos]", u"tem"},
          {grammar, u"a gente [estamos]", u"está"},
          {grammar, u"a gente [podemos]", u"pode"},
          {grammar, u"a gente [queremos]", u"quer"},
          // fazer and haver of time and existence have no plural
          {grammar, u"^ [fazem] @tempo", u"faz"},
          {grammar, u"já [fazem] @tempo", u"faz"},
          {grammar, u"^ [haviam] muitas|muitos|várias|vários|algumas|alguns|poucas|poucos|duas|dois|três", u"havia"},
      },
      {
          {u"tempo",
           {u"dois", u"três", u"quatro", u"cinco", u"seis", u"sete", u"oito", u"nove", u"dez", u"muitos", u"vários",
            u"alguns", u"anos", u"meses", u"dias", u"semanas", u"horas"}},
      }};
  return table;
}

const GrammarWords& neverTwice() {
  static const GrammarWords words{u"de", u"do", u"da", u"dos", u"das", u"em", u"no", u"na", u"nos", u"com",
                                  u"para", u"por", u"um", u"uma", u"os", u"que", u"é", u"não", u"se", u"eu",
                                  u"ele", u"ela", u"mas", u"muito", u"mais", u"meu", u"minha", u"seu", u"sua",
                                  u"ao", u"à", u"pelo", u"pela", u"como", u"foi", u"está", u"tem"};
  return words;
}

const PluralAgreement& plurals() {
  static const PluralAgreement rule{
      .pronouns = {u"eles", u"elas"},
      .notAfter = {u"de", u"com", u"para", u"a", u"entre", u"por", u"sem", u"segundo", u"sobre", u"contra", u"que",
                   u"como", u"todos", u"todas"},
      .notVerbs = {u"a", u"o", u"as", u"os", u"se", u"me", u"te", u"nos", u"lhe", u"lhes", u"que", u"de", u"já",
                   u"nunca", u"sempre", u"também", u"não", u"sim", u"só", u"mesmos", u"mesmas", u"dois", u"duas",
                   u"três", u"todos", u"todas", u"quando", u"onde", u"como", u"e", u"ou", u"mas", u"mais", u"menos",
                   u"muito", u"aqui", u"aí", u"ali", u"lá", u"esta", u"este", u"essa", u"esse", u"uma", u"um",
                   u"ela", u"ele", u"sozinhos", u"sozinhas", u"juntos", u"juntas", u"bem", u"mal", u"antes",
                   u"depois", u"próprios", u"próprias"},
      .irregular = {{u"é", u"são"}, {u"tem", u"têm"}, {u"vem", u"vêm"}, {u"está", u"estão"}, {u"vai", u"vão"},
                    {u"foi", u"foram"}, {u"era", u"eram"}, {u"estava", u"estavam"}, {u"pode", u"podem"},
                    {u"faz", u"fazem"}, {u"diz", u"dizem"}, {u"quer", u"querem"}, {u"sabe", u"sabem"}},
      .endings = {{u"a", u"am"}, {u"e", u"em"}},
  };
  return rule;
}

}  // namespace

void portugueseGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  doubledWords(text, neverTwice(), fixes);
  pluralAgreement(text, plurals(), fixes);
}

}  // namespace quellmar
