/*
 * Turns French text, already split into tokens, into a list of proposed corrections. frenchGrammar
 * runs the checks one after another. The checks written out here walk the tokens, compare
 * lower-case forms with fixed word lists, and append a fix made of a start, an end, the
 * replacement and the rules it falls under. The rest is data for shared checks: a phrase table,
 * doubled words and plural agreement. The text is read-only throughout, so the one thing the
 * checks share and change is the fixes vector. Word lists are function-local statics, built on
 * first use and constant afterwards.
 */
#include <map>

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

// For a real word used in the wrong place, such as “sa” for “ça”, and for wrong verb or noun
// forms.
const RuleSet grammar{R::grammar};
// Accent slips count as typos, so “a” for “à” is reported under a different rule than “sa” for
// “ça”.
const RuleSet accent{R::typos};
// Used by elisions when a space merely stands where the apostrophe belongs, as in “j ai”. No
// letter is wrong there, so typos is left out.
const RuleSet elidedWithSpace{R::spacing, R::apostrophes};

// Each entry holds its rules, a pattern and a replacement. Brackets enclose the typed words to be
// replaced and the words around them are context, with “|” between alternatives: “comment [sa]
// va|vas” turns “comment sa va” into “comment ça va”. A “!” or “~” marks context that must be
// absent, after or before the brackets, and “^” and “$” tie an entry to a start or an end. In a
// replacement “$2” is the second bracketed word, so “la dessus” becomes “là-dessus”. Context
// matters because words like “a”, “ou”, “la” and “mes” are correct French themselves.
const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // ça
          {accent, u"[ca] va|vas|marche|fait|me|te|ne|se|y|suffit|dépend|arrive|veut|sert|roule|passe|change|compte|ira|irait|allait|semble|reste|coûte|vaut|devrait|doit|peut|pourrait|m'a|m'énerve|m'intéresse|t'intéresse|n'a|n'est|s'est|c'est", u"ça"},
          {accent, u"comme|c'est|et|pour|avec|que [ca] !-", u"ça"},
          {grammar, u"^ [sa] va|vas|marche", u"ça"},
          {grammar, u"comment [sa] va|vas", u"ça"},
          // à in set phrases
          {accent, u"[a] partir|cause|côté|propos|travers|condition|l'instant|l'époque|l'étranger|l'intérieur|l'extérieur|nouveau", u"à"},
          {accent, u"[a] peu près", u"à"},
          {accent, u"[a] moins que|qu'", u"à"},
          {accent, u"[a] la fois|rigueur", u"à"},
          {accent, u"^ [a] demain|bientôt|plus|tout", u"à"},
          {accent, u"~la|sa|une|de grâce|grace [a]", u"à"},
          {accent, u"quant|penser|pense|commencé|commence|commencer|continue|continuer|aider|réussi|réussir|appris|apprendre|habitué|habituée|habitués|arrivé|arriver|hésite|hésitez [a] !la|le|les|l'|été|eu|un|une|des|du", u"à"},
          {accent, u"est|suis|es|sommes|êtes|sont|être prêt|prête|prêts|prêtes [a]", u"à"},
          {accent, u"par rapport [a]", u"à"},
          {accent, u"il|elle|on [à]", u"a"},
          {accent, u"il y [à]", u"a"},
          {accent, u"~y [a] toi|moi|eux|pied|vélo|cheval|midi|minuit|gauche|droite|présent|table", u"à"},
          {accent, u"vais|vas|allons|allez|vont|aller|allé|allée|allés|allées|habite|habites|habitons|habitez|habitent|habiter|rentre|rentrer|retourne|retourner|arrive|arrivent|vient|viens|venons|venez|viennent|venir|pense|penses|pensez|pensons|pensent|penser|réfléchis|réfléchir|répondre|réponds|téléphoner|téléphone [a] !le|les|été|eu|un|une|des|du|toi|moi|lui|eux|demain|bientôt|midi|minuit|pied|vélo|cheval|gauche|droite|présent|table|tout", u"à"},
          {accent, u"~il|elle|on|qui|y|ça|cela|ce|en|n' [a] demain|bientôt|lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche $", u"à"},
          {accent, u"est|suis|es|sommes|êtes|sont|était|étais|étaient|être parti|partie|partis|parties|allé|allée|allés|allées|arrivé|arrivée|arrivés|arrivées|venu|venue|venus|venues|retourné|retournée|retournés|rentré|rentrée|rentrés|resté|restée|restés|né|née [a]", u"à"},
          // où
          {accent, u"^ [ou] est|sont|es|êtes|vas|va|allez|habites|habitez|étais|était|sommes|as|avez|est-il|est-elle|sont-ils|es-tu|êtes-vous|vas-tu|allez-vous|habites-tu|habitez-vous", u"où"},
          {accent, u"là|par [ou]", u"où"},
          {accent, u"[d'ou]", u"d'où"},
          {accent, u"sais|sait|savez|savons|savent|savoir|demande|demandes|demandé|demander|dis-moi|voir|vois|voit|comprends|ignore|oublié [ou] est|sont|es|vas|va|allez|allons|aller|se|il|elle|ils|elles|on|tu|je|vous|nous|j'ai|c'est|trouver|mettre|acheter", u"où"},
          {accent, u"sais|sait|savez|savons|savent|savoir pas [ou] est|sont|es|vas|va|allez|allons|aller|se|il|elle|ils|elles|on|tu|je|vous|nous|j'ai|c'est", u"où"},
          {accent, u"jour|moment|endroit|pays|ville|cas|lieu|époque|année|instant|fois|heure|semaine|mois|soir|matin [ou] je|tu|il|elle|on|nous|vous|ils|elles|j'ai|j'étais|j'avais|c'est|c'était|l'on", u"où"},
          // là, the place
          {accent, u"est|suis|es|sommes|êtes|sont|était|étais|étaient|reste|restez|restons|rester|être|c'est|par|de|jusque [la] $", u"là"},
          {accent, u"[la] où", u"là"},
          {{R::typos, R::otherPunctuation}, u"[la dedans|dessus|dessous|haut|bas]", u"là-$2"},
          // est for et after a subject
          {{R::typos}, u"il|elle|on|ça|cela|qui [et] très|trop|bien|là|ici|parti|partie|arrivé|arrivée|allé|allée|venu|venue|mort|morte|malade|content|contente|vrai|possible|impossible|important|normal|fini|finie|prêt|prête|fatigué|fatiguée|déjà|toujours|encore|pas|en|sûr|sûre|certain|certaine|facile|difficile|beau|belle|bon|bonne|gentil|gentille|super|génial|dommage", u"est"},
          {grammar, u"ils|elles [son]", u"sont"},
          {grammar, u"il|elle|on|ils|elles|ne [ce]", u"se"},
          {grammar, u"^ [ses] un|une|le|la|très|vrai|ça|moi|toi|dommage|pourquoi|comme|ici|bien|génial|normal|possible", u"c'est"},
          {grammar, u"il|elle|on|ça|cela|qui [peu] être|faire|aller|venir|se|pas|y|le|la|les|vous|nous|me|te|en|lui|leur|dire|avoir|voir|prendre|partir|arriver|toujours|encore|aussi|vraiment", u"peut"},
          {grammar, u"un|très|trop|si|assez [peut]", u"peu"},
          {grammar, u"je|tu [peu] !près|importe", u"peux"},
          {grammar, u"je|tu ne [peu]", u"peux"},
          // the plural subject before a plural verb
          {grammar, u"^ [il] ont|sont|font|vont|étaient|avaient|peuvent|veulent|doivent", u"ils"},
          {grammar, u"^ [elle] ont|sont|font|vont|étaient|avaient|peuvent|veulent|doivent", u"elles"},
          {grammar, u"[tout] les|ces|mes|tes|ses|nos|vos|leurs jours|ans|mois|soirs|matins|week-ends|deux|trois|quatre|gens|enfants|hommes", u"tous"},
          {{R::spacing}, u"^ [ce la] ne|me|te|m'|t'|n'|fait|dépend|suffit|vaut|veut|sert|prend|change|arrive", u"cela"},
          {grammar, u"^ [quand] à|au|aux", u"quant"},
          {grammar, u"[quant] il|elle|on|je|tu|nous|vous|ils|elles|j'ai|j'étais|c'est", u"quand"},
          {{R::typos}, u", [mes] je|tu|il|elle|on|nous|vous|ils|elles|c'est|ce|pas|non|oui|aussi|j'ai|ça", u"mais"},
          {{R::typos}, u"^ [mes] je|tu|il|elle|on|nous|vous|ils|elles|c'est|ce|non|oui|j'ai|ça", u"mais"},
          {{R::apostrophes}, u"il|elle|on|qui|ça|cela|tu|ne [ma] dit|donné|fait|appelé|demandé|vu|aidé|montré|envoyé|écrit|répondu|parlé|offert|expliqué|promis|raconté|appris|proposé", u"m'a"},
          {{R::apostrophes}, u"il|elle|on|qui|ne [la] vu|vue|pris|prise|mis|mise|eu|reçu|trouvé|trouvée|acheté|achetée|appelé|appelée|donné|donnée|vendu|vendue|perdu|perdue|lu|compris|entendu|rencontré|rencontrée|aimé|aimée|oublié|oubliée|cherché|regardé|invité|invitée|laissé|laissée|quitté|quittée", u"l'a"},
          // s'est for c'est after a subject
          {grammar, u"il|elle|on [c'est]", u"s'est"},
          // ont for on after "ils"
          {grammar, u"ils|elles [on]", u"ont"},
          // a-t-il
          {{R::spacing, R::otherPunctuation}, u"[a t'il]", u"a-t-il"},
          {{R::spacing, R::otherPunctuation}, u"[a t'elle]", u"a-t-elle"},
          {{R::spacing, R::otherPunctuation}, u"[a t'on]", u"a-t-on"},
      },
  };
  // The table is handed out by reference, so its patterns are set up once and not for each text.
  return table;
}

// “nous nous levons” and “vous vous trompez” are ordinary French, so “nous” and “vous” have to
// stay among the words that may stand twice. Words repeated for emphasis, such as “très bien,
// bien” or “non non”, are there for the same reason.
const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"le", u"les", u"un", u"une", u"et", u"ou", u"à", u"dans", u"pour", u"avec", u"sur", u"je", u"tu",
                     u"il", u"ils", u"elle", u"elles", u"est", u"sont", u"au", u"aux", u"du", u"des", u"ce", u"cette",
                     u"mon", u"ma", u"mes", u"ton", u"ta", u"tes", u"son", u"sa", u"ses", u"par", u"pas", u"ne", u"qui",
                     u"en", u"c'est", u"j'ai", u"très", u"plus", u"mais", u"donc", u"car", u"que",
                     u"qu'il"},
      .longFrom = 4,
      .mayStandTwice = {u"nous", u"vous", u"trop", u"bien", u"merci", u"vite", u"allez", u"encore", u"tout",
                        u"fort", u"bla", u"chut", u"coucou", u"oui", u"non", u"peu"},
  };
  return words;
}

// Expects lower case. The diacritics of the first character are folded away, so “été” and “âge”
// count through “e” and “a”. Anything that does not fold to a single code unit is no vowel, and an
// empty word gives false before front() could be called on nothing. “y” counts here, and elisions
// narrows it down later.
bool beginsWithVowel(std::u16string_view lower) {
  if (lower.empty()) return false;
  const std::u16string first = text::folded(text::characters(lower).front(), text::Folding::diacritics);
  return first.size() == 1 && std::u16string_view(u"aeiouy").find(first.front()) != std::u16string_view::npos;
}

// Common words whose h is silent: elided before like a vowel ("l'homme",
// "j'habite"); the h of others is not ("le héros", "la hache").
const GrammarWords& silentH() {
  // Looked up by the exact lower-case form, so inflected forms need entries of their own: “habite”
  // does not cover “habiter”. A word with h that is missing here gets no elision, which keeps “le
  // héros” as it is.
  static const GrammarWords words{
      u"homme", u"hommes", u"heure", u"heures", u"hôtel", u"hôtels", u"histoire", u"histoires", u"hiver",
      u"habitude", u"habitudes", u"herbe", u"herbes", u"hôpital", u"huile", u"humeur", u"honneur", u"horaire",
      u"horaires", u"horizon", u"hélicoptère", u"humour", u"habitant", u"habitants", u"habitation", u"habit",
      u"habits", u"héritage", u"hébergement", u"hypothèse", u"hôte", u"hôtes", u"hôtesse", u"humanité",
      u"harmonie", u"hygiène", u"hommage", u"horloge", u"horreur", u"hospitalité", u"heureux", u"heureuse",
      u"habite", u"habites", u"habitent", u"habitais", u"habitait", u"habité", u"habiter", u"hésite",
      u"hésites", u"hésitent", u"hésité", u"hésiter", u"hérite", u"hérité", u"hériter", u"habitue", u"habitué",
      u"habituée", u"habituer"};
  return words;
}

// "je ai", "que il", "j ai": the elision the language always makes before a
// vowel.
void elisions(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // The view points at a string literal in the map below, which outlives it. An entry built from a
  // temporary string would leave it dangling.
  struct Elision {
    std::u16string_view elided;
    bool beforeY;  // also before y ("j'y", "n'y")
  };
  // Keys are the lower-case first word of a pair, of two kinds: full words such as “je” and “que”,
  // and what is left when the apostrophe was typed as a space, such as “j” and “qu”. The
  // transparent comparison lets find take a token's text without converting it to the key type.
  static const std::map<std::u16string, Elision, std::less<>> words{
      {u"je", {u"j'", true}},  {u"me", {u"m'", true}},   {u"te", {u"t'", true}},     {u"se", {u"s'", true}},
      {u"ne", {u"n'", true}},  {u"le", {u"l'", false}},  {u"la", {u"l'", false}},    {u"de", {u"d'", false}},
      {u"que", {u"qu'", false}}, {u"jusque", {u"jusqu'", false}}, {u"lorsque", {u"lorsqu'", false}},
      {u"puisque", {u"puisqu'", false}}, {u"quoique", {u"quoiqu'", false}}, {u"ce", {u"c'", false}},
      {u"j", {u"j'", true}}, {u"l", {u"l'", false}}, {u"d", {u"d'", false}},
      {u"c", {u"c'", false}},  {u"m", {u"m'", true}},    {u"n", {u"n'", true}},      {u"s", {u"s'", true}},
      {u"qu", {u"qu'", false}},
  };
  // Words before which no elision is made: numbers, the h and the y of
  // other words, and "oui".
  static const GrammarWords noElision{u"un", u"une", u"onze", u"onzième", u"oui", u"ouais", u"yaourt", u"yacht",
                                      u"ouate", u"uhlan"};
  static const GrammarWords littleWords{u"ou", u"où", u"et", u"est", u"a", u"à", u"en", u"y", u"il", u"ils", u"elle",
                                        u"elles", u"on", u"au", u"aux", u"avec", u"alors", u"aussi", u"après",
                                        u"avant", u"ici", u"ainsi", u"encore", u"entre", u"ensuite", u"ont",
                                        u"était", u"avait", u"eux", u"ou", u"aujourd'hui", u"assez", u"autour"};
  const auto& tokens = text.tokens;
  // Written as i + 1 < size because size() - 1 would wrap around to a huge number for an empty
  // token list.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& first = tokens[i];
    const GrammarToken& next = tokens[i + 1];
    // Both halves must be words on the same line. A line break between them may separate a list
    // item or a verse from the next, and joining would swallow the break.
    if (!first.isWord() || !next.isWord() || next.lineBreakBefore) continue;
    const auto elision = words.find(first.lower);
    // “le homme” passes through the silent h list and becomes “l'homme”, while “la hache” fails
    // both tests and stays.
    if (elision == words.end() || !(beginsWithVowel(next.lower) || silentH().contains(next.lower))) continue;
    const std::u16string_view typedFirst = text.typed(first);
    const std::u16string_view typedNext = text.typed(next);
    // Tells “j ai”, where only the apostrophe is lost, from “je ai”, where a letter has to go too.
    // It decides the rules attached to the fix and the stricter test before “y”.
    const bool letterAlone = first.lower.size() == 1 || first.lower == u"qu";
    // A capital inside a sentence is a letter or a name ("le C est").
    if (text::isUppercaseCharacter(text::characters(typedFirst).front()) && !text.startsSentence(i)) continue;
    // Unlike the first word, a capitalised second word is skipped even at the start of a sentence,
    // since it may be a name or an abbreviation.
    if (text::isUppercaseCharacter(text::characters(typedNext).front())) continue;
    // “je y” may become “j'y”, but “le yaourt” must not lose its article's vowel.
    if (next.lower.starts_with(u"y") && !elision->second.beforeY) continue;
    // “le onze” and “le oui” stay, yet “que un” does become “qu'un”, hence the exception for “que”
    // and “qu”.
    if (noElision.contains(next.lower) && first.lower != u"que" && first.lower != u"qu") continue;
    // Articles and "de" come before a noun, an adjective or a verb: before a
    // little word of its own "la" is "là" without its accent ("la ou").
    const bool article = first.lower == u"le" || first.lower == u"la" || first.lower == u"de" ||
                         first.lower == u"l" || first.lower == u"d";
    // So “de eau” becomes “d'eau”, while “la et” is left alone because no noun, adjective or verb
    // follows.
    if (article && littleWords.contains(next.lower)) continue;
    // A lone “s” is often a stray plural ending or a letter, so it is joined just before the few
    // words that commonly follow “s'”: “s il” gives “s'il”.
    if (first.lower == u"s" && !GrammarWords{u"il", u"ils", u"est", u"était", u"en", u"y"}.contains(next.lower))
      continue;
    // "ce" is elided before "est" and "était" only, "la" and "le" after
    // nothing that makes them a pronoun before a verb of its own.
    if ((first.lower == u"c" || first.lower == u"ce") && next.lower != u"est" && next.lower != u"était") continue;
    // The i > 0 test guards the look at the previous token. A pair right after a token of kind
    // other is left as typed.
    if (i > 0 && tokens[i - 1].kind == GrammarToken::Kind::other) continue;
    // Among lone letters, “j y” and “n y” are joined, while the others are too doubtful before
    // “y”.
    if (letterAlone && next.lower.starts_with(u"y") && first.lower != u"j" && first.lower != u"n") continue;
    // The second word is taken as typed, not from its lower-case form, so capitals further inside
    // it survive.
    const std::u16string replacement = std::u16string(elision->second.elided) + std::u16string(typedNext);
    // The span runs from the first word's start to the second word's end, so the space between
    // them disappears with the replacement.
    fixes.push_back({first.start, next.end, text.inTextStyle(replacement, typedFirst),
                     letterAlone ? elidedWithSpace : RuleSet{R::spacing, R::apostrophes, R::typos}});
  }
  // "si il": "s'il".
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    // “si” is not in the map above because it is elided before “il” and “ils” alone: “si elle” and
    // “si on” are correct and must stay.
    if (tokens[i].lower != u"si" || (tokens[i + 1].lower != u"il" && tokens[i + 1].lower != u"ils")) continue;
    if (tokens[i + 1].lineBreakBefore) continue;
    const std::u16string replacement = u"s'" + std::u16string(text.typed(tokens[i + 1]));
    fixes.push_back({tokens[i].start, tokens[i + 1].end, text.inTextStyle(replacement, text.typed(tokens[i])),
                     {R::spacing, R::apostrophes, R::typos}});
  }
}

// "il est aller", "elle est tomber": the participle of a verb that forms
// its past with "être", after a subject and a form of it, agreeing with the
// subject; none where the
// subject does not tell it ("nous", "vous").
std::u16string participleAfterEtre(std::u16string_view subject, std::u16string_view verb,
                                   std::u16string_view infinitive) {
  // Maps the subject to the ending that replaces “er”. “nous” and “vous” have no entry and so
  // yield no correction.
  static const std::map<std::u16string, std::u16string, std::less<>> endings{
      {u"je", u"é"}, {u"tu", u"é"}, {u"il", u"é"}, {u"on", u"é"}, {u"elle", u"ée"}, {u"ils", u"és"}, {u"elles", u"ées"}};
  // The negated forms are listed whole, since “n'est” is compared as one word.
  static const GrammarWords etre{u"suis", u"es", u"est", u"sont", u"étais", u"était", u"étaient", u"n'est",
                                 u"n'es", u"n'étais", u"n'était", u"n'étaient"};
  // The -er verbs that form their past with "être" ("il est boucher" is a
  // trade).
  static const GrammarWords withEtre{u"aller", u"arriver", u"entrer", u"rentrer", u"rester", u"retourner",
                                     u"tomber", u"monter", u"passer", u"décéder", u"retomber",
                                     u"remonter"};
  // With “elle”, “est” and “tomber”, the last two letters are cut to give “tomb”, and “ée” makes
  // it “tombée”. An empty result means no correction, and the caller relies on that. The cut needs
  // no length check because withEtre holds just verbs in “er”.
  const auto ending = endings.find(subject);
  if (ending == endings.end() || !etre.contains(verb) || !withEtre.contains(infinitive)) return {};
  return std::u16string(infinitive.substr(0, infinitive.size() - 2)) + ending->second;
}

// "il a manger", "je vais mangé": the participle after a form of "avoir"
// that follows its subject, the infinitive after a verb that takes one,
// where the dictionary knows both forms.
void participlesAndInfinitives(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords subjects{u"j'", u"tu", u"il", u"elle", u"on", u"nous", u"vous", u"ils", u"elles"};
  // These count as auxiliaries only right after a word from subjects. A bare “a” is often a
  // mistyped “à”, and “a manger” could then mean “à manger”.
  static const GrammarWords auxiliaries{u"ai", u"as", u"a", u"avons", u"avez", u"ont", u"avait", u"avais", u"avaient",
                                        u"aura", u"aurai", u"aurait", u"aurais"};
  // The subject or the negation is already part of these words, so no separate subject is
  // required: “Paul n'a pas manger” is caught through “n'a”.
  static const GrammarWords auxiliariesWithSubject{u"j'ai", u"j'avais", u"j'aurais", u"j'aurai", u"n'a", u"n'ai",
                                                   u"n'as", u"n'ont", u"n'avait", u"n'avais", u"n'avons", u"n'avez"};
  // Infinitives such as “aller” and “pouvoir” are included because they take another infinitive
  // too: “pour aller mangé” becomes “pour aller manger”.
  static const GrammarWords takeInfinitives{u"vais", u"vas", u"va", u"allons", u"allez", u"vont", u"peux", u"peut",
                                            u"pouvons", u"pouvez", u"peuvent", u"veux", u"veut", u"voulons",
                                            u"voulez", u"veulent", u"dois", u"doit", u"devons", u"devez", u"doivent",
                                            u"faut", u"aller", u"pouvoir", u"vouloir", u"devoir"};
  // Adverbs that may stand between the verb and the word under test. The backward walk steps over
  // them.
  static const GrammarWords inBetween{u"pas", u"jamais", u"déjà", u"bien", u"toujours", u"encore", u"rien",
                                      u"tout", u"beaucoup", u"trop", u"vraiment", u"enfin", u"souvent", u"plus"};
  // Object pronouns are stepped over as well, so “tu vas les mangé” still finds “vas”.
  static const GrammarWords pronouns{u"le", u"la", u"les", u"lui", u"leur", u"me", u"te", u"se", u"nous", u"vous",
                                     u"y", u"en"};
  const auto& tokens = text.tokens;
  // Starts at the second token, because a verb must come before the word.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const GrammarToken& word = tokens[i];
    // Only words typed wholly in lower case are tested, which leaves out names such as “Roger”.
    // The minimum of four letters leaves out short nouns in “er” such as “mer” and “fer”.
    if (!word.isWord() || text.typed(word) != word.lower || word.lower.size() < 4) continue;
    // For “il a pas encore manger”, back starts at “encore”, passes “pas” and stops at “a”. The
    // walk ends at index 0 at the latest, so the index cannot wrap.
    std::size_t back = i - 1;
    while (back > 0 && tokens[back].isWord() && (inBetween.contains(tokens[back].lower) ||
                                                 pronouns.contains(tokens[back].lower)))
      --back;
    const GrammarToken& verb = tokens[back];
    if (!verb.isWord()) continue;
    // The back > 0 test must come before the look at tokens[back - 1].
    const bool afterAuxiliary = auxiliariesWithSubject.contains(verb.lower) ||
                                (auxiliaries.contains(verb.lower) && back > 0 &&
                                 subjects.contains(tokens[back - 1].lower));
    // At most one of three cases fills this. After an auxiliary “manger” gives “mangé”. A form of
    // “être” has to stand directly before the word, with its subject before that, so “il est
    // aller” gives “allé”. After a verb that takes an infinitive, “mangé” gives “manger”.
    std::u16string wanted;
    if (afterAuxiliary && word.lower.ends_with(u"er"))
      wanted = word.lower.substr(0, word.lower.size() - 2) + u"é";
    else if (word.lower.ends_with(u"er") && back + 1 == i && back > 0)
      wanted = participleAfterEtre(tokens[back - 1].lower, verb.lower, word.lower);
    else if (takeInfinitives.contains(verb.lower) && word.lower.ends_with(u"é"))
      wanted = word.lower.substr(0, word.lower.size() - 1) + u"er";
    // The endings are swapped by spelling alone, so a noun in “er” could produce nonsense.
    // Requiring the dictionary to know both the typed and the new form filters that out.
    if (wanted.empty() || !isKnownAsWritten(wanted, CorrectionLanguage::french) ||
        !isKnownAsWritten(word.lower, CorrectionLanguage::french))
      continue;
    // Just the word itself is replaced. It was typed in lower case, so the new form needs no
    // matching to the typed style.
    fixes.push_back({word.start, word.end, std::move(wanted), grammar});
  }
}

// Data for “ils mange” and the like. After a preposition, as in “avec elles”, the pronoun is no
// subject. Several words in notVerbs end in “e”, so without the list “encore” could be taken for a
// verb and become “encorent”. “fait” and “sait” must be listed as irregular although they end in
// “ait”, because the ending swap would give “faient” where “font” is right. Regular verbs follow
// the endings: “parlait” gives “parlaient”, “mange” gives “mangent”.
const PluralAgreement& plurals() {
  static const PluralAgreement rule{
      .pronouns = {u"ils", u"elles"},
      .notAfter = {u"avec", u"pour", u"de", u"sans", u"chez", u"entre", u"à", u"par", u"sur", u"contre", u"vers",
                   u"qu'"},
      .notVerbs = {u"le", u"la", u"les", u"me", u"te", u"se", u"ne", u"en", u"y", u"leur", u"lui", u"nous",
                   u"vous", u"aussi", u"même", u"mêmes", u"seules", u"seuls", u"toutes", u"tous", u"tout",
                   u"ont", u"sont", u"et", u"ou", u"qui", u"que", u"donc", u"alors", u"pas", u"plus", u"bien",
                   u"encore", u"déjà", u"toujours", u"jamais", u"souvent", u"sauf"},
      .irregular = {{u"est", u"sont"}, {u"a", u"ont"}, {u"va", u"vont"}, {u"fait", u"font"}, {u"peut", u"peuvent"},
                    {u"veut", u"veulent"}, {u"doit", u"doivent"}, {u"sait", u"savent"}, {u"dit", u"disent"},
                    {u"prend", u"prennent"}, {u"vient", u"viennent"}, {u"met", u"mettent"}, {u"voit", u"voient"},
                    {u"était", u"étaient"}, {u"avait", u"avaient"}},
      .endings = {{u"ait", u"aient"}, {u"e", u"ent"}},
  };
  return rule;
}

// "les enfant", "des chose": the plural after a determiner that is only
// ever plural. "les" is also a pronoun before a verb ("Paul les aime", "il
// les lave, les sèche"): a determiner only after a word a noun follows.
void pluralsAfterDeterminers(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // “les” is left out on purpose and handled by the second call below, under a stricter condition.
  static const GrammarWords determiners{u"des", u"ces", u"mes", u"tes", u"ses", u"nos", u"vos", u"leurs",
                                        u"plusieurs", u"quelques", u"nombreux", u"nombreuses", u"aux"};
  // A subject or an object before "ses" makes it "s'est"; numbers stand
  // together ("des mille et une nuits").
  static const GrammarWords notAfter{u"je", u"j'", u"tu", u"il", u"elle", u"on", u"nous", u"vous", u"ils",
                                     u"elles", u"ne", u"qui", u"me", u"te", u"se", u"lui", u"le", u"ça", u"cela"};
  static const GrammarWords notBefore{u"un", u"une", u"deux", u"trois", u"quatre", u"cinq", u"six", u"sept",
                                      u"huit", u"neuf", u"dix", u"onze", u"douze", u"vingt", u"trente", u"cent",
                                      u"mille"};
  // “pour”, “de” and “sans” do not belong here: after them “les” can be a pronoun, as in “pour les
  // voir”, and the verb would be taken for a noun.
  static const GrammarWords beforeNouns{u"tous", u"toutes", u"dans", u"sur", u"sous", u"avec", u"chez", u"entre",
                                        u"vers", u"contre", u"parmi", u"pendant", u"selon", u"malgré", u"voici",
                                        u"voilà"};
  const auto& tokens = text.tokens;
  // Reads the token after the determiner without a bounds check, so it may be asked only about a
  // determiner that has a successor.
  auto beforeANoun = [&](std::size_t at) { return !notBefore.contains(tokens[at + 1].lower); };
  // These determiners are accepted by default and refused after a listed word. At the start of the
  // text nothing can speak against them, so position 0 passes.
  pluralAfterDeterminers(text, determiners, fixes, [&](std::size_t at) {
    return (at == 0 || !notAfter.contains(tokens[at - 1].lower)) && beforeANoun(at);
  });
  // Here the default is reversed: “les” needs a listed word before it. “dans les maison”
  // qualifies, “Paul les aime” does not, and a “les” that opens the text is left alone because
  // nothing shows its role.
  pluralAfterDeterminers(text, {u"les"}, fixes, [&](std::size_t at) {
    return at > 0 && beforeNouns.contains(tokens[at - 1].lower) && beforeANoun(at);
  });
}

}  // namespace

// Appends to fixes and does not clear it, so entries already there are kept. Each check sees the
// text as typed, not as corrected by an earlier one, so a new check cannot count on another's
// correction having been made. The calls determine the order in which fixes are added, which need
// not be their order in the text.
void frenchGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  doubledWords(text, doubled(), fixes);
  contractions(text, fixes);
  elisions(text, fixes);
  pluralAgreement(text, plurals(), fixes);
  participlesAndInfinitives(text, fixes);
  pluralsAfterDeterminers(text, fixes);
}

}  // namespace quellmar
