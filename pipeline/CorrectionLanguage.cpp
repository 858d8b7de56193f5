/*
 * Holds what is fixed about each corrected language in one table and answers the lookups from it.
 * factsOf() indexes the table by the enumerator's value, so the rows must stand in the order of
 * the enum. The default rules are collected from the examples, and the default languages come from
 * matching the user's locale identifiers against the codes in the table. Tables and defaults are
 * function-local statics, built on first use, so none depends on the order in which source files
 * are initialised.
 */
#include "pipeline/CorrectionLanguage.h"

#include <array>

#include "platform/locale/PreferredLanguages.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

struct LanguageFacts {
  std::string_view displayName;
  std::string_view code;
  // Also the source of defaultRules(): removing a rule's only example takes that rule out of the
  // language's defaults. German, Spanish and Portuguese have no apostrophe example, so their
  // defaults lack that rule.
  std::vector<RuleExample> examples;
};

// A missing row would still compile and leave an entry with empty texts and no examples. The
// sentence-ending examples keep their lower-case start, so that the pair shows its own rule alone.
// The double spaces in the spacing examples are the mistake being shown: collapsing them would
// make both sides equal.
const std::array<LanguageFacts, 7>& facts() {
  static const std::array<LanguageFacts, 7> table{{
      {"English",
       "en",
       {{R::typos, u"teh meeting", u"the meeting"},
        {R::grammar, u"she go home", u"she goes home"},
        {R::capitalisation, u"hello there", u"Hello there"},
        {R::nounCapitalisation, u"i work at google", u"I work at Google"},
        {R::apostrophes, u"its ready", u"it's ready"},
        {R::commas, u"well done everyone", u"well done, everyone"},
        {R::sentenceEndings, u"see you tomorrow", u"see you tomorrow."},
        {R::otherPunctuation, u"really?!", u"really?"},
        {R::spacing, u"hello  world", u"hello world"}}},
      {"German",
       "de",
       {{R::typos, u"der Termn", u"der Termin"},
        {R::grammar, u"wegen dem Termin", u"wegen des Termins"},
        {R::umlauts, u"gruesse", u"grüße"},
        {R::capitalisation, u"hallo zusammen", u"Hallo zusammen"},
        {R::nounCapitalisation, u"ein test", u"ein Test"},
        {R::commas, u"ich hoffe dass es passt", u"ich hoffe, dass es passt"},
        {R::sentenceEndings, u"bis morgen", u"bis morgen."},
        {R::otherPunctuation, u"wirklich?!", u"wirklich?"},
        {R::spacing, u"hallo  welt", u"hallo welt"}}},
      {"French",
       "fr",
       {{R::typos, u"le rendez-vus", u"le rendez-vous"},
        {R::grammar, u"ils mange", u"ils mangent"},
        {R::nounCapitalisation, u"je travaille chez google", u"je travaille chez Google"},
        {R::capitalisation, u"bonjour à tous", u"Bonjour à tous"},
        {R::apostrophes, u"j ai compris", u"j'ai compris"},
        {R::commas, u"si tu peux dis-moi", u"si tu peux, dis-moi"},
        {R::sentenceEndings, u"à demain", u"à demain."},
        {R::otherPunctuation, u"vraiment?!", u"vraiment ?"},
        {R::spacing, u"bonjour  à tous", u"bonjour à tous"}}},
      {"Spanish",
       "es",
       {{R::typos, u"la reunon", u"la reunión"},
        {R::grammar, u"ellos come", u"ellos comen"},
        {R::nounCapitalisation, u"trabajo en google", u"trabajo en Google"},
        {R::capitalisation, u"hola a todos", u"Hola a todos"},
        {R::commas, u"si puedes avísame", u"si puedes, avísame"},
        {R::sentenceEndings, u"hasta mañana", u"hasta mañana."},
        {R::otherPunctuation, u"de verdad?", u"¿de verdad?"},
        {R::spacing, u"hola  a todos", u"hola a todos"}}},
      {"Italian",
       "it",
       {{R::typos, u"la riunone", u"la riunione"},
        {R::grammar, u"loro mangia", u"loro mangiano"},
        {R::nounCapitalisation, u"lavoro in google", u"lavoro in Google"},
        {R::capitalisation, u"ciao a tutti", u"Ciao a tutti"},
        {R::apostrophes, u"l idea", u"l'idea"},
        {R::commas, u"se puoi fammi sapere", u"se puoi, fammi sapere"},
        {R::sentenceEndings, u"a domani", u"a domani."},
        {R::otherPunctuation, u"davvero?!", u"davvero?"},
        {R::spacing, u"ciao  a tutti", u"ciao a tutti"}}},
      {"Dutch",
       "nl",
       {{R::typos, u"de vergaderng", u"de vergadering"},
        {R::grammar, u"zij loop", u"zij lopen"},
        {R::nounCapitalisation, u"ik werk bij google", u"ik werk bij Google"},
        {R::capitalisation, u"hallo allemaal", u"Hallo allemaal"},
        {R::apostrophes, u"s morgens", u"'s morgens"},
        {R::commas, u"als je kunt laat het weten", u"als je kunt, laat het weten"},
        {R::sentenceEndings, u"tot morgen", u"tot morgen."},
        {R::otherPunctuation, u"echt?!", u"echt?"},
        {R::spacing, u"hallo  allemaal", u"hallo allemaal"}}},
      {"Portuguese",
       "pt",
       {{R::typos, u"a reunio", u"a reunião"},
        {R::grammar, u"eles come", u"eles comem"},
        {R::nounCapitalisation, u"trabalho na google", u"trabalho na Google"},
        {R::capitalisation, u"olá a todos", u"Olá a todos"},
        {R::commas, u"se puderes avisa-me", u"se puderes, avisa-me"},
        {R::sentenceEndings, u"até amanhã", u"até amanhã."},
        {R::otherPunctuation, u"a sério?!", u"a sério?"},
        {R::spacing, u"olá  a todos", u"olá a todos"}}},
  }};
  return table;
}

// Not range-checked: a number cast to the enum must first be known to lie between 0 and 6.
const LanguageFacts& factsOf(CorrectionLanguage language) { return facts()[static_cast<std::size_t>(language)]; }

}  // namespace

std::string_view displayName(CorrectionLanguage language) { return factsOf(language).displayName; }

std::string_view nlLanguage(CorrectionLanguage language) { return factsOf(language).code; }

// The comparison is exact, so "EN" or "en-GB" finds nothing; a locale identifier has to be reduced
// to its language code first.
std::optional<CorrectionLanguage> languageOfCode(std::string_view code) {
  for (CorrectionLanguage language : allCases<CorrectionLanguage>())
    if (nlLanguage(language) == code) return language;
  return std::nullopt;
}

const std::vector<RuleExample>& examples(CorrectionLanguage language) { return factsOf(language).examples; }

const RuleSet& defaultRules(CorrectionLanguage language) {
  static const std::array<RuleSet, 7> rules = [] {
    std::array<RuleSet, 7> out;
    for (CorrectionLanguage l : allCases<CorrectionLanguage>())
      for (const RuleExample& example : examples(l)) out[static_cast<std::size_t>(l)].insert(example.rule);
    return out;
  }();
  return rules[static_cast<std::size_t>(language)];
}

// Given the codes fr, pl and en, the result holds English and French: Polish is not among the
// corrected languages, and the set sorts by enumerator, so the user's order of preference is lost.
// Two English locales count once.
LanguageSet preferredCorrectionLanguages(const std::vector<std::string>& identifiers) {
  LanguageSet out;
  for (const std::string& identifier : identifiers) {
    const auto code = platform::languageCode(identifier);
    if (!code) continue;
    if (const auto language = languageOfCode(*code)) out.insert(*language);
  }
  // Reached for an empty list as well as for one without a corrected language, so the result has
  // at least one member.
  if (out.empty()) out.insert(CorrectionLanguage::english);
  return out;
}

const LanguageSet& preferredCorrectionLanguages() {
  // A change of the user's language list after the first call shows only when the process starts
  // again.
  static const LanguageSet preferred = preferredCorrectionLanguages(platform::preferredLanguages());
  return preferred;
}

}  // namespace quellmar
