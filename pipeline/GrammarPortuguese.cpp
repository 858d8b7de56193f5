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
          {grammar, u"~de|em|por|para|com|a|sobre|entre|e|sem|nesta|desta [esta] muito|tão|aqui|lá|ali|em|no|na|com|sem|sendo|ficando|feito|feita|aberto|aberta|fechado|fechada|cheio|cheia|quebrado|quebrada|bom|boa|ruim|errado|errada|frio|quente|bonito|bonita|linda|lindo|feliz|triste|funcionando|trabalhando|esperando|dormindo|fazendo|sem", u"está"},
          // é
          {accent, u"o que [e] ?", u"é"},
          {accent, u"o que [e] isso|isto|aquilo|verdade|um|uma|bom|possível", u"é"},
          {accent, u"não [e] verdade|possível|bem|assim|isso|fácil|difícil|bom|boa|nada|só|mais|preciso|necessário|certo|justo", u"é"},
          {accent, u"isso|isto|aquilo|qual|onde|quem|tudo|nada|também|ainda|já|sempre [e] muito|bom|boa|verdade|possível|importante|difícil|fácil|necessário|preciso|claro|melhor|pior|assim|aqui|lá|tarde|cedo|bem|tão|demais|ótimo|ótima|incrível|normal|certo|errado|engraçado|impossível", u"é"},
          {accent, u"isso|isto|aquilo|qual|onde|quem|tudo [e] um|uma|o|a|meu|minha|seu|sua", u"é"},
          {accent, u"ele|ela|você [e] muito|tão|bom|boa|ótimo|ótima|feliz|legal|lindo|linda|bonito|bonita|alto|alta|médico|médica|professor|professora|brasileiro|brasileira|português|portuguesa|casado|casada|inteligente|simpático|simpática", u"é"},
          {accent, u"^ [e] verdade|possível|impossível|importante|necessário|preciso|claro|difícil|fácil", u"é"},
          // há for a time gone by
          {grammar, u"~daqui|até|de [a] anos|meses|dias|semanas|horas|tempos|séculos|décadas", u"há"},
          {grammar, u"~daqui|até|de [a] muito|pouco|bastante tempo", u"há"},
          // às vezes
          {accent, u"^ [as] vezes ,", u"às"},
          {accent, u"~todas|algumas|muitas|poucas|várias|das|duas|três|quatro|cinco|as|essas|estas|aquelas [as] vezes !que|em|de|seguidas", u"às"},
          {accent, u"fique|fica|ficar|fiquem|esteja|estejam|sinta|sente [a] vontade", u"à"},
          {accent, u"[a] medida que", u"à"},
          {accent, u"vou|vai|vamos|vão|fui|fomos|ir|voltar|volto|voltou|chegar|cheguei|chegou|chegamos [a] escola|praia|igreja|festa|loja|farmácia|padaria|universidade|faculdade|cidade|feira|academia|missa|biblioteca|piscina|reunião", u"à"},
          // mais, mas
          {grammar, u"[mas] do que", u"mais"},
          {grammar, u"[mas] * do que", u"mais"},
          {grammar, u"[mas] ou menos", u"mais"},
          {grammar, u", [mais] eu|ele|ela|nós|você|vocês|eles|elas", u"mas"},
          // eu, not mim, as the subject of an infinitive
          {grammar, u"* para|pra [mim] fazer|ir|ser|ter|ver|estudar|comer|sair|trabalhar|dizer|poder|saber|dar|ficar|usar|falar|comprar|pagar|entender|ler|escrever|levar|trazer|conseguir|viajar|dormir|entregar|terminar|começar|resolver|chegar|voltar|ajudar", u"eu"},
          // a gente, as two words
          {{R::spacing}, u"^ [agente] vai|foi|tem|pode|está|é|quer|faz|precisa|sabe|vê|fica|gosta|tinha|estava|ia|podia|não|se|já|sempre|nunca", u"a gente"},
          {{R::spacing}, u"que|quando|se|e|mas|porque [agente] vai|foi|tem|pode|está|é|quer|faz|precisa|sabe|vê|fica|gosta|tinha|estava|ia|podia|não|se|já|sempre|nunca", u"a gente"},
          // há of time gone by, a of time to come
          {grammar, u"daqui [há]", u"a"},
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

const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"de", u"do", u"da", u"dos", u"das", u"em", u"no", u"na", u"nos", u"com", u"para", u"por", u"um",
                     u"uma", u"os", u"que", u"é", u"não", u"se", u"eu", u"ele", u"ela", u"mas", u"muito", u"mais",
                     u"meu", u"minha", u"seu", u"sua", u"ao", u"à", u"pelo", u"pela", u"como", u"foi", u"está", u"tem"},
  };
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


const GrammarWords& pluralDeterminers() {
  static const GrammarWords words{u"dos", u"das", u"nas", u"pelos", u"pelas", u"aos", u"meus", u"minhas", u"teus", u"tuas", u"seus", u"suas", u"nossos", u"nossas", u"vários", u"várias", u"alguns", u"algumas", u"muitos", u"muitas", u"poucos", u"poucas", u"ambos", u"ambas", u"estes", u"esses", u"aqueles", u"aquelas"};
  return words;
}

}  // namespace

void portugueseGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  pluralAfterDeterminers(text, pluralDeterminers(), fixes);
  doubledWords(text, doubled(), fixes);
  pluralAgreement(text, plurals(), fixes);
}

}  // namespace quellmar
