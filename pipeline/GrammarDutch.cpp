#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"
#include "pipeline/SpellCheck.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

const RuleSet grammar{R::grammar};

const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // 's morgens
          {{R::apostrophes}, u"~' [s] morgens|avonds|middags|nachts|ochtends|zondags|maandags|dinsdags|woensdags|donderdags|vrijdags|zaterdags|winters|zomers|namiddags|voormiddags|werelds|lands", u"'s"},
          // the verb after its subject
          {grammar, u"ik [heeft|hebt]", u"heb"},
          {grammar, u"hij|het [heb|hebt]", u"heeft"},
          {grammar, u"hij|het [ben|bent]", u"is"},
          {grammar, u"ik [is|bent]", u"ben"},
          {grammar, u"wij|we [is|ben|bent]", u"zijn"},
          {grammar, u"wij|we [heb|hebt|heeft]", u"hebben"},
          // the verb before "jij": its stem
          {grammar, u"[heeft|hebt] jij", u"heb"},
          {grammar, u"[bent] jij", u"ben"},
          {grammar, u"[komt] jij", u"kom"},
          {grammar, u"[gaat] jij", u"ga"},
          {grammar, u"[doet] jij", u"doe"},
          {grammar, u"[zegt] jij", u"zeg"},
          {grammar, u"[werkt] jij", u"werk"},
          {grammar, u"[woont] jij", u"woon"},
          {grammar, u"[wilt] jij", u"wil"},
          {grammar, u"[kunt] jij", u"kun"},
          {grammar, u"[zult] jij", u"zul"},
          // mijn and jouw before a noun
          {grammar, u"[me] fiets|auto|huis|moeder|vader|zus|broer|vriend|vriendin|telefoon|boek|kamer|baas|hond|kat|tas|jas|sleutels|ouders|kinderen|vrouw|zoon|dochter|familie|mening|laptop|computer|opa|oma", u"mijn"},
          {grammar, u"[jou] fiets|auto|huis|moeder|vader|zus|broer|vriend|vriendin|telefoon|boek|kamer|baas|hond|kat|tas|jas|sleutels|ouders|kinderen|vrouw|zoon|dochter|familie|mening|laptop|computer|opa|oma|eigen|beurt", u"jouw"},
          // "dan" after a comparative
          {grammar, u"@vergrotend [als] !je|het", u"dan"},
          // "zij" for "hun" as a subject
          {grammar, u"^ [hun] hebben|zijn|gaan|willen|kunnen|moeten|doen|komen|zeggen|weten|vinden|werken|wonen|waren|hadden|gingen|wilden|konden|moesten|deden|kwamen|zeiden", u"zij"},
      },
      {
          {u"vergrotend",
           {u"groter", u"kleiner", u"beter", u"slechter", u"ouder", u"jonger", u"sneller", u"langzamer", u"duurder",
            u"goedkoper", u"hoger", u"lager", u"zwaarder", u"mooier", u"langer", u"korter", u"makkelijker",
            u"moeilijker", u"sterker", u"zwakker", u"warmer", u"kouder", u"rijker", u"armer", u"drukker", u"stiller"}},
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

// "hij vind", "ik vindt", "wij loop": the d or t ending and the plural that
// the subject asks for, where the dictionary knows the form.
void verbEndings(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords notVerbs{u"wel", u"niet", u"ook", u"nog", u"al", u"dan", u"nu", u"er", u"het", u"de",
                                     u"een", u"maar", u"toch", u"zo", u"dus", u"echt", u"heel", u"erg", u"wat",
                                     u"dat", u"die", u"en", u"of", u"als", u"zelf", u"allemaal", u"samen", u"hier",
                                     u"daar", u"weer", u"net", u"pas", u"eens", u"even", u"altijd", u"nooit", u"ook",
                                     u"uit", u"bij", u"op", u"aan", u"in", u"met", u"voor", u"naar", u"om", u"af",
                                     u"mee", u"toe", u"door", u"over", u"onder", u"terug", u"thuis", u"weg"};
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
    // "wordt jij": before "jij" the stem alone.
    if (inverted.isWord() && tokens[i + 1].lower == u"jij" && !tokens[i + 1].lineBreakBefore &&
        inverted.lower.size() >= 4 && inverted.lower.ends_with(u"dt") && !text.isShouted(inverted) &&
        isKnownAsWritten(inverted.lower.substr(0, inverted.lower.size() - 1), dutch))
      fixes.push_back({inverted.start, inverted.end,
                       text.inTextStyle(inverted.lower.substr(0, inverted.lower.size() - 1), text.typed(inverted)),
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
      if (presentSubjects.contains(inverted.lower) && n.ends_with(u"d") && !n.ends_with(u"dd") &&
          isCommonForm(stem + u"t") && !isCommonForm(n + u"t"))
        fixes.push_back({next.start, next.end, text.inTextStyle(stem + u"t", text.typed(next)), grammar});
      else if (auxiliaries.contains(inverted.lower) && n.ends_with(u"t") && !n.ends_with(u"dt") &&
               isCommonForm(stem + u"d"))
        fixes.push_back({next.start, next.end, text.inTextStyle(stem + u"d", text.typed(next)), grammar});
    }
    const GrammarToken& subject = tokens[i];
    const GrammarToken& verb = tokens[i + 1];
    if (!subject.isWord() || !verb.isWord() || verb.lineBreakBefore || notVerbs.contains(verb.lower)) continue;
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
      std::vector<std::u16string> candidates;
      std::u16string base = stem;
      if (base.ends_with(u"f")) base.back() = u'v';
      else if (base.ends_with(u"s")) base.back() = u'z';
      candidates.push_back(base + u"en");
      if (base.size() >= 3 && base[base.size() - 2] == base[base.size() - 3] && isVowel(base[base.size() - 2]))
        candidates.push_back(base.substr(0, base.size() - 2) + base.substr(base.size() - 1) + u"en");
      if (base.size() >= 2 && isVowel(base[base.size() - 2]) && !isVowel(base.back()))
        candidates.push_back(base + base.back() + u"en");
      std::vector<std::u16string> known;
      for (std::u16string& candidate : candidates)
        if (isKnownAsWritten(candidate, dutch)) known.push_back(std::move(candidate));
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
}

}  // namespace quellmar
