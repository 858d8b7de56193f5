/*
 * Finds slips in Spanish text by handing word tables to shared checks, which report into the
 * caller's vector of fixes. spanishGrammar is the way in and runs the checks one after another on
 * the same unchanged text, so none of them sees a correction another has proposed; grammarFixes
 * settles the overlaps afterwards. Each table is a function-local static, built on first use and
 * shared by later calls, so the returned references stay valid between texts. The language
 * knowledge sits in the tables, and a word added or removed there changes what gets corrected.
 */
#include <algorithm>
#include <map>

#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

// The tag follows the kind of change and not the look of the row: "¿ [que]" is grammar while "¿
// [como]" is typos, though both only gain an accent. grammarRuleKinds returns a fix's kinds for a
// matching edit, so a wrong tag leaves the corrected text as it is but classes the edit
// differently.
const RuleSet grammar{R::grammar};
const RuleSet accent{R::typos};

// A row holds the tag, the context and the new wording; brackets mark the word to replace and bars
// part the alternatives. The context carries the decision, because words such as "se", "esta" and
// "tu" are also correct without an accent. "no se nada" becomes "no sé nada" since "nada" is
// listed after "se", while "no se puede" fits no row and stays as typed.
const PhraseTable& phrases() {
  // Spaces in a row part tokens, not text: grammarTokens cuts "¿" off the word behind it, so "¿
  // [que]" fits "¿que". The new wording may be longer than one word, as when "haber" before "si"
  // becomes "a ver". Before widening a list, check that the unaccented word cannot be right in
  // that place: "esta casa" is left alone because "casa" is not listed after "esta".
  static const PhraseTable table{
      {
          // está, estás before what only a verb takes
          {grammar, u"[esta] bien|mal|listo|lista|claro|cerrado|cerrada|abierto|abierta|aquí|ahí|allí|ocupado|ocupada|enfermo|enferma|cansado|cansada|contento|contenta|seguro|segura|lloviendo|nevando|-ando|-iendo|-yendo", u"está"},
          {grammar, u"[estas] bien|mal|listo|lista|aquí|ahí|seguro|segura|cansado|cansada|ocupado|ocupada|-ando|-iendo|-yendo", u"estás"},
          {grammar, u"como|cómo [estas] ?", u"estás"},
          {grammar, u"como|cómo [esta] ?", u"está"},
          // más
          {accent, u"lo|mucho|mucha|muchos|muchas|poco|algo|nada|cada|vez|es|sí|no|aún|todavía|cada|uno|una|los|las|el|la [mas] !que", u"más"},
          {accent, u"[mas] tarde|temprano|grande|pequeño|pequeña|importante|bien|rápido|fácil|difícil|barato|caro|cerca|lejos|bonito|bonita|alto|alta|tiempo|dinero|veces|gente|adelante|allá|arriba|abajo|o|de", u"más"},
          // sí
          {accent, u"que|creo|dijo|claro|eso|pues [si] $", u"sí"},
          {accent, u"^ [si] ,", u"sí"},
          // tú, él before a verb
          {accent, u"[tu] eres|estás|tienes|puedes|sabes|quieres|vas|haces|dices|crees|piensas|vienes|has|serás|fuiste|también|mismo|misma|sola|solo", u"tú"},
          {accent, u"[el] es|está|dijo|tiene|fue|era|puede|quiere|sabe|vino|hizo|va|dice|estaba|tenía", u"él"},
          // question words after ¿
          {grammar, u"¿ [que]", u"qué"},
          {accent, u"¿ [como]", u"cómo"},
          {accent, u"¿ [donde]", u"dónde"},
          {grammar, u"¿ [adonde]", u"adónde"},
          {accent, u"¿ [cuando]", u"cuándo"},
          {grammar, u"¿ [quien]", u"quién"},
          {accent, u"¿ [quienes]", u"quiénes"},
          {grammar, u"¿ [cual]", u"cuál"},
          {accent, u"¿ [cuales]", u"cuáles"},
          {accent, u"¿ [cuanto]", u"cuánto"},
          {accent, u"¿ [cuanta]", u"cuánta"},
          {accent, u"¿ [cuantos]", u"cuántos"},
          {accent, u"¿ [cuantas]", u"cuántas"},
          {grammar, u"¿ por [que]", u"qué"},
          {grammar, u"¿ [porque]", u"por qué"},
          // a ver, hecho, ha, a
          {grammar, u"[haber] si|cómo|cuándo|dónde|quién", u"a ver"},
          {grammar, u"vamos [haber]", u"a ver"},
          {grammar, u"he|has|ha|hemos|habéis|han|había|habías|habíamos|habían|haber|hubiera|habría [echo]", u"hecho"},
          {grammar, u"voy|vas|va|vamos|van|vais|iba|ibas|íbamos|iban [ha] *", u"a"},
          {grammar, u"[a] sido|hecho|tenido|dicho|ido|venido|podido|querido|llegado|comido|llamado|terminado|empezado|comprado|escrito|leído|encontrado|perdido|ganado|visto|vuelto|salido|dado", u"ha"},
          // mí, él after a preposition, where no noun follows
          {accent, u"para|a|de|por|sin|contra|hacia|ante|según|sobre [mi] $", u"mí"},
          {accent, u"para [mi] es|no|que|lo|la|también|mismo|misma|era|fue|sería", u"mí"},
          {accent, u"para|con|de|por|sin|contra|hacia|según|entre [el] $", u"él"},
          {accent, u"y|que|pero|porque|cuando|si|aunque [el] es|está|dijo|tiene|fue|era|puede|quiere|sabe|vino|hizo|va|dice|estaba|tenía|no|también", u"él"},
          // sé: the verb of knowing
          {accent, u"no|yo|ya|lo [se] si|nada|cómo|dónde|cuándo|quién|qué|cuál|cuánto", u"sé"},
          {accent, u"no|yo|ya|lo [se] $", u"sé"},
          {accent, u"yo [se] que|hacer|cocinar|nadar|bailar|conducir|hablar", u"sé"},
          // aún for todavía (but "aun así")
          {accent, u"[aun] no|hay|queda|quedan|falta|faltan|está|están|tengo|tiene|tenemos|sigue|sigo|sigues|estoy|puedo|recuerdo|espero", u"aún"},
          // té, the drink
          {accent, u"un|el|del|mi|tu|su|de [te] $", u"té"},
          {accent, u"un|el|del|mi|tu|su|de [te] verde|negro|helado|caliente|frío|rojo|chai|con|y", u"té"},
          // tú, estás after "tú"
          {accent, u"y|que|pero|si|como|porque|cuando|aunque|sí [tu] no|sí|ya|también|nunca|siempre|sabes|tienes|eres|estás|puedes|quieres|vas|dices|crees|piensas", u"tú"},
          {grammar, u"tú [estas]", u"estás"},
          // qué, dónde, cuándo in a question put indirectly
          {grammar, u"sé|sabe|sabes|sabemos|saben|saber|pregunto|idea [que] hacer|decir|pensar|comer|contestar|responder|elegir|hacer", u"qué"},
          {accent, u"sé|sabe|sabes|sabemos|saben|saber|pregunto|dime [donde] está|están|estás|vive|vives|queda|quedan|ir|vas|va|estoy|fue", u"dónde"},
          {accent, u"sé|sabe|sabes|sabemos|saben|saber|pregunto|dime [cuando] llega|llegas|viene|vienes|vienen|empieza|termina|es|será|sale|sales", u"cuándo"},
          // vaya, haya, tuvo: the verbs, not the fence, the finding or the tube
          {grammar, u"que|se|me|te|le|nos|no|ojalá|cuando|donde|como [valla] !de|del", u"vaya"},
          {grammar, u"ojalá|aunque|quizás|quizá|cuando [halla]", u"haya"},
          {grammar, u"espero|dudo que [halla]", u"haya"},
          {grammar, u"~el|un|del|al|este|ese|mi|tu|su|cada|ese [tubo] que", u"tuvo"},
          // está before what no noun follows
          {grammar, u"[esta] muy|el|un", u"está"},
          {grammar, u"[estas] muy|el|un", u"estás"},
          {grammar, u"dónde|donde [esta] ?", u"está"},
          // tú where no noun follows
          {accent, u"y|o|ni|que|como|pero|sino|excepto|salvo|incluso|menos|hasta|luego [tu] $ !«|»|\"|“|”|'|‘|’|(|)", u"tú"},
          // por qué before the question's end, sí of the self
          {grammar, u"~el|un|su|del [porque] ?", u"por qué"},
          {accent, u"para|en|de|por|a|entre|sobre [si] mismo|misma|mismos|mismas", u"sí"},
          // más before what compares
          {accent, u"[mas] que nunca|nadie|nada|antes|siempre", u"más"},
          // hecho, the fact and the done
          {grammar, u"el|un|del|al|este|ese|de [echo]", u"hecho"},
          {grammar, u"dicho y [echo]", u"hecho"},
          // he and ha before a participle
          {grammar, u"yo|lo|la|los|las|le|les|me|te|se|ya|nunca|siempre|también [e] !ido|imitado|ideado|iluminado|ignorado|importado|impulsado|incluido -ado|-ido", u"he"},
          {grammar, u"lo|la|le|les|me|te|se|nos [a] -ado|-ido", u"ha"},
          // a before an infinitive
          {grammar, u"voy|vas|va|vamos|van|iba|empezó|empieza|empezar|comenzó|comienza|volvió|vuelve|vuelvo|aprendí|aprende|ayuda|ayudó|llegó|llega|vino|viene|vengo [ha] !lugar|mujer|hogar|mar|poder|placer|deber -ar|-er|-ir", u"a"},
          // ahí before what is there
          {grammar, u"^ [hay] está|están|estaba|estaban|viene|vienen|va|van|tienes", u"ahí"},
          {grammar, u"por [hay] $", u"ahí"},
      },
  };
  return table;
}

// Separates repeats that are slips from those that can be meant. Short function words are named
// one by one, as in "de de", while longer words go by length, from 4 letters. mayStandTwice holds
// the exceptions, words people do repeat for emphasis, such as "gracias gracias". Its entries all
// have at least 4 letters and none is also in neverTwice; a word in both lists would contradict
// itself.
const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"el", u"los", u"las", u"un", u"una", u"unos", u"unas", u"de", u"del", u"en", u"y", u"con", u"por",
                     u"para", u"que", u"es", u"son", u"está", u"no", u"se", u"lo", u"al", u"mi", u"tu", u"su", u"sus",
                     u"mis", u"pero", u"muy", u"más", u"como", u"yo", u"me", u"te", u"le", u"nos", u"sin", u"sobre",
                     u"entre"},
      .longFrom = 4,
      .mayStandTwice = {u"mucho", u"poco", u"gracias", u"vamos", u"bien", u"casi", u"nada", u"bajo",
                        u"corre", u"ahora", u"hola", u"chao", u"adiós", u"paso", u"cada"},
  };
  return words;
}

// Turns a singular verb after "ellos" or "ellas" into the plural, as "ellos come" into "ellos
// comen". After a preposition the pronoun is no subject, and in "para ellos es" the singular is
// right, which is why notAfter exists. notVerbs guards the endings, which fit far more than verbs:
// without it "nunca" would become "nuncan" and "esta" would become "estan", although phrases() may
// want "está" there.
const PluralAgreement& plurals() {
  // The irregular pairs cover forms the endings cannot produce: "fue" would become "fuen", and
  // "está" ends in an accented letter that neither ending matches. "hay" is paired with itself
  // because it has no plural; a fix built from it equals the typed text, and grammarFixes drops
  // it.
  static const PluralAgreement rule{
      .pronouns = {u"ellos", u"ellas"},
      .notAfter = {u"de", u"con", u"para", u"a", u"entre", u"por", u"sin", u"según", u"sobre", u"hacia", u"contra",
                   u"ante", u"tras", u"que", u"como"},
      .notVerbs = {u"la", u"le", u"lo", u"se", u"me", u"te", u"nos", u"que", u"de", u"ya", u"nunca", u"siempre",
                   u"también", u"tampoco", u"no", u"si", u"sí", u"solo", u"mismos", u"mismas", u"dos", u"tres",
                   u"todos", u"todas", u"cuando", u"donde", u"como", u"y", u"e", u"o", u"u", u"pero", u"más",
                   u"menos", u"muy", u"aquí", u"ahí", u"allí", u"esta", u"este", u"ese", u"esa", u"una", u"ella",
                   u"solos", u"solas", u"juntos", u"juntas", u"mucho", u"poco", u"bien", u"mal", u"antes", u"después"},
      .irregular = {{u"es", u"son"}, {u"ha", u"han"}, {u"está", u"están"}, {u"va", u"van"}, {u"era", u"eran"},
                    {u"fue", u"fueron"}, {u"hay", u"hay"}, {u"estaba", u"estaban"}, {u"tiene", u"tienen"}},
      .endings = {{u"a", u"an"}, {u"e", u"en"}},
  };
  return rule;
}


// Judges a noun's gender by its ending and swaps the determiner, never the noun: "el ciudad" fits
// "dad" and becomes "la ciudad", and "una viaje" fits "aje" and becomes "un viaje". Plural endings
// need their own entries, since "canciones" does not end in "ción". "alumbre" is an exception
// because it is masculine yet ends in "umbre".
const ArticleGender& genders() {
  // The two maps mirror each other except for "del" and "al", which become two words, "de la" and
  // "a la", and so have no single word to map back from. A determiner added to one map usually
  // needs its partner in the other.
  static const ArticleGender rule{
      .feminineEndings = {u"ción", u"ciones", u"sión", u"siones", u"dad", u"dades", u"tad", u"tades", u"tud",
                          u"tudes", u"umbre", u"umbres", u"eza", u"ezas"},
      .masculineEndings = {u"miento", u"mientos", u"ismo", u"ismos", u"aje", u"ajes"},
      .exceptions = {u"alumbre"},
      .feminineOf = {{u"el", u"la"}, {u"un", u"una"}, {u"del", u"de la"}, {u"al", u"a la"}, {u"este", u"esta"},
                     {u"ese", u"esa"}, {u"aquel", u"aquella"}, {u"nuestro", u"nuestra"}, {u"vuestro", u"vuestra"},
                     {u"los", u"las"}, {u"unos", u"unas"}, {u"estos", u"estas"}, {u"esos", u"esas"},
                     {u"aquellos", u"aquellas"}, {u"nuestros", u"nuestras"}, {u"vuestros", u"vuestras"}},
      .masculineOf = {{u"la", u"el"}, {u"una", u"un"}, {u"esta", u"este"}, {u"esa", u"ese"}, {u"aquella", u"aquel"},
                      {u"nuestra", u"nuestro"}, {u"vuestra", u"vuestro"}, {u"las", u"los"}, {u"unas", u"unos"},
                      {u"estas", u"estos"}, {u"esas", u"esos"}, {u"aquellas", u"aquellos"},
                      {u"nuestras", u"nuestros"}, {u"vuestras", u"vuestros"}},
  };
  return rule;
}

// Not every plural determiner belongs here. "los" and "las" are absent; they are also object
// pronouns, and in "los come" the next word is a verb that must stay singular. "estas" is absent
// too, and phrases() treats it as a possible "estás".
const GrammarWords& pluralDeterminers() {
  static const GrammarWords words{u"mis", u"tus", u"sus", u"unos", u"unas", u"estos", u"esos", u"aquellos", u"aquellas", u"nuestros", u"nuestras", u"vuestros", u"vuestras", u"varios", u"varias", u"algunos", u"algunas", u"muchos", u"muchas", u"pocos", u"pocas", u"ambos", u"ambas"};
  return words;
}

}  // namespace

// The order matters where two checks touch the same word: grammarFixes keeps the fix found first
// when both start at the same place, so a phrase row, which knows its context, beats the more
// general checks. With different starts the earlier position wins, whichever check it came from.
void spanishGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  pluralAfterDeterminers(text, pluralDeterminers(), fixes);
  articleGender(text, genders(), fixes);
  doubledWords(text, doubled(), fixes);
  pluralAgreement(text, plurals(), fixes);
}

}  // namespace quellmar
