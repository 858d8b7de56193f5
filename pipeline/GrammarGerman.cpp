#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"
#include "pipeline/SpellCheck.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

const RuleSet grammar{R::grammar};

const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // "Ich hoffe, das es passt": after a verb of saying or thinking,
          // "das" before a subject is "dass"
          {grammar, u"@meinen , [das] @subjekt", u"dass"},
          {grammar, u"@meinen [das] @subjekt", u"dass"},
          {grammar, u"ohne|sodass [das] @subjekt", u"dass"},
          {grammar, u", so [das] @subjekt", u"dass"},
          {{R::spacing}, u"^ [nach dem] ich|du|er|sie|es|wir|ihr|man", u"nachdem"},
          // the case a preposition asks for
          {grammar, u"mit|von|zu|bei|aus|nach|seit|gegenüber [mich]", u"mir"},
          {grammar, u"mit|von|zu|bei|aus|nach|seit|gegenüber [dich]", u"dir"},
          {grammar, u"für|ohne|gegen|durch [mir]", u"mich"},
          {grammar, u"für|ohne|gegen|durch [dir]", u"dich"},
          // wird for wir after its subject
          {grammar, u"^ er|es|man [wir] !sind|waren", u"wird"},
          // wieder for wider: again
          {{R::typos}, u"immer|schon|nie|gleich|bald|morgen|heute|nun|jetzt|dann|endlich|sofort [wider]", u"wieder"},
          {{R::typos}, u"[wider] da|zurück|mal|einmal|gut|gesund|neu|nicht|zuhause|hier|kommen|gehen|sehen|treffen|fahren", u"wieder"},
          // seid for seit before a time
          {grammar, u"[seid] gestern|heute|jahren|monaten|wochen|tagen|stunden|minuten|langem|kurzem|wann|einiger|vielen|damals|letztem|letzter|letzten|ewigkeiten|jeher|neuestem|kurzer|längerem", u"seit"},
          {grammar, u"^ ihr [seit] !jahren|monaten|wochen|tagen|langem|kurzem", u"seid"},
          {grammar, u"[seid] @zahl jahren|monaten|wochen|tagen|stunden|minuten|jahrzehnten", u"seit"},
          {grammar, u"~ihr [seid] montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag|januar|februar|märz|april|mai|juni|juli|august|september|oktober|november|dezember|anfang", u"seit"},
          {grammar, u"wann [seit] ihr", u"seid"},
          // nouns written with their capital in set phrases
          {{R::nounCapitalisation}, u"nach|zu|von [hause]", u"Hause"},
          {{R::nounCapitalisation}, u"vielen|herzlichen|besten|schönen|tausend|recht [dank]", u"Dank"},
          // "wie" after a comparative
          {grammar, u"@komparativ [wie] !immer|gesagt|gewohnt|erwartet|geplant|bisher|früher|vorher", u"als"},
          // the verb after its subject
          {grammar, u"~das|dem|des|ein|mein|sein|kein ich [bist|ist|sind|seid]", u"bin"},
          {grammar, u"~das|dem|des|ein|mein|sein|kein ich [hast|hat|habt]", u"habe"},
          {grammar, u"du [bin|ist|sind|seid]", u"bist"},
          {grammar, u"du [habe|hat|haben|habt]", u"hast"},
          {grammar, u"er [bin|bist|sind|seid]", u"ist"},
          {grammar, u"er [habe|hast|haben|habt]", u"hat"},
          {grammar, u"wir [bin|bist|ist|seid]", u"sind"},
          {grammar, u"wir [habe|hast|hat|habt]", u"haben"},
      },
      {
          {u"meinen",
           {u"glaube", u"glaubst", u"glaubt", u"glauben", u"hoffe", u"hoffst", u"hofft", u"hoffen", u"denke",
            u"denkst", u"denkt", u"denken", u"dachte", u"dachten", u"weiß", u"weißt", u"wusste", u"wussten",
            u"finde", u"findest", u"findet", u"meine", u"meinst", u"meint", u"sagte", u"sagt", u"sagen",
            u"gesagt", u"gehört", u"gedacht", u"gehofft", u"geglaubt", u"sicher", u"froh", u"bewusst",
            u"überzeugt", u"schreibt", u"schrieb", u"versprochen", u"verspreche", u"zeigt", u"bedeutet",
            u"heißt", u"klar", u"erwarte", u"fürchte", u"befürchte", u"vermute", u"merke", u"bemerkt",
            u"sehe", u"siehst", u"sieht"}},
          {u"zahl", {u"zwei", u"drei", u"vier", u"fünf", u"sechs", u"sieben", u"acht", u"neun", u"zehn", u"elf",
                     u"zwölf", u"zwanzig", u"vielen", u"einigen", u"mehreren", u"wenigen", u"ein", u"paar"}},
          {u"subjekt", {u"ich", u"du", u"er", u"sie", u"es", u"wir", u"ihr", u"man", u"jemand", u"niemand"}},
          {u"komparativ",
           {u"besser", u"schlechter", u"größer", u"kleiner", u"älter", u"jünger", u"schneller", u"langsamer",
            u"länger", u"kürzer", u"höher", u"niedriger", u"billiger", u"teurer", u"schöner", u"lieber",
            u"anders", u"weniger", u"einfacher", u"schwieriger", u"leichter", u"schwerer", u"stärker",
            u"schwächer", u"wärmer", u"kälter", u"öfter", u"später", u"weiter", u"näher"}},
      }};
  return table;
}

const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"und", u"oder", u"aber", u"in", u"im", u"mit", u"von", u"vom", u"zu", u"zum", u"zur", u"auf",
                     u"für", u"bei", u"beim", u"nach", u"aus", u"ich", u"wir", u"ist", u"sind", u"nicht", u"auch",
                     u"ein", u"eine", u"einen", u"einem", u"einer", u"dass", u"wenn", u"weil", u"ob", u"über", u"unter",
                     u"an", u"am", u"ins", u"vor", u"habe", u"hat", u"haben", u"wird", u"werden", u"kann", u"noch",
                     u"schon", u"so", u"sehr", u"mich", u"mir", u"dich", u"dir"},
      .longFrom = 4,
      .mayStandTwice = {u"ganz", u"immer", u"nein", u"bitte", u"danke", u"schnell", u"hallo", u"genau",
                        u"komm", u"warte", u"doch", u"viel", u"mehr", u"lange", u"langsam", u"wieder", u"sein", u"hier", u"jetzt", u"okay", u"tschüss",
                        u"schritt"},
  };
  return words;
}

// "wegen dem Termin": the case the preposition asks for, "wegen des
// Termins", where the noun's genitive is a word.
void genitiveAfterPrepositions(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords prepositions{u"wegen", u"trotz", u"während", u"statt", u"anstatt", u"innerhalb",
                                         u"außerhalb"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const GrammarToken& article = tokens[i + 1];
    const GrammarToken& noun = tokens[i + 2];
    if (!tokens[i].isWord() || !prepositions.contains(tokens[i].lower) || article.lower != u"dem" ||
        !noun.isWord() || noun.lineBreakBefore)
      continue;
    const std::u16string_view typed = text.typed(noun);
    // A noun, written with its capital, whose genitive takes an s.
    if (typed.empty() || typed.front() < u'A' || typed.front() > u'Z' || typed.ends_with(u"s") ||
        typed.ends_with(u"ß") || typed.ends_with(u"x") || typed.ends_with(u"z"))
      continue;
    std::u16string genitive;
    for (std::u16string_view ending : {u"s", u"es"}) {
      std::u16string candidate = std::u16string(typed) + std::u16string(ending);
      if (isKnownAsWritten(candidate, CorrectionLanguage::german)) {
        genitive = std::move(candidate);
        break;
      }
    }
    if (genitive.empty() || !isKnownAsWritten(typed, CorrectionLanguage::german)) continue;
    fixes.push_back({article.start, article.end, text.inTextStyle(u"des", text.typed(article)), grammar});
    fixes.push_back({noun.start, noun.end, std::move(genitive), grammar});
  }
}

// Whether the sentence before token `at` names a thing with a neuter
// determiner ("das Buch", "ein neues Buch"), which "das" after a comma may
// refer back to ("Ich gebe dir das Buch zurück, das ich …").
bool neuterNounBefore(const GrammarText& text, std::size_t at) {
  static const GrammarWords neuter{u"das", u"dieses", u"jenes", u"jedes", u"welches", u"manches", u"ein", u"kein",
                                   u"mein", u"dein", u"sein", u"ihr", u"unser", u"euer"};
  const auto& tokens = text.tokens;
  for (std::size_t i = at; i > 0 && !text.startsSentence(i); --i) {
    const std::u16string_view typed = text.typed(tokens[i]);
    if (!tokens[i].isWord() || typed == tokens[i].lower) continue;
    // A noun, after its determiner and up to two adjectives.
    for (std::size_t back = i - 1, words = 0; words < 3 && tokens[back].isWord(); --back, ++words) {
      if (neuter.contains(tokens[back].lower)) return true;
      if (back == 0) break;
    }
  }
  return false;
}

// ", das ich …", ", den es …": after a comma that follows no noun (a word
// written in lower case) and before a subject, "das" begins a clause of
// its own as "dass", and "den" one as "denn"; a relative pronoun follows a
// noun or a word such as "alles".
void conjunctionsAfterAComma(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords subjects{u"ich", u"du", u"er", u"sie", u"es", u"wir", u"ihr", u"man"};
  static const GrammarWords takeRelatives{u"alles", u"etwas", u"nichts", u"vieles", u"weniges", u"das", u"dies",
                                          u"dieses", u"jenes", u"eines", u"eins", u"keines", u"jedes", u"manches",
                                          u"einiges", u"folgendes", u"es", u"jeden", u"einen", u"keinen", u"den",
                                          u"diesen", u"jenen", u"ihn", u"jemanden", u"niemanden", u"denjenigen",
                                          u"dasjenige", u"dasselbe", u"denselben", u"mich", u"dich", u"uns", u"euch", u"dem", u"der",
                                          u"die", u"einzige", u"einzigen", u"erste", u"ersten", u"letzte", u"letzten",
                                          u"beste", u"besten", u"andere", u"anderen", u"nächste", u"nächsten"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 1; i + 2 < tokens.size(); ++i) {
    const GrammarToken& comma = tokens[i];
    const GrammarToken& word = tokens[i + 1];
    const GrammarToken& before = tokens[i - 1];
    if (text.typed(comma) != u"," || !word.isWord() || !tokens[i + 2].isWord()) continue;
    if (!subjects.contains(tokens[i + 2].lower) || text.typed(word) != word.lower) continue;
    if (word.lower != u"das" && word.lower != u"den") continue;
    if (!before.isWord() || text.typed(before) != before.lower || takeRelatives.contains(before.lower) ||
        !isKnownAsWritten(before.lower, CorrectionLanguage::german))
      continue;
    if (word.lower == u"das" && neuterNounBefore(text, i)) continue;
    fixes.push_back({word.start, word.end, word.lower == u"das" ? u"dass" : u"denn", grammar});
  }
}

// "das auto", "beim essen": a noun after a determiner, and an infinitive
// used as one after "beim", "zum", "vom" or "ins", written without its
// capital.
void nounCapitals(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  static const GrammarWords determiners{
      u"der", u"die", u"das", u"dem", u"den", u"des", u"ein", u"eine", u"einen", u"einem", u"einer", u"eines",
      u"kein", u"keine", u"keinen", u"keinem", u"keiner", u"keines", u"mein", u"meine", u"meinen", u"meinem",
      u"meiner", u"meines", u"dein", u"deine", u"deinen", u"deinem", u"deiner", u"deines", u"sein", u"seine",
      u"seinen", u"seinem", u"seiner", u"seines", u"unser", u"unsere", u"unseren", u"unserem", u"unserer",
      u"dieser", u"diese", u"dieses", u"diesen", u"diesem", u"jeder", u"jede", u"jedes", u"jeden", u"jedem",
      u"im", u"am", u"zum", u"zur", u"vom", u"beim", u"ins", u"ans"};
  static const GrammarWords beforeInfinitives{u"beim", u"zum", u"vom", u"ins"};
  // Adjectives and numbers these take in lower case ("zum ersten Mal",
  // "zum einen").
  static const GrammarWords notInfinitives{u"einen", u"anderen", u"zweiten", u"dritten", u"vierten", u"fünften",
                                           u"ganzen", u"gleichen", u"selben", u"übrigen", u"guten", u"großen",
                                           u"kleinen", u"neuen", u"alten", u"schönen", u"offenen", u"eigenen"};
  const auto& tokens = text.tokens;
  auto lowerCaseWord = [&](std::size_t at) {
    return tokens[at].isWord() && text.typed(tokens[at]) == tokens[at].lower && !tokens[at].lineBreakBefore;
  };
  auto capitalised = [](std::u16string_view word) { return text::withFirstCharacterUppercased(word); };
  // Text written all in lower case leaves its nouns so ("ich mag das haus").
  auto inLowerCaseSentence = [&](std::size_t at) {
    while (at > 0 && !text.startsSentence(at)) --at;
    return lowerCaseWord(at);
  };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (!lowerCaseWord(i) || !tokens[i - 1].isWord() || inLowerCaseSentence(i)) continue;
    const std::u16string& word = tokens[i].lower;
    // Up to two adjectives between the determiner and the noun.
    std::size_t back = i - 1;
    for (int adjectives = 0; adjectives < 2 && back > 0 && !determiners.contains(tokens[back].lower) &&
                             lowerCaseWord(back) && isKnownAsWritten(tokens[back].lower, CorrectionLanguage::german);
         ++adjectives)
      --back;
    // A word before a noun is an adjective ("die schweizer Berge").
    const bool nextIsNoun = i + 1 < tokens.size() && tokens[i + 1].isWord() && !lowerCaseWord(i + 1);
    if (determiners.contains(tokens[back].lower) && !nextIsNoun && !isKnownAsWritten(word, CorrectionLanguage::german) &&
        isKnownAsWritten(capitalised(word), CorrectionLanguage::german)) {
      fixes.push_back({tokens[i].start, tokens[i].end, capitalised(word), {R::nounCapitalisation}});
      continue;
    }
    // The infinitive ends its phrase: a verb or the clause's end follows.
    const bool beforeAVerb = text.endsClauseAfter(i) || (i + 1 < tokens.size() && lowerCaseWord(i + 1) &&
                                                         tokens[i + 1].lower.ends_with(u"t"));
    if (beforeInfinitives.contains(tokens[i - 1].lower) && word.size() > 4 && word.ends_with(u"en") &&
        !word.ends_with(u"sten") && !notInfinitives.contains(word) && beforeAVerb &&
        isKnownAsWritten(word, CorrectionLanguage::german))
      fixes.push_back({tokens[i].start, tokens[i].end, capitalised(word), {R::nounCapitalisation}});
  }
}

}  // namespace

void germanGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  doubledWords(text, doubled(), fixes);
  genitiveAfterPrepositions(text, fixes);
  conjunctionsAfterAComma(text, fixes);
  nounCapitals(text, fixes);
}

}  // namespace quellmar
