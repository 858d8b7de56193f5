#include <map>

#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"
#include "pipeline/SpellCheck.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

const RuleSet grammar{R::grammar};
const RuleSet typo{R::typos};

// Common nouns of one gender only.
const GrammarWords& neuterNouns() {
  static const GrammarWords words{
      u"huis", u"kind", u"boek", u"werk", u"jaar", u"land", u"geld", u"water", u"leven", u"idee", u"bedrijf",
      u"probleem", u"verhaal", u"gesprek", u"bericht", u"antwoord", u"raam", u"bed", u"dak", u"hoofd", u"hart",
      u"gezicht", u"lichaam", u"oog", u"oor", u"been", u"paard", u"schaap", u"varken", u"konijn", u"dier",
      u"woord", u"feest", u"spel", u"team", u"programma", u"systeem", u"museum", u"restaurant", u"hotel",
      u"station", u"ziekenhuis", u"kantoor", u"gebouw", u"dorp", u"stuk", u"geval", u"begin", u"einde", u"plan",
      u"nummer", u"adres", u"glas", u"bord", u"mes", u"papier", u"hout", u"brood", u"vlees", u"fruit", u"ei",
      u"bier", u"uur", u"moment", u"weekend", u"seizoen", u"onderzoek", u"onderwijs", u"gebied", u"nieuws",
      u"verkeer", u"internet", u"lied", u"concert", u"examen", u"artikel", u"bezoek", u"contract", u"cadeau",
      u"park", u"plein", u"strand", u"eiland", u"gezin", u"volk"};
  return words;
}
const GrammarWords& commonNouns() {
  static const GrammarWords words{
      u"auto", u"man", u"vrouw", u"tafel", u"stoel", u"deur", u"kamer", u"straat", u"stad", u"school",
      u"winkel", u"trein", u"bus", u"kerk", u"computer", u"telefoon", u"maand", u"dag", u"nacht", u"avond",
      u"ochtend", u"middag", u"tijd", u"wereld", u"zon", u"maan", u"zee", u"rivier", u"boom", u"bloem", u"hond",
      u"kat", u"vogel", u"koe", u"tas", u"jas", u"broek", u"schoen", u"sleutel", u"brief", u"krant", u"foto",
      u"muziek", u"taal", u"lijst", u"klas", u"keuken", u"brug", u"vriend", u"moeder", u"vader", u"zus",
      u"broer", u"baas", u"jongen", u"vakantie", u"familie", u"regering", u"politie", u"dokter", u"leraar",
      u"kast", u"lamp", u"muur", u"vloer", u"markt", u"supermarkt", u"fles", u"koffie", u"thee", u"soep",
      u"appel", u"taart", u"wedstrijd", u"vergadering", u"afspraak", u"plek", u"manier", u"kans", u"hulp",
      u"oplossing"};
  return words;
}

// The words that follow "'s" ("'s morgens").
const GrammarWords& adverbialGenitives() {
  static const GrammarWords words{u"morgens", u"avonds", u"middags", u"nachts", u"ochtends", u"zondags",
                                  u"maandags", u"dinsdags", u"woensdags", u"donderdags", u"vrijdags",
                                  u"zaterdags", u"winters", u"zomers", u"namiddags", u"voormiddags", u"werelds",
                                  u"lands"};
  return words;
}

const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // 's morgens
          {{R::apostrophes}, u"~' [s] @tijd", u"'s"},
          // the verb after its subject
          {grammar, u"ik [heeft|hebt]", u"heb"},
          {grammar, u"hij|het [heb|hebt]", u"heeft"},
          {grammar, u"hij|het [ben|bent]", u"is"},
          {grammar, u"jij|u [is|ben]", u"bent"},
          {grammar, u"jij|u [heeft|heb]", u"hebt"},
          {grammar, u"jullie [is|ben|bent]", u"zijn"},
          {grammar, u"jullie [heeft|heb|hebt]", u"hebben"},
          {grammar, u"jij [kun]", u"kunt"},
          {typo, u"hij|het|men [kunt]", u"kan"},
          {grammar, u"hij|het|men [wilt]", u"wil"},
          {grammar, u"hij|het|men [zult]", u"zal"},
          {grammar, u"ik [is|bent]", u"ben"},
          {grammar, u"wij|we [is|ben|bent]", u"zijn"},
          {grammar, u"wij|we [heb|hebt|heeft]", u"hebben"},
          // mijn and jouw before a noun
          {grammar, u"[me] @bezit|eigen", u"mijn"},
          {grammar, u"[jou] @bezit|eigen|beurt", u"jouw"},
          {grammar, u"[u] @bezit|naam|adres|bestelling|account|wachtwoord|gegevens|e-mailadres|telefoonnummer|reactie|bezoek", u"uw"},
          // "dan" after a comparative, where what follows "als" is no clause
          // ("beter als de kinderen slapen"), nor the comparative a noun ("een ouder")
          {grammar, u"~@lidwoord @vergrotend [als] * $", u"dan"},
          {grammar, u"~@lidwoord @vergrotend [als] de|een|mijn|jouw|zijn|haar|onze|hun|uw * $", u"dan"},
          {grammar, u"~@lidwoord @vergrotend [als] @onderwerp dacht|dachten|denk|denkt|verwacht|verwachtte", u"dan"},
          // the subject's form after "dan" ("groter dan mij")
          {grammar, u"@vergrotend dan [mij] $", u"ik"},
          {grammar, u"@vergrotend dan [ons] $", u"wij"},
          {grammar, u"@vergrotend dan [hem] $", u"hij"},
          {grammar, u"@vergrotend * dan [mij] $", u"ik"},
          {grammar, u"@vergrotend * dan [ons] $", u"wij"},
          {grammar, u"@vergrotend * dan [hem] $", u"hij"},
          // "zij" for "hun" as a subject
          {grammar, u"^ [hun] @meervoudsvorm", u"zij"},
          {grammar, u"en|maar|want|omdat|toen|dus|terwijl|hoewel|zodat [hun] @meervoudsvorm", u"zij"},
          {typo, u"@voorzetsel [hun] $", u"hen"},
          // the pronoun for its possessive, and back ("uw bent", "zie jouw morgen")
          {typo, u"[uw] bent|hebt|kunt|wilt|zult|heeft|wordt|weet", u"u"},
          {grammar, u"[jouw] $", u"jou"},
          {grammar, u"[jouw] niet|ook|wel|morgen|graag|nooit|altijd|toch|zien|helpen|bellen|missen|vertellen", u"jou"},
          // "zei" (said) and "zij" (she)
          {typo, u"ik|hij|jij|u|men [zij] dat|het|niets|niks|iets|nee|ja|dit|tegen|toen|altijd|ook|niet|nog|:|,", u"zei"},
          {typo, u"^ [zei] is|heeft|gaat|komt|kan|wil|moet|was|had|woont|werkt|zijn|hebben|gaan|wordt|werd", u"zij"},
          // "er", "daar", "hier", "waar" and the preposition after them as one
          // word ("ermee", "daarvan") where no noun follows the preposition
          {{R::spacing}, u"[er|daar|hier|waar mee|toe]", u"$1$2"},
          {{R::spacing}, u"[er|daar|hier|waar van|over|op|aan|in|bij|door|om|uit|achter|naast|onder|tegen|voor|na|naar] $", u"$1$2"},
          // "wordt" after a subject in the third person, unless a subject
          // follows ("dat word ik")
          {grammar, u"het|er|dit|dat|wat|je|men|iemand|niemand|iedereen|alles|niets [word] !@onderwerp|ik|je", u"wordt"},
          {grammar, u"het * [word] !@onderwerp|ik|je", u"wordt"},
          {grammar, u"de|het|deze|dit|die|dat|mijn|jouw|zijn|haar|onze|uw @de-woord|@het-woord [word|vind|houd] !@onderwerp|ik|je", u"$1t"},
          {grammar, u"~ik [word] het|de|dit|dat|er|een|mijn|zijn|haar|ons|onze|hun", u"wordt"},
          // "zo'n" without its apostrophe
          {{R::spacing, R::apostrophes}, u"[zo n]", u"zo'n"},
          {{R::apostrophes}, u"~de|het|een|die|deze|geen|elke|mijn|jouw|zijn|haar|onze|hun|uw|volle [zon] beetje|idee|gevoel|ding|soort|man|vrouw|mooie|leuke|grote|kleine|goede|rare", u"zo'n"},
      },
      {
          {u"tijd", adverbialGenitives()},
          {u"de-woord", commonNouns()},
          {u"het-woord", neuterNouns()},
          {u"vergrotend",
           {u"groter", u"kleiner", u"beter", u"slechter", u"ouder", u"jonger", u"sneller", u"langzamer", u"duurder",
            u"goedkoper", u"hoger", u"lager", u"zwaarder", u"mooier", u"langer", u"korter", u"makkelijker",
            u"moeilijker", u"sterker", u"zwakker", u"warmer", u"kouder", u"rijker", u"armer", u"drukker", u"stiller",
            u"leuker", u"lelijker", u"dikker", u"dunner", u"breder", u"smaller", u"dieper", u"slimmer", u"dommer",
            u"zieker", u"gezonder", u"belangrijker", u"interessanter", u"gevaarlijker", u"veiliger", u"aardiger",
            u"vriendelijker", u"rustiger", u"lekkerder", u"zoeter", u"natter", u"droger", u"donkerder", u"harder",
            u"zachter", u"luider", u"gelukkiger", u"groener", u"voller", u"schoner", u"viezer"}},
          {u"lidwoord", {u"de", u"het", u"een", u"elke", u"geen", u"deze", u"die", u"mijn", u"jouw", u"zijn",
                         u"haar", u"onze", u"hun", u"uw"}},
          {u"onderwerp", {u"ik", u"jij", u"hij", u"zij", u"ze", u"wij", u"we", u"u", u"jullie"}},
          {u"voorzetsel", {u"van", u"met", u"voor", u"op", u"in", u"aan", u"bij", u"naar", u"uit", u"over", u"om",
                           u"door", u"tegen", u"onder", u"zonder"}},
          // nouns people own, singular and plural
          {u"bezit",
           {u"fiets", u"auto", u"huis", u"moeder", u"vader", u"zus", u"broer", u"vriend", u"vriendin", u"telefoon",
            u"boek", u"kamer", u"baas", u"hond", u"kat", u"tas", u"jas", u"sleutels", u"ouders", u"kinderen",
            u"vrouw", u"zoon", u"dochter", u"familie", u"mening", u"laptop", u"computer", u"opa", u"oma", u"man",
            u"vriendje", u"vriendinnetje", u"hoofd", u"verjaardag", u"kind", u"portemonnee", u"bril", u"schoenen",
            u"kleren", u"partner"}},
          // verbs in the plural of the present and the past, never nouns
          {u"meervoudsvorm",
           {u"hebben", u"zijn", u"gaan", u"willen", u"kunnen", u"moeten", u"doen", u"komen", u"zeggen", u"weten",
            u"vinden", u"werken", u"wonen", u"waren", u"hadden", u"gingen", u"wilden", u"konden", u"moesten",
            u"deden", u"kwamen", u"zeiden", u"mogen", u"mochten", u"zullen", u"zouden", u"blijven", u"bleven",
            u"worden", u"werden", u"wisten", u"denken", u"dachten", u"hoeven", u"hoefden", u"staan", u"stonden",
            u"zitten", u"zaten", u"liggen", u"lagen", u"krijgen", u"kregen", u"zagen", u"gaven", u"vonden"}},
      }};
  return table;
}

const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"de", u"het", u"een", u"en", u"in", u"op", u"met", u"voor", u"te", u"is", u"zijn", u"niet",
                     u"ook", u"naar", u"om", u"aan", u"bij", u"ik", u"je", u"we", u"wij", u"hij", u"zij", u"maar",
                     u"of", u"als", u"mijn", u"uit", u"heb", u"heeft", u"hebben", u"wordt", u"worden", u"kan", u"nog",
                     u"al"},
      .longFrom = 4,
      .mayStandTwice = {u"heel", u"veel", u"snel", u"echt", u"even", u"goed", u"zeer", u"hallo", u"kom", u"stap",
                        u"langzaam", u"weer", u"steeds", u"nooit"},
  };
  return words;
}

// A form people write, not one the dictionary merely allows ("vondt" beside
// the past "vond").
bool isCommonForm(std::u16string_view word) {
  return isKnownAsWritten(word, CorrectionLanguage::dutch) && wordFrequency(word, CorrectionLanguage::dutch) >= 1;
}

bool isVowel(char16_t c) { return std::u16string_view(u"aeiou").find(c) != std::u16string_view::npos; }

// The plurals by Dutch spelling of a verb's stem that the dictionary knows:
// "loop" "lopen", "zit" "zitten", "leef" "leven", "lees" "lezen".
std::vector<std::u16string> knownPlurals(std::u16string_view stem) {
  std::vector<std::u16string> candidates;
  std::u16string base(stem);
  if (base.ends_with(u"f")) base.back() = u'v';
  else if (base.ends_with(u"s")) base.back() = u'z';
  candidates.push_back(base + u"en");
  if (base.size() >= 3 && base[base.size() - 2] == base[base.size() - 3] && isVowel(base[base.size() - 2]))
    candidates.push_back(base.substr(0, base.size() - 2) + base.substr(base.size() - 1) + u"en");
  if (base.size() >= 2 && isVowel(base[base.size() - 2]) && !isVowel(base.back()))
    candidates.push_back(base + base.back() + u"en");
  std::vector<std::u16string> known;
  for (std::u16string& candidate : candidates)
    if (isKnownAsWritten(candidate, CorrectionLanguage::dutch)) known.push_back(std::move(candidate));
  return known;
}

// Words after a subject that are no verb, or whose ending a rule must not
// change ("hij kan", "ik ooit").
const GrammarWords& notVerbs() {
  static const GrammarWords words{
      u"wel", u"niet", u"ook", u"nog", u"al", u"dan", u"nu", u"er", u"het", u"de", u"een", u"maar", u"toch",
      u"zo", u"dus", u"echt", u"heel", u"erg", u"wat", u"dat", u"die", u"en", u"of", u"als", u"zelf",
      u"allemaal", u"samen", u"hier", u"daar", u"weer", u"net", u"pas", u"eens", u"even", u"altijd", u"nooit",
      u"uit", u"bij", u"op", u"aan", u"in", u"met", u"voor", u"naar", u"om", u"af", u"mee", u"toe", u"door",
      u"over", u"onder", u"terug", u"thuis", u"weg", u"ooit", u"best", u"eerst", u"meest", u"liefst", u"vast",
      u"laatst", u"me", u"mij", u"je", u"jou", u"ze", u"we", u"hem", u"haar", u"ons", u"zich", u"jullie", u"hen",
      u"hun", u"u", u"kan", u"mag", u"zal", u"wil", u"kun", u"zul", u"moet", u"twee", u"drie", u"vier",
      u"vijf", u"zes", u"zeven", u"acht", u"negen", u"tien", u"zelfs", u"gewoon", u"meteen", u"straks"};
  return words;
}

// "s'avonds": the apostrophe typed after the s.
void misplacedApostrophes(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  for (const GrammarToken& token : text.tokens) {
    if (!token.isWord() || !token.lower.starts_with(u"s'") || !adverbialGenitives().contains(token.lower.substr(2)))
      continue;
    // "S'morgens" at a sentence's start: "'s Morgens"
    fixes.push_back({token.start, token.end,
                     text.inTextStyle(u"'s ", u"s") + text.inTextStyle(token.lower.substr(2), text.typed(token)),
                     text.typed(token).front() == u's' ? RuleSet{R::spacing} : RuleSet{R::spacing, R::capitalisation}});
  }
}

// A diminutive, neuter whatever its noun ("meisje", "huisje"; not "vrije").
bool isDiminutive(const GrammarToken& noun, const GrammarText& text) {
  const std::u16string& n = noun.lower;
  return n.size() >= 5 && n.ends_with(u"je") && !n.ends_with(u"ije") &&
         isKnownAsWritten(n, CorrectionLanguage::dutch) && text.typed(noun).front() == n.front();
}

// "de meisje", "deze huis", "in het auto", "het boek die ik lees": the
// article, demonstrative and relative pronoun by the gender of a noun that
// has only one (a diminutive is neuter).
void articlesByGender(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords afterWhichNoNoun{u"van", u"met", u"voor", u"op", u"in", u"aan", u"bij", u"naar",
                                             u"uit", u"over", u"om", u"door", u"tegen", u"onder", u"zonder"};
  static const GrammarWords subjects{u"ik", u"jij", u"je", u"hij", u"zij", u"ze", u"wij", u"we", u"u", u"jullie",
                                     u"er", u"men"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& article = tokens[i];
    if (!article.isWord() || text.isShouted(article)) continue;
    const bool noNounBefore = text.startsClause(i) || (i > 0 && afterWhichNoNoun.contains(tokens[i - 1].lower));
    std::size_t at = i + 1;
    // an adjective between them: "de kleine meisje"
    if (at + 1 < tokens.size() && tokens[at].isWord() && tokens[at].lower.size() >= 4 &&
        tokens[at].lower.ends_with(u"e") && !tokens[at].lower.ends_with(u"je") && tokens[at + 1].spaceBefore &&
        !tokens[at + 1].lineBreakBefore)
      ++at;
    const GrammarToken& noun = tokens[at];
    if (!noun.isWord() || noun.lineBreakBefore || text.typed(noun).front() != noun.lower.front() ||
        (at + 1 < tokens.size() && !tokens[at + 1].spaceBefore && tokens[at + 1].lower == u"-"))
      continue;
    const bool neuter = isDiminutive(noun, text) || neuterNouns().contains(noun.lower);
    std::u16string wanted;
    if (neuter && article.lower == u"de") wanted = u"het";
    else if (neuter && article.lower == u"deze") wanted = u"dit";
    else if (neuter && article.lower == u"die" && noNounBefore) wanted = u"dat";
    else if (commonNouns().contains(noun.lower) && article.lower == u"het" && noNounBefore) wanted = u"de";
    if (!wanted.empty()) {
      fixes.push_back({article.start, article.end, text.inTextStyle(wanted, text.typed(article)), grammar});
      continue;
    }
    // "het boek die ik lees"; "wat" only where no verb before could ask it
    // ("ik vraag het kind wat ik moet doen").
    if (neuter && article.lower == u"het" && at + 2 < tokens.size() && subjects.contains(tokens[at + 2].lower) &&
        (tokens[at + 1].lower == u"die" || (tokens[at + 1].lower == u"wat" && text.startsClause(i))))
      fixes.push_back({tokens[at + 1].start, tokens[at + 1].end,
                       text.inTextStyle(u"dat", text.typed(tokens[at + 1])), grammar});
  }
}

// Whether the t that ends `verb` is its ending, not part of its stem ("komt",
// "wordt"; not "weet", "zet", "moest").
bool endsInAddedT(std::u16string_view verb) {
  return verb.size() >= 3 && verb.ends_with(u"t") && isKnownAsWritten(verb.substr(0, verb.size() - 1), CorrectionLanguage::dutch) &&
         knownPlurals(verb).empty() && !notVerbs().contains(verb);
}

// "ik komt", "jij kom", "komt je?": the verb's ending by its subject in the
// present: none after "ik" and before "jij" or "je", a t after "jij" and
// "hij".
void presentEndings(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // After "je" when it is the subject ("vindt je het leuk?"), not "your".
  static const GrammarWords afterSubjectJe{u"het", u"dat", u"dit", u"die", u"er", u"hem", u"haar", u"mij", u"me",
                                           u"ons", u"niet", u"ook", u"wel", u"nog", u"al", u"dan", u"graag", u"echt",
                                           u"vaak", u"altijd", u"nooit", u"ooit", u"even", u"toch", u"maar",
                                           u"morgen", u"vandaag", u"zelf", u"eigenlijk", u"soms", u"nu", u"zo",
                                           u"mee", u"eens", u"ervan", u"erover", u"wat", u"?"};
  static const GrammarWords beforeInversion{u"wat", u"hoe", u"waar", u"wanneer", u"waarom", u"dan", u"nu",
                                            u"morgen", u"vandaag", u"straks", u"daarom", u"misschien", u"soms",
                                            u"vaak", u"welke", u"waarover", u"waarmee"};
  const auto& tokens = text.tokens;
  const CorrectionLanguage dutch = CorrectionLanguage::dutch;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& first = tokens[i];
    const GrammarToken& second = tokens[i + 1];
    if (!first.isWord() || !second.isWord() || second.lineBreakBefore) continue;
    // "komt jij", "komt je het halen": the stem alone.
    const bool jeIsSubject =
        second.lower == u"je" && i + 2 < tokens.size() && afterSubjectJe.contains(tokens[i + 2].lower) &&
        (text.startsClause(i) || (i > 0 && beforeInversion.contains(tokens[i - 1].lower)));
    if ((second.lower == u"jij" || jeIsSubject) && !text.isShouted(first)) {
      static const std::map<std::u16string, std::u16string, std::less<>> irregular{
          {u"heeft", u"heb"}, {u"hebt", u"heb"}, {u"bent", u"ben"}, {u"gaat", u"ga"}, {u"staat", u"sta"},
          {u"slaat", u"sla"}};
      const auto stem = irregular.find(first.lower);
      if (stem != irregular.end() || endsInAddedT(first.lower)) {
        fixes.push_back({first.start, first.end,
                         text.inTextStyle(stem != irregular.end() ? stem->second
                                                                  : first.lower.substr(0, first.lower.size() - 1),
                                          text.typed(first)),
                         grammar});
        continue;
      }
    }
    const std::u16string& v = second.lower;
    if (text.isShouted(second) || notVerbs().contains(v)) continue;
    // "ik komt" (not "jij en ik komt", whose verb is a plural)
    if (first.lower == u"ik" && !v.ends_with(u"dt") && endsInAddedT(v) &&
        !(i > 0 && (tokens[i - 1].lower == u"en" || tokens[i - 1].lower == u"of")))
      fixes.push_back({second.start, second.end, text.inTextStyle(v.substr(0, v.size() - 1), text.typed(second)),
                       grammar});
    // "hij kom": a stem that the dictionary knows as a verb's.
    else if ((first.lower == u"hij" || first.lower == u"jij") && v.size() >= 3 && !v.ends_with(u"t") &&
             !v.ends_with(u"d") && !v.ends_with(u"en") && isKnownAsWritten(v, dutch) && isCommonForm(v + u"t") &&
             !knownPlurals(v).empty())
      fixes.push_back({second.start, second.end, text.inTextStyle(v + u"t", text.typed(second)), grammar});
  }
}

// "hij vind", "ik vindt", "wij loop": the d or t ending and the plural that
// the subject asks for, where the dictionary knows the form.
void verbEndings(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // Words after which a subject begins its clause ("en wij lopen").
  static const GrammarWords conjunctions{u"en", u"maar", u"dat", u"als", u"omdat", u"want", u"toen", u"dus", u"of",
                                         u"zodat", u"terwijl", u"nu", u"hoewel"};
  const auto& tokens = text.tokens;
  const CorrectionLanguage dutch = CorrectionLanguage::dutch;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    // "vind hij": a verb before "hij" or "u" ends in t all the same.
    const GrammarToken& inverted = tokens[i];
    if (inverted.isWord() && tokens[i + 1].isWord() && !tokens[i + 1].lineBreakBefore &&
        (tokens[i + 1].lower == u"hij" || tokens[i + 1].lower == u"u") && inverted.lower.size() >= 3 &&
        inverted.lower.ends_with(u"d") && !text.isShouted(inverted) && isKnownAsWritten(inverted.lower, dutch) &&
        isCommonForm(inverted.lower + u"t"))
      fixes.push_back({inverted.start, inverted.end, text.inTextStyle(inverted.lower + u"t", text.typed(inverted)),
                       grammar});
    // "het gebeurd", "het is gebeurt": the present of a verb whose stem
    // ends in t, and the participle that ends in d.
    const GrammarToken& next = tokens[i + 1];
    const std::u16string& n = next.lower;
    const bool prefixed = n.size() >= 6 && (n.starts_with(u"ge") || n.starts_with(u"be") || n.starts_with(u"ver") ||
                                            n.starts_with(u"ont") || n.starts_with(u"her"));
    if (inverted.isWord() && next.isWord() && !next.lineBreakBefore && prefixed && !text.isShouted(next) &&
        isKnownAsWritten(n, dutch)) {
      static const GrammarWords presentSubjects{u"het", u"hij", u"zij", u"ze", u"er", u"dat", u"dit", u"wat", u"jij"};
      static const GrammarWords auxiliaries{u"is", u"was", u"zijn", u"waren", u"heeft", u"hebben", u"had", u"hadden",
                                            u"heb", u"hebt", u"ben", u"bent", u"wordt", u"werd", u"worden", u"werden"};
      const std::u16string stem = n.substr(0, n.size() - 1);
      // "heeft het verteld": after an auxiliary the participle is right.
      const bool afterAuxiliary = i > 0 && auxiliaries.contains(tokens[i - 1].lower);
      if (presentSubjects.contains(inverted.lower) && !afterAuxiliary && n.ends_with(u"d") && !n.ends_with(u"dd") &&
          isCommonForm(stem + u"t") && !isCommonForm(n + u"t"))
        fixes.push_back({next.start, next.end, text.inTextStyle(stem + u"t", text.typed(next)), grammar});
      else if (auxiliaries.contains(inverted.lower) && n.ends_with(u"t") && !n.ends_with(u"dt") &&
               isCommonForm(stem + u"d"))
        fixes.push_back({next.start, next.end, text.inTextStyle(stem + u"d", text.typed(next)), grammar});
    }
    const GrammarToken& subject = tokens[i];
    const GrammarToken& verb = tokens[i + 1];
    if (!subject.isWord() || !verb.isWord() || verb.lineBreakBefore || notVerbs().contains(verb.lower)) continue;
    const std::u16string& v = verb.lower;
    if (v.size() < 3 || !isKnownAsWritten(v, dutch)) continue;
    std::u16string wanted;
    if ((subject.lower == u"hij" || subject.lower == u"jij" || subject.lower == u"u") && v.ends_with(u"d") &&
        isCommonForm(v + u"t")) {
      wanted = v + u"t";
    } else if (subject.lower == u"ik" && v.ends_with(u"dt")) {
      wanted = v.substr(0, v.size() - 1);
    } else if ((subject.lower == u"wij" || subject.lower == u"we" || subject.lower == u"jullie") &&
               !v.ends_with(u"en") && (text.startsClause(i) || (i > 0 && conjunctions.contains(tokens[i - 1].lower)))) {
      // The stem, and its plural by Dutch spelling: "loop" "lopen", "zit"
      // "zitten", "leef" "leven", "lees" "lezen".
      std::u16string stem = v.ends_with(u"t") && isKnownAsWritten(v.substr(0, v.size() - 1), dutch)
                                ? v.substr(0, v.size() - 1)
                                : v;
      if (!isKnownAsWritten(stem + u"t", dutch) && stem == v) continue;
      std::vector<std::u16string> known = knownPlurals(stem);
      if (known.size() != 1) continue;
      wanted = std::move(known.front());
    }
    if (wanted.empty()) continue;
    fixes.push_back({verb.start, verb.end, text.inTextStyle(wanted, text.typed(verb)), grammar});
  }
}

}  // namespace

void dutchGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  doubledWords(text, doubled(), fixes);
  contractions(text, fixes);
  verbEndings(text, fixes);
  presentEndings(text, fixes);
  articlesByGender(text, fixes);
  misplacedApostrophes(text, fixes);
}

}  // namespace quellmar
