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
const RuleSet elidedWithSpace{R::spacing, R::apostrophes};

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

bool beginsWithVowel(std::u16string_view lower) {
  if (lower.empty()) return false;
  const std::u16string first = text::folded(text::characters(lower).front(), text::Folding::diacritics);
  return first.size() == 1 && std::u16string_view(u"aeiou").find(first.front()) != std::u16string_view::npos;
}

// "l idea", "dell anno": an elided article or preposition typed with a space
// for its apostrophe.
void elisionsWithSpace(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords elided{u"l", u"dell", u"all", u"nell", u"dall", u"sull", u"quell", u"bell",
                                   u"coll", u"sant", u"quest", u"tutt"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& first = tokens[i];
    const GrammarToken& next = tokens[i + 1];
    if (!first.isWord() || !next.isWord() || next.lineBreakBefore || !elided.contains(first.lower)) continue;
    if (!beginsWithVowel(next.lower) || (i > 0 && tokens[i - 1].kind == GrammarToken::Kind::other)) continue;
    const std::u16string_view typedFirst = text.typed(first);
    if (text::isUppercaseCharacter(text::characters(typedFirst).front()) && !text.startsSentence(i)) continue;
    const std::u16string joined = std::u16string(typedFirst) + u"'" + std::u16string(text.typed(next));
    if (!isKnownAsWritten(joined, CorrectionLanguage::italian)) continue;
    fixes.push_back({first.start, next.end, text.inTextStyle(joined, typedFirst), elidedWithSpace});
  }
}

// "e'", "perche'", "pero'": the apostrophe typed for an accent on the last
// vowel, where the accented word is one.
void apostropheForAccent(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const std::map<char16_t, std::u16string_view> accented{
      {u'a', u"à"}, {u'e', u"èé"}, {u'i', u"ì"}, {u'o', u"ò"}, {u'u', u"ù"}};
  // Imperatives and words written with the apostrophe themselves.
  static const GrammarWords keep{u"di", u"da", u"po", u"fa", u"sta", u"va", u"mo", u"be", u"to", u"de", u"ne"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& word = tokens[i];
    const GrammarToken& mark = tokens[i + 1];
    if (!word.isWord() || mark.spaceBefore || (text.typed(mark) != u"'" && text.typed(mark) != u"\u2019")) continue;
    if (i + 2 < tokens.size() && !tokens[i + 2].spaceBefore && tokens[i + 2].isWord()) continue;
    if (keep.contains(word.lower) || word.lower.empty()) continue;
    const auto vowel = accented.find(word.lower.back());
    if (vowel == accented.end()) continue;
    const std::u16string_view typed = text.typed(word);
    for (char16_t accent : vowel->second) {
      std::u16string candidate = std::u16string(typed.substr(0, typed.size() - 1)) + accent;
      if (text::isUppercaseCharacter(typed.substr(typed.size() - 1))) candidate = text::uppercased(candidate);
      if (!isKnownAsWritten(candidate, CorrectionLanguage::italian)) continue;
      fixes.push_back({word.start, mark.end, std::move(candidate), {R::apostrophes, R::typos}});
      break;
    }
  }
}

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

}  // namespace

void italianGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  doubledWords(text, doubled(), fixes);
  contractions(text, fixes);
  elisionsWithSpace(text, fixes);
  apostropheForAccent(text, fixes);
  pluralAgreement(text, plurals(), fixes);
}

}  // namespace quellmar
