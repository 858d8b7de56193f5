/*
 * Proposes corrections to Italian text without changing it: each fix names a span of the typed
 * text, its replacement and the rules it falls under. Fixed word patterns come from a phrase
 * table, while the functions after it work out articles, elisions and accents from neighbouring
 * tokens. Those functions compare words in lower case, but build the replacement from the typed
 * form or style it after that, so capitals survive. They also ask the Italian spelling check about
 * the word they build or rely on, and propose nothing when it is unknown. The word lists are
 * function-local statics, built on first use and then shared by later calls.
 */
#include <algorithm>

#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"
#include "pipeline/SpellCheck.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

const RuleSet grammar{R::grammar};
// Carries both rules because such a fix changes the space and the apostrophe together: "l idea"
// loses a space and gains an apostrophe, "un'ottimo" the reverse.
const RuleSet elidedWithSpace{R::spacing, R::apostrophes};

// The lists after the rules are the ones a rule names with "@". "participio" also holds adverbs
// such as "mai" and "già", so that "non a mai" is covered although the participle comes later.
// "predicatoSenzaArticolo" leaves out "un", "il", "la" and the like because its rule also follows
// "lui" and "lei", where "e" before an article is often a plain "and" ("lui e la sorella"). Keep
// that difference from "predicato", which is used after "non" alone.
const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // un po'
          {{R::apostrophes}, u"un [po] !'", u"po'"},
          // un'altra: the feminine article elided, the masculine never
          {{R::spacing, R::apostrophes}, u"[un altra|amica|idea|ora|isola|opera|email|estate|esperienza|occasione|azienda|offerta|immagine|attività|università|auto|ottima|ultima|unica|altra|agenzia|analisi|app|aula|arancia|automobile|avventura|emergenza|epoca|era|impresa|informazione|intervista|ipotesi|occhiata|onda|operazione|opinione|ombra]", u"un'$2"},
          // ha, ho, hanno after their subject and before a participle
          {grammar, u"non|mi|ti|ci|gli|lo|la|lui|lei|chi|ne|le [a] @participio", u"ha"},
          {grammar, u"non|io|mi|ne|l' [o] @participio", u"ho"},
          {grammar, u"non|loro|mi|ti|ci|vi|gli|ne [anno] @participio", u"hanno"},
          // è after "non"
          {{R::typos}, u"non [e] @predicato", u"è"},
          {{R::typos}, u"ciò|tutto|questo|questa|quello|quella|dove|cosa|chi|qual|quale|che|come|quanto|lui|lei|mi|ti|gli|ci|non [e] @predicatoSenzaArticolo", u"è"},
          {{R::typos}, u"ciò|tutto|questo|questa|quello|quella|dove|cosa|chi|qual|quale [e] un|una|il|la|lo|l'|mio|mia|tuo|tua|suo|sua", u"è"},
          {{R::typos}, u"^ [e] vero|possibile|impossibile|giusto|importante|necessario|difficile|facile|bello|bellissimo|stato|stata", u"è"},
          {grammar, u"che|chi [a] @participio", u"ha"},
          // sì, là, lì
          {{R::typos}, u"^ [si] ,", u"sì"},
          {{R::typos}, u"ma|però|oh|eh|di|forse|certo|credo|penso [si] $", u"sì"},
          {{R::typos}, u"di|per|da|fino|laggiù|qua|è|sono|sta|metti [la] $", u"là"},
          {{R::typos}, u"[la] sopra|sotto|dentro|fuori|giù|davanti|dietro", u"là"},
          {{R::typos}, u"di|da|fino|è|sono|sta|metti|qui [li] $", u"lì"},
          {{R::typos}, u"[li] sopra|sotto|dentro|fuori|vicino|davanti|dietro", u"lì"},
          // c'è, c'era before what there is
          {{R::apostrophes, R::typos}, u"[ce] un|una|uno|qualcosa|qualcuno|nessuno|nessuna|niente|nulla|sempre|ancora|tempo|bisogno|posto", u"c'è"},
          {{R::apostrophes}, u"[cera] un|una|uno|qualcosa|qualcuno|nessuno|nessuna|niente|nulla|sempre|ancora|tempo|bisogno|posto", u"c'era"},
          // a before an infinitive
          {grammar, u"vado|vai|va|andiamo|andate|vanno|andare|andato|andata|comincia|cominciato|inizia|iniziato|continua|continuato|riesco|riesci|riesce|riuscito|riuscita|impara|imparato|aiuta|aiutato|torna|tornato|vengo|vieni|viene|venuto|pronto|pronta|costretto|costretta [ha] -are|-ere|-ire", u"a"},
          // è stata, è stato
          {{R::typos}, u"[e] stata", u"è"},
          {{R::typos}, u"[e] stato -ato|-ito|-uto", u"è"},
          {{R::typos}, u"[e] stato molto|così|bello|bellissimo|bravo|facile|difficile|importante|divertente|un|una", u"è"},
          // ho, ha, hanno before a participle
          {grammar, u"non|mi|ne [o] !lato|mercato|contatto|proposito|stato|modo|partito|invito|reato|senato|mandato|fritto|gelato -ato|-ito|-uto", u"ho"},
          {grammar, u"non|mi|ti|ci|gli|ne [a] !lato|mercato|contatto|proposito|stato|modo|partito|invito|reato|senato|mandato|fritto|gelato -ato|-ito|-uto", u"ha"},
          {grammar, u"non|mi|ti|ci|vi|gli|ne [anno] -ato|-ito|-uto", u"hanno"},
          // hai before what one has
          {grammar, u"tu|non|mi|ti|ci|gli|ne|che [ai] @avuto", u"hai"},
          {grammar, u"tu|non|mi|ti|ci|gli|ne|che [ai] !lato|mercato|contatto|proposito|stato|modo|partito|invito|reato|senato|mandato|fritto|gelato -ato|-ito|-uto", u"hai"},
          // sì before a word of assent; è, not é
          {{R::typos}, u"^ [si] grazie|certo|certamente|esatto|esattamente", u"sì"},
          {{R::typos}, u"[é]", u"è"},
          // the subjunctive after a conditional se
          {grammar, u"^ se [avrei]", u"avessi"},
          {grammar, u"^ se [avresti]", u"avessi"},
          {grammar, u"^ se [avrebbe]", u"avesse"},
          {grammar, u"^ se [sarei]", u"fossi"},
          {grammar, u"^ se [saresti]", u"fossi"},
          {grammar, u"^ se [sarebbe]", u"fosse"},
          {grammar, u"^ se [potrei]", u"potessi"},
          {grammar, u"^ se [vorrei]", u"volessi"},
          {grammar, u"^ se [dovrei]", u"dovessi"},
          // tè, the drink; a monosyllable that takes no accent
          {{R::typos}, u"un|il|del|al|col [te] $", u"tè"},
          {{R::typos}, u"un|il|del|al|col [te] caldo|freddo|verde|nero|con|al|e", u"tè"},
          {{R::typos}, u"[fà]", u"fa"},
          {{R::typos}, u"[stà]", u"sta"},
          {{R::typos}, u"[và]", u"va"},
          {{R::typos}, u"[sò]", u"so"},
          {{R::typos}, u"[quì]", u"qui"},
          // ho, ha, hanno before what one has
          {grammar, u"io|non [o] @avuto", u"ho"},
          {grammar, u"lui|lei|non|chi [a] @avuto", u"ha"},
          {grammar, u"loro|non [anno] @avuto", u"hanno"},
          // the acute accent of -ché and né
          {{R::typos}, u"[perchè]", u"perché"},
          {{R::typos}, u"[poichè]", u"poiché"},
          {{R::typos}, u"[benchè]", u"benché"},
          {{R::typos}, u"[affinchè]", u"affinché"},
          {{R::typos}, u"[finchè]", u"finché"},
          {{R::typos}, u"[anzichè]", u"anziché"},
          {{R::typos}, u"[nè]", u"né"},
          // dà, the verb
          {{R::typos}, u"mi|ti|ci|vi|gli|le|non|si [da] fastidio|retta|ragione|torto|noia|tempo|sui|una|un'occhiata", u"dà"},
      },
      {
          {u"participio",
           {u"fatto", u"detto", u"visto", u"avuto", u"preso", u"dato", u"scritto", u"messo", u"chiesto", u"capito",
            u"sentito", u"trovato", u"perso", u"vinto", u"mangiato", u"bevuto", u"chiamato", u"voluto", u"potuto",
            u"dovuto", u"deciso", u"letto", u"aperto", u"chiuso", u"lasciato", u"portato", u"pensato", u"parlato",
            u"lavorato", u"finito", u"cominciato", u"iniziato", u"ricevuto", u"comprato", u"pagato", u"sempre",
            u"mai", u"già", u"ancora", u"risposto", u"spiegato", u"mandato", u"inviato", u"letto", u"conosciuto",
            u"incontrato", u"perso", u"usato", u"provato", u"cercato"}},
          {u"avuto",
           {u"bisogno", u"fame", u"sete", u"freddo", u"caldo", u"paura", u"sonno", u"ragione", u"torto", u"voglia",
            u"fretta"}},
          {u"predicatoSenzaArticolo",
           {u"vero", u"possibile", u"giusto", u"facile", u"difficile", u"colpa", u"stato", u"stata", u"così",
            u"male", u"bene", u"tanto", u"molto", u"troppo", u"più", u"ancora", u"qui", u"lì", u"là", u"sicuro",
            u"sicura", u"chiaro", u"importante", u"necessario", u"mai", u"proprio", u"sempre", u"già", u"bello",
            u"bella", u"pronto", u"pronta", u"meglio", u"peggio", u"tardi", u"presto", u"successo", u"arrivato",
            u"arrivata", u"andato", u"andata", u"partito", u"partita", u"uscito", u"uscita", u"venuto", u"venuta",
            u"rimasto", u"rimasta", u"tornato", u"tornata", u"nato", u"nata", u"morto", u"morta", u"caduto",
            u"caduta", u"normale", u"strano", u"strana", u"fantastico", u"fantastica", u"giusta", u"ora",
            u"davvero", u"veramente"}},
          {u"predicato",
           {u"vero", u"possibile", u"giusto", u"facile", u"difficile", u"colpa", u"stato", u"detto", u"così", u"male",
            u"bene", u"niente", u"nulla", u"tanto", u"molto", u"troppo", u"più", u"ancora", u"qui", u"lì", u"là",
            u"sicuro", u"sicura", u"chiaro", u"importante", u"necessario", u"un", u"una", u"il", u"la", u"lo",
            u"questo", u"questa", u"quello", u"quella", u"mai", u"mica", u"proprio", u"detto"}},
      }};
  return table;
}

// The two word lists share no entry. "mayStandTwice" holds words that Italian repeats for emphasis
// or in set phrases ("piano piano", "pian piano"). "dai" belongs there and not beside "dal" and
// "dalla", since "dai dai" also urges someone on.
const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"il", u"lo", u"gli", u"i", u"un", u"uno", u"una", u"di", u"del", u"della", u"dei", u"delle",
                     u"in", u"nel", u"nella", u"con", u"per", u"su", u"tra", u"fra", u"da", u"dal", u"dalla", u"al",
                     u"alla", u"che", u"non", u"è", u"sono", u"ma", u"anche", u"mi", u"ti", u"si", u"ci", u"io", u"tu",
                     u"lui", u"lei", u"noi", u"voi", u"loro", u"ho", u"ha", u"hanno", u"molto", u"più"},
      .longFrom = 4,
      .mayStandTwice = {u"tanto", u"piano", u"pian", u"poco", u"pochi", u"sempre", u"grazie", u"come",
                        u"presto", u"bene", u"ciao", u"pronto", u"ancora", u"dai", u"passo", u"corri", u"così"},
  };
  return words;
}

// Expects lower case, as the first character is compared with lower-case vowels only. Folding the
// diacritics first makes "è" count as "e", so "è" and "età" both begin with a vowel, while "hotel"
// does not because of its h. The size test turns away a first character that takes more than one
// UTF-16 unit.
bool beginsWithVowel(std::u16string_view lower) {
  if (lower.empty()) return false;
  const std::u16string first = text::folded(text::characters(lower).front(), text::Folding::diacritics);
  return first.size() == 1 && std::u16string_view(u"aeiou").find(first.front()) != std::u16string_view::npos;
}

// "l idea", "dell anno": an elided article or preposition typed with a space
// for its apostrophe.
void elisionsWithSpace(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // Written as they look once the apostrophe is lost. "un" is not among them because it is also a
  // full word: "un amico" is right as typed. The phrase table and articleForms deal with "un"
  // before feminine words.
  static const GrammarWords elided{u"l", u"dell", u"all", u"nell", u"dall", u"sull", u"quell", u"bell",
                                   u"coll", u"sant", u"quest", u"tutt"};
  const auto& tokens = text.tokens;
  // Comparing i + 1 with the size, instead of i with size - 1, keeps the unsigned arithmetic from
  // wrapping around when there are no tokens.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& first = tokens[i];
    const GrammarToken& next = tokens[i + 1];
    // A line break between the two words means they were not typed as one phrase, so they are not
    // joined across it.
    if (!first.isWord() || !next.isWord() || next.lineBreakBefore || !elided.contains(first.lower)) continue;
    if (!beginsWithVowel(next.lower) || (i > 0 && tokens[i - 1].kind == GrammarToken::Kind::other)) continue;
    const std::u16string_view typedFirst = text.typed(first);
    // A capital in the middle of a sentence suggests a name, an initial or a size ("la taglia L
    // è"), not an article. At the start of a sentence the capital is expected, so "L idea" still
    // goes on.
    if (text::isUppercaseCharacter(text::characters(typedFirst).front()) && !text.startsSentence(i)) continue;
    const std::u16string joined = std::u16string(typedFirst) + u"'" + std::u16string(text.typed(next));
    // The joined form has to be known as a whole: "dell" and "anno" are tried as "dell'anno".
    if (!isKnownAsWritten(joined, CorrectionLanguage::italian)) continue;
    // The span runs from the first word to the end of the second, so the space between them is
    // replaced too.
    fixes.push_back({first.start, next.end, text.inTextStyle(joined, typedFirst), elidedWithSpace});
  }
}

// "e'", "perche'", "pero'": the apostrophe typed for an accent on the last
// vowel, where the accented word is one.
void apostropheForAccent(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // The accents are tried from left to right and the first that gives a known word wins. Only "e"
  // has two: "e'" becomes "è" at the first try, while "perche'" gets to "perché" only once
  // "perchè" has been turned down.
  static const std::map<char16_t, std::u16string_view> accented{
      {u'a', u"à"}, {u'e', u"èé"}, {u'i', u"ì"}, {u'o', u"ò"}, {u'u', u"ù"}};
  // Imperatives and words written with the apostrophe themselves.
  static const GrammarWords keep{u"di", u"da", u"po", u"fa", u"sta", u"va", u"mo", u"be", u"to", u"de", u"ne"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& word = tokens[i];
    const GrammarToken& mark = tokens[i + 1];
    // The mark must touch the word, with no space before it, and may be the straight or the curly
    // apostrophe.
    if (!word.isWord() || mark.spaceBefore || (text.typed(mark) != u"'" && text.typed(mark) != u"\u2019")) continue;
    // A word right after the mark means that the apostrophe joins two words, as in an elision, and
    // does not stand for an accent.
    if (i + 2 < tokens.size() && !tokens[i + 2].spaceBefore && tokens[i + 2].isWord()) continue;
    // The test for an empty word protects the call to back() that follows.
    if (keep.contains(word.lower) || word.lower.empty()) continue;
    const auto vowel = accented.find(word.lower.back());
    if (vowel == accented.end()) continue;
    const std::u16string_view typed = text.typed(word);
    for (char16_t accent : vowel->second) {
      // Takes the last UTF-16 unit off the typed word and puts the accented vowel in its place.
      // This relies on the typed word ending in the same single-unit vowel as its lower-case form.
      std::u16string candidate = std::u16string(typed.substr(0, typed.size() - 1)) + accent;
      // The accents in the map are lower case, so "PERCHE'" would come out with a small accented
      // letter at its end. Looking at the last letter alone also covers the one-letter "E'", which
      // becomes "È".
      if (text::isUppercaseCharacter(typed.substr(typed.size() - 1))) candidate = text::uppercased(candidate);
      if (!isKnownAsWritten(candidate, CorrectionLanguage::italian)) continue;
      // Ending the span at the mark removes the apostrophe along with the bare vowel.
      fixes.push_back({word.start, mark.end, std::move(candidate), {R::apostrophes, R::typos}});
      // Without this, a word known with both accents would get two fixes for the same span.
      break;
    }
  }
}

// The endings turn "loro parla" into "loro parlano" and "loro vede" into "loro vedono". Verbs they
// would spoil have their own pair: "va" would become "vano" instead of "vanno". After the words in
// "notAfter", "loro" is an object or a possessive ("di loro", "la loro casa"), not a subject.
// "notVerbs" is needed because words such as "sempre" and "insieme" end like a singular verb and
// would otherwise take "-ono".
const PluralAgreement& plurals() {
  static const PluralAgreement rule{
      .pronouns = {u"loro"},
      .notAfter = {u"di", u"a", u"da", u"con", u"per", u"tra", u"fra", u"su", u"il", u"la", u"i", u"le", u"del",
                   u"della", u"dei", u"delle", u"al", u"alla", u"ai", u"alle", u"dal", u"dalla", u"nel", u"nella"},
      .notVerbs = {u"che", u"non", u"e", u"ma", u"o", u"anche", u"stessi", u"stesse", u"due", u"tre", u"tutti",
                   u"tutte", u"insieme", u"sempre", u"mai", u"già", u"ancora", u"qui", u"lì", u"là", u"però",
                   u"quindi", u"invece", u"solo", u"soli", u"sole", u"si", u"ci", u"mi", u"ti", u"vi", u"lo",
                   u"la", u"li", u"le", u"ne", u"gli"},
      .irregular = {{u"è", u"sono"}, {u"ha", u"hanno"}, {u"va", u"vanno"}, {u"fa", u"fanno"}, {u"sa", u"sanno"},
                    {u"può", u"possono"}, {u"vuole", u"vogliono"}, {u"deve", u"devono"}, {u"era", u"erano"}},
      .endings = {{u"a", u"ano"}, {u"e", u"ono"}},
      .atClauseStart = true,
      .clauseWords = {u"e", u"ma", u"perché", u"che", u"se", u"quando", u"anche", u"poi", u"così", u"mentre"},
  };
  return rule;
}

// Before a vowel, s and a consonant, z, gn or ps the masculine articles take
// other forms ("l'", "lo", "gli"); before a vowel the feminine ones too.
const ArticleGender& genders() {
  // The onsets set apart are those where a plain swap gives a wrong article: "il azione" needs
  // "l'azione", not "la azione", and "una spostamento" needs "uno", not "un". "tutù" is an
  // exception because it is masculine in spite of its ending. endsWithFeminine reads
  // "feminineEndings" as well, so a change to that list also changes which nouns articleForms
  // treats as feminine.
  static const ArticleGender rule{
      .feminineEndings = {u"zione", u"zioni", u"sione", u"sioni", u"tà", u"tù", u"ezza", u"ezze"},
      .masculineEndings = {u"mento", u"menti", u"ismo", u"ismi", u"aggio", u"aggi"},
      .exceptions = {u"tutù"},
      .feminineOf = {{u"il", u"la"}, {u"un", u"una"}, {u"del", u"della"}, {u"al", u"alla"}, {u"nel", u"nella"},
                     {u"dal", u"dalla"}, {u"sul", u"sulla"}, {u"questo", u"questa"}, {u"quel", u"quella"},
                     {u"mio", u"mia"}, {u"tuo", u"tua"}, {u"suo", u"sua"}, {u"nostro", u"nostra"}, {u"i", u"le"},
                     {u"dei", u"delle"}, {u"ai", u"alle"}, {u"nei", u"nelle"}, {u"dai", u"dalle"},
                     {u"sui", u"sulle"}, {u"questi", u"queste"}, {u"quei", u"quelle"}, {u"miei", u"mie"},
                     {u"tuoi", u"tue"}, {u"suoi", u"sue"}, {u"nostri", u"nostre"}},
      // "la" and "le" are pronouns before a verb too ("la commento").
      .masculineOf = {{u"una", u"un"}, {u"della", u"del"}, {u"alla", u"al"}, {u"nella", u"nel"},
                      {u"dalla", u"dal"}, {u"sulla", u"sul"}, {u"questa", u"questo"}, {u"quella", u"quel"},
                      {u"mia", u"mio"}, {u"tua", u"tuo"}, {u"sua", u"suo"}, {u"nostra", u"nostro"},
                      {u"delle", u"dei"}, {u"alle", u"ai"}, {u"nelle", u"nei"}, {u"dalle", u"dai"},
                      {u"sulle", u"sui"}, {u"queste", u"questi"}, {u"quelle", u"quei"}},
      .feminineOnsetsApart = {u"a", u"e", u"i", u"o", u"u", u"h", u"à", u"è", u"é", u"ì", u"ò", u"ù"},
      .masculineOnsetsApart = {u"a", u"e", u"i", u"o", u"u", u"h", u"à", u"è", u"é", u"ì", u"ò", u"ù", u"z", u"gn",
                               u"ps", u"pn", u"x", u"y", u"sb", u"sc", u"sd", u"sf", u"sg", u"sl", u"sm", u"sn",
                               u"sp", u"sq", u"sr", u"st", u"sv", u"sz"},
  };
  return rule;
}

// Judges by the ending alone and does not consult the exceptions, so "tutù" counts as feminine
// here. For articleForms this only means that the word is passed over, since it does not begin
// with a vowel.
bool endsWithFeminine(std::u16string_view lower) {
  return std::ranges::any_of(genders().feminineEndings,
                             [&](const std::u16string& ending) { return lower.ends_with(ending); });
}

// Whether `lower` begins with what takes "lo" and "gli": s and a consonant,
// z, gn or ps.
bool takesLo(std::u16string_view lower) {
  if (lower.starts_with(u"z") || lower.starts_with(u"gn") || lower.starts_with(u"ps")) return true;
  // The length test keeps a lone "s" from counting as s and a consonant. "studente" passes because
  // "tudente" has no vowel in front; "sole" fails because "ole" has one.
  return lower.size() > 1 && lower.front() == u's' && !beginsWithVowel(lower.substr(1));
}

// "il studente", "i amici", "il amico", "un azione", "un'ottimo": the article
// in the form the noun's beginning and gender take.
void articleForms(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // Holds masculine articles only, singular and plural, so "la zia" and "una storia" find no entry
  // and stay as they are.
  static const std::map<std::u16string, std::u16string, std::less<>> beforeLo{
      {u"il", u"lo"},      {u"un", u"uno"},     {u"i", u"gli"},     {u"del", u"dello"}, {u"al", u"allo"},
      {u"nel", u"nello"},  {u"dal", u"dallo"},  {u"sul", u"sullo"}, {u"quel", u"quello"}, {u"ai", u"agli"},
      {u"nei", u"negli"},  {u"dai", u"dagli"},  {u"sui", u"sugli"}, {u"quei", u"quegli"}};
  // Singular forms only, as the plural "i" becomes "gli" and is handled apart. "un" is missing
  // because a masculine noun takes it unelided: "un amico".
  static const std::map<std::u16string, std::u16string, std::less<>> elided{
      {u"il", u"l'"},   {u"del", u"dell'"}, {u"al", u"all'"},  {u"nel", u"nell'"},
      {u"dal", u"dall'"}, {u"sul", u"sull'"}, {u"quel", u"quell'"}};
  const auto& tokens = text.tokens;
  // Here article and word are a single token, which the loop over pairs below cannot correct: the
  // token matches no article there, and as a noun it is turned away for its apostrophe.
  for (const GrammarToken& token : tokens) {
    // "un'ottimo": the article elided before a masculine word
    if (!token.isWord() || !token.lower.starts_with(u"un'") || text.isShouted(token)) continue;
    const std::u16string word = token.lower.substr(3);
    // An ending in -o is taken as the sign of a masculine word, with "auto" and "eco" excepted as
    // feminine nouns that rightly elide. The comparison with the typed text drops words with a
    // capital after the apostrophe, which may be names.
    if (!word.ends_with(u"o") || word == u"auto" || word == u"eco" || text.typed(token).substr(3) != word) continue;
    if (!isKnownAsWritten(word, CorrectionLanguage::italian)) continue;
    fixes.push_back({token.start, token.end, text.inTextStyle(u"un " + word, text.typed(token)), elidedWithSpace});
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& article = tokens[i];
    const GrammarToken& noun = tokens[i + 1];
    if (!article.isWord() || !noun.isWord() || noun.lineBreakBefore || text.isShouted(article)) continue;
    const std::u16string& word = noun.lower;
    // A noun typed with any capital may be a name, whose article is left alone. Very short words
    // and words that contain an apostrophe are passed over as well.
    if (text.typed(noun) != word || word.size() < 3 || word.find(u'\'') != std::u16string::npos) continue;
    // The choice of article rests on the noun's first letters, and in an unknown, perhaps
    // misspelt, word these may be wrong.
    if (!isKnownAsWritten(word, CorrectionLanguage::italian)) continue;
    const std::u16string_view typed = text.typed(article);
    if (endsWithFeminine(word)) {
      // "un azione" becomes "un'azione", with both words in the span so that the space goes.
      if (article.lower == u"un" && beginsWithVowel(word))
        fixes.push_back({article.start, noun.end, text.inTextStyle(u"un'" + word, typed), elidedWithSpace});
      // Leaves before the masculine tables are tried, whether or not a fix was made. Otherwise
      // "del stazione" would become "dello stazione", as the noun begins with s and a consonant;
      // its gender is a matter for articleGender, whose table pairs "del" with "della".
      continue;
    }
    if (takesLo(word)) {
      // "il studente" becomes "lo studente" and "i studenti" becomes "gli studenti". Only the
      // article is replaced, as the space stays.
      if (const auto form = beforeLo.find(article.lower); form != beforeLo.end())
        fixes.push_back({article.start, article.end, text.inTextStyle(form->second, typed), grammar});
    } else if (beginsWithVowel(word) && !(word.front() == u'i' && beginsWithVowel(word.substr(1)))) {
      // Words that begin with i and another vowel, such as "iodio", do not get here because they
      // take no elided article. The final -i is the sign of a plural: "i amici" becomes "gli
      // amici".
      if (article.lower == u"i" && word.ends_with(u"i")) {
        fixes.push_back({article.start, article.end, text.inTextStyle(u"gli", typed), grammar});
      } else if (const auto form = elided.find(article.lower); form != elided.end()) {
        // "il amico" becomes "l'amico". The table's form already ends in the apostrophe, so the
        // noun is added directly and the span has to cover both words.
        fixes.push_back({article.start, noun.end, text.inTextStyle(form->second + word, typed),
                         {R::spacing, R::apostrophes, R::typos}});
      }
    }
  }
}


}  // namespace

// The text is const throughout, so no check sees another's corrections and all positions refer to
// the text as typed. The functions defined above append without looking at what the list already
// holds, so spans can overlap: "un attività" fits both a phrase rule and articleForms. Code that
// reads the list must not take its entries to be disjoint or sorted by position.
void italianGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  articleGender(text, genders(), fixes);
  articleForms(text, fixes);
  doubledWords(text, doubled(), fixes);
  contractions(text, fixes);
  elisionsWithSpace(text, fixes);
  apostropheForAccent(text, fixes);
  pluralAgreement(text, plurals(), fixes);
}

}  // namespace quellmar
