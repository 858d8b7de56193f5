/*
 * Collects fixes for Portuguese text in six passes over the same tokens, all handed one list of
 * fixes. Most of the knowledge is data: tables of phrases, doubled words, plural verbs and article
 * genders, each built on first use and then kept for the life of the program. One pass, for the
 * accent on "a" before feminine nouns, is written out here and borrows the exceptions of the
 * gender table, so a change to those affects both. The passes work from the original text, not
 * from each other's corrections.
 */
#include <algorithm>

#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"
#include "pipeline/SpellCheck.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

const RuleSet grammar{R::grammar};
// Fixes with this kind are reported as typos. Besides missing accents it covers verb forms that
// are real words in the wrong place, such as "ver" for "vir" after "quando eu".
const RuleSet accent{R::typos};

// Every rule is tried at every token, and a match does not stop the rules after it, so their order
// decides only the order of the fixes. Rules may overlap: "ele esta muito" matches three of them,
// by the word before, by the word after, and by the word after with the word before checked, and
// each adds the same "está". A new rule therefore needs enough context of its own, because no
// earlier rule shields it.
const PhraseTable& phrases() {
  // Words outside the brackets are what keeps a correct use from being changed. In "~daqui|até|de
  // [a] anos", "daqui a anos" is left alone because "daqui" stands before the "a", while "morei
  // ali a anos" gets "há". Likewise "e as vezes chove" gets "às", but "todas as vezes" and "as
  // vezes que" do not. A focus may cover several tokens, as "[mais bom|boa]" does for "melhor", or
  // turn one into two words, as "[agente]" does. An @name missing from the class map at the end
  // makes this construction throw.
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
          // está after its subject
          {grammar, u"onde|você|ele|ela|tudo|quem|isso|isto [esta] !semana|manhã|tarde|noite|vez|hora|casa|pessoa|cidade|coisa|parte", u"está"},
          {grammar, u"[esta] o|a|os|as|um|uma|muito|tão", u"está"},
          // mais where it compares or adds
          {grammar, u"cada vez [mas]", u"mais"},
          {grammar, u"o|a|os|as [mas] bonito|bonita|bonitos|bonitas|importante|importantes|velho|velha|novo|nova|alto|alta|rápido|rápida|difícil|fácil|bom|grande|pequeno|pequena|caro|cara|barato|barata|perto|longe|comum|antigo|antiga|recente|famoso|famosa|conhecido|conhecida", u"mais"},
          {grammar, u", [mais] também", u"mas"},
          {grammar, u"não só * [mais] também", u"mas"},
          // ter a ver
          {grammar, u"tem|têm|tinha|tinham|ter|teve|tenha|terá|teria|nada [haver] com", u"a ver"},
          // crase in the fixed phrases of place and manner
          {accent, u"vire|virar|vira|viro|virou|dobre|dobrar|siga|fica [a] direita|esquerda", u"à"},
          {accent, u"estou|está|estava|estamos|estão|estavam|fico|fica|ficou|ficar|ficamos|ficaram|ficava [a] espera|procura", u"à"},
          {accent, u"[a] toa|beça !de", u"à"},
          // haver of existence has no plural
          {grammar, u"[houveram] muitos|muitas|vários|várias|alguns|algumas|poucos|poucas|dois|duas|três|problemas|pessoas|casos|mudanças", u"houve"},
          {grammar, u"[haverão] muitos|muitas|vários|várias|alguns|algumas|poucos|poucas|dois|duas|três|problemas|pessoas|casos|mudanças", u"haverá"},
          // meio before an adjective
          {grammar, u"[meia] cansada|triste|chateada|preocupada|nervosa|confusa|tonta|louca|perdida|assustada|doente|estranha|irritada|atrasada|desanimada|esquisita", u"meio"},
          // words typed as one
          {{R::spacing}, u"[afim] de", u"a fim"},
          {{R::spacing}, u"[apartir] de|do|da|dos|das|daí|disso|hoje|amanhã|agora", u"a partir"},
          // mau, the adjective; mal, the adverb
          {grammar, u"um|o|muito|tão|que [mal] exemplo|hábito|gosto|negócio|sinal|cheiro|jeito|humor|caráter|aluno|motorista|profissional|comportamento|menino|funcionário", u"mau"},
          {grammar, u"[mau] feito|feita|educado|educada|resolvido|resolvida|dormido|interpretado|interpretada|entendido|entendida|acostumado|acostumada", u"mal"},
          {grammar, u"sinto|sente|senti|sentiu|sentindo [mau] $", u"mal"},
          // the comparatives of bom and grande
          {grammar, u"[mais bom|boa]", u"melhor"},
          {grammar, u"[mais bons|boas]", u"melhores"},
          {grammar, u"[mais grande]", u"maior"},
          {grammar, u"[mais grandes]", u"maiores"},
          // meia, half an hour
          {grammar, u"meio-dia|meia-noite e [meio] !,|e", u"meia"},
          // mim and ti after entre
          {grammar, u"entre [eu] e", u"mim"},
          {grammar, u"entre [tu] e", u"ti"},
          // haver of existence keeps its auxiliary singular
          {grammar, u"[devem] haver", u"deve"},
          {grammar, u"[podem] haver", u"pode"},
          {grammar, u"[vão] haver", u"vai"},
          {grammar, u"[costumam] haver", u"costuma"},
          // the participle after ter and haver
          {grammar, u"tinha|tenho|tem|temos|tinham|tínhamos|havia|ter|tido [chego]", u"chegado"},
          {grammar, u"tinha|tenho|tem|temos|tinham|tínhamos|havia|ter|tido [trago]", u"trazido"},
          // the future subjunctive after se and quando
          {accent, u"se|quando eu|você|ele|ela [ver]", u"vir"},
          {accent, u"se|quando eu|você|ele|ela [fazer]", u"fizer"},
          {accent, u"se|quando eu|você|ele|ela [poder]", u"puder"},
          {accent, u"se|quando eu|você|ele|ela [ter]", u"tiver"},
          {accent, u"se|quando eu|você|ele|ela [saber]", u"souber"},
          {accent, u"se|quando eu|você|ele|ela [querer]", u"quiser"},
          {accent, u"se|quando eu|você|ele|ela [estar]", u"estiver"},
          {accent, u"se|quando eu|você|ele|ela [dizer]", u"disser"},
          {accent, u"se|quando eu|você|ele|ela [trazer]", u"trouxer"},
          // o porquê, the noun; onde, where nothing moves
          {grammar, u"o|um|os|seu|meu|teu|nosso [porque] !,", u"porquê"},
          {grammar, u"^ [aonde] está|estás|estão|fica|ficam|mora|moras|moram|moro|estou|estamos|é|vive|vives|vivem", u"onde"},
          // words typed as one
          {{R::spacing, R::typos}, u"[concerteza]", u"com certeza"},
          {{R::spacing, R::typos}, u"[derrepente]", u"de repente"},
          {{R::spacing}, u"[porisso]", u"por isso"},
          {{R::spacing}, u"[denovo]", u"de novo"},
          {{R::spacing}, u"[emcima]", u"em cima"},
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
  // Returned by reference because the table cannot be copied; it stays valid for later calls.
  return table;
}

// Words for the doubled-word check that Portuguese does not normally write twice in a row. A word
// that is repeated on purpose, such as "já" in "já já", has to stay off the list.
const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"de", u"do", u"da", u"dos", u"das", u"em", u"no", u"na", u"nos", u"com", u"para", u"por", u"um",
                     u"uma", u"os", u"que", u"é", u"não", u"se", u"eu", u"ele", u"ela", u"mas", u"muito", u"mais",
                     u"meu", u"minha", u"seu", u"sua", u"ao", u"à", u"pelo", u"pela", u"como", u"foi", u"está", u"tem"},
  };
  return words;
}

// Data for verbs after "eles" and "elas". The ending pairs describe regular verbs: a to am makes
// "fala" into "falam", and e to em makes "come" into "comem". Forms that these pairs cannot
// produce, such as "é" to "são" or "faz" to "fazem", need an entry in irregular. notVerbs matters
// because many words that can follow the pronoun end like a singular verb, as "nunca" and "sempre"
// do. notAfter lists words before the pronoun, such as the prepositions "para" and "com", after
// which it is not the subject.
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


// Noun endings that tell the gender, and the determiner to put in place of one of the other
// gender: "o cidade" has the ending "dade", and feminineOf pairs "o" with "a". The exceptions
// carry such an ending without following it, as the masculine "coração" does with "ção". Plurals
// are listed beside their singulars because craseBeforeFeminine compares whole words. The two maps
// are not mirror images, so an entry added to one should be judged by itself for the other.
const ArticleGender& genders() {
  static const ArticleGender rule{
      .feminineEndings = {u"dade", u"dades", u"ção", u"ções", u"ssão", u"ssões", u"agem", u"agens", u"tude", u"tudes", u"eza",
                          u"ezas"},
      .masculineEndings = {u"mento", u"mentos", u"ismo", u"ismos"},
      .exceptions = {u"coração", u"corações", u"cação", u"tição", u"personagem", u"personagens", u"selvagem",
                     u"selvagens"},
      // "a" is a preposition too ("a pé", "dia a dia").
      .feminineOf = {{u"o", u"a"}, {u"um", u"uma"}, {u"do", u"da"}, {u"no", u"na"}, {u"ao", u"à"}, {u"pelo", u"pela"},
                     {u"este", u"esta"}, {u"esse", u"essa"}, {u"aquele", u"aquela"}, {u"meu", u"minha"},
                     {u"teu", u"tua"}, {u"seu", u"sua"}, {u"nosso", u"nossa"}, {u"os", u"as"}, {u"uns", u"umas"},
                     {u"dos", u"das"}, {u"aos", u"às"}, {u"pelos", u"pelas"}, {u"estes", u"estas"},
                     {u"esses", u"essas"}, {u"aqueles", u"aquelas"}, {u"meus", u"minhas"}, {u"seus", u"suas"},
                     {u"nossos", u"nossas"}},
      .masculineOf = {{u"uma", u"um"}, {u"da", u"do"}, {u"na", u"no"}, {u"à", u"ao"}, {u"pela", u"pelo"},
                      {u"essa", u"esse"}, {u"aquela", u"aquele"}, {u"minha", u"meu"}, {u"tua", u"teu"},
                      {u"sua", u"seu"}, {u"nossa", u"nosso"}, {u"as", u"os"}, {u"umas", u"uns"}, {u"das", u"dos"},
                      {u"nas", u"nos"}, {u"às", u"aos"}, {u"pelas", u"pelos"}, {u"estas", u"estes"},
                      {u"essas", u"esses"}, {u"aquelas", u"aqueles"}, {u"minhas", u"meus"}, {u"suas", u"seus"}},
  };
  return rule;
}

// "devido a chuva", "vou a cidade": a before a feminine noun, where the words
// before it govern the preposition, merged with the article the noun takes.
void craseBeforeFeminine(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // Both nouns or adjectives that take the preposition "a" and verbs of motion are listed, each in
  // the exact forms to be recognised: "voltei" is here, and a form that is not listed does not
  // trigger the pass.
  static const GrammarWords governing{u"devido", u"graças", u"quanto", u"junto", u"rente", u"referente",
                                      u"relativo", u"relativa", u"vou", u"vamos", u"ir", u"chegar", u"cheguei", u"chegou", u"chegamos",
                                      u"voltar", u"voltei", u"voltou", u"volto"};
  // Singular endings only. Before a plural noun a bare "a" can be correct, as in "devido a
  // inundações", and "ções" does not end in "ção", so that text is left alone.
  static const std::vector<std::u16string> feminine{u"dade", u"ção", u"ssão", u"agem", u"tude"};
  const auto& tokens = text.tokens;
  // Each step reads the token before and the token after, so the first and last tokens cannot be
  // the "a". Writing the bound as i + 1 keeps it correct for an empty text, where size() - 1 would
  // wrap around.
  for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
    const GrammarToken& a = tokens[i];
    const GrammarToken& noun = tokens[i + 1];
    // The word before decides whether "a" is a preposition here; without this test the plain
    // article in "a cidade" would be changed too.
    if (!a.isWord() || a.lower != u"a" || !tokens[i - 1].isWord() || !governing.contains(tokens[i - 1].lower)) continue;
    // A noun typed with any capital is skipped, since it may be a name, and a name does not always
    // take the article that the accent stands for. A noun on the next line is not read as
    // belonging to this "a".
    if (!noun.isWord() || noun.lineBreakBefore || text.typed(noun) != noun.lower) continue;
    // The exceptions come first because they do have a listed ending: "rente a coração" would
    // otherwise get "à" before a masculine noun.
    if (genders().exceptions.contains(noun.lower) ||
        !std::ranges::any_of(feminine, [&](const std::u16string& ending) { return noun.lower.ends_with(ending); }))
      continue;
    // An ending proves little for a word the dictionary does not know, so those are left alone.
    // The lookup comes last and runs only for words that passed the tests above.
    if (!isKnownAsWritten(noun.lower, CorrectionLanguage::portuguese)) continue;
    // Only the "a" is replaced. In "devido a inflação", "devido" governs and "inflação" ends in
    // "ção", so a known noun gives "devido à inflação". The typed "a" is passed along so that its
    // capital can carry over.
    fixes.push_back({a.start, a.end, text.inTextStyle(u"à", text.typed(a)), accent});
  }
}

// Determiners that call for a plural noun, as in "muitos carros". "os", "as" and "nos" are not
// listed: they are also object pronouns, and in "não os vi" the next word is a verb.
const GrammarWords& pluralDeterminers() {
  static const GrammarWords words{u"dos", u"das", u"nas", u"pelos", u"pelas", u"aos", u"meus", u"minhas", u"teus", u"tuas", u"seus", u"suas", u"nossos", u"nossas", u"vários", u"várias", u"alguns", u"algumas", u"muitos", u"muitas", u"poucos", u"poucas", u"ambos", u"ambas", u"estes", u"esses", u"aqueles", u"aquelas"};
  return words;
}

}  // namespace

// The fixes do not come in text order: those from phrases are grouped by rule, and later passes
// follow them. Callers that need them by position have to sort them.
void portugueseGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  pluralAfterDeterminers(text, pluralDeterminers(), fixes);
  articleGender(text, genders(), fixes);
  // This pass can repeat a fix of the phrase table: "vou a faculdade" matches a rule there and
  // also passes the tests here, which gives the same "à" twice.
  craseBeforeFeminine(text, fixes);
  doubledWords(text, doubled(), fixes);
  pluralAgreement(text, plurals(), fixes);
}

}  // namespace quellmar
