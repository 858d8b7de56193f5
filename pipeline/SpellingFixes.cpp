#include "pipeline/SpellingFixes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "pipeline/ChunkLexicon.h"
#include "pipeline/Contractions.h"
#include "pipeline/SpellCheck.h"
#include "pipeline/TypoCost.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

// A fix must cost no more than this, and a fix of what may be a name (a
// capitalised word inside a sentence, a compound of known words) no more
// than the stricter limit; the next candidate must cost at least the margin
// more. Candidates beyond the first few dozen are never the intended word.
constexpr double fixLimit = 1.0;
constexpr double nameLimit = 0.55;
constexpr double compoundLimit = 0.8;
constexpr double margin = 0.2;
// Between candidates that close, the one written at least `moreCommon` times
// as often wins; a candidate up to `doubtMargin` dearer written
// `farMoreCommon` times as often as the cheapest leaves the fix in doubt.
// Words the counts do not hold count as written `rareWord` times in a
// million (the counts stop near one in a million).
constexpr double moreCommon = 10;
constexpr double farMoreCommon = 100;
constexpr double farMoreCommonThanUnwritten = 20;
constexpr double doubtMargin = 0.35;
constexpr double rareWord = 0.1;
constexpr double commonWord = 1;
constexpr double veryCommonWord = 100;
constexpr double commonSlipCost = 0.5;
// What an accent left off costs, the cheapest slip, and one typed on a short
// word that has none ("quì", "fà", "fué").
constexpr double accentOnlyCost = 0.2;
constexpr double accentOnShortWord = 0.4;
// Costs are sums of a few fractions: compare them with room for rounding.
constexpr double rounding = 1e-9;
// A candidate the text itself uses elsewhere is that much likelier.
constexpr double usedInText = 0.2;
// What an apostrophe left out costs before a final s, where a plural is as
// likely ("lifes": "life's" or "lives"), and what a German noun written in
// lower case costs.
constexpr double possessiveLeftOut = 0.8;
constexpr double nounInLowerCase = 0.4;
// What a blank left out between two words costs, and how often one of
// them must be written, as the language's commonest words are.
constexpr double blankLeftOut = 0.6;
constexpr double functionWord = 1000;
constexpr double pairedOverChance = 20;
constexpr double perMillion = 1e6;
constexpr std::size_t candidatesWeighed = 40;
constexpr std::size_t apostropheFromStart = 5;
constexpr std::size_t apostropheFromEnd = 3;
constexpr std::size_t shortWord = 3;
// The longest elision before an apostrophe ("dell'", "quell'").
constexpr std::size_t maxElision = 5;
// A word with more spellings than this to try keeps its spelling.
constexpr std::size_t maxUmlautSpellings = 6;

enum class LetterCase { lower, capitals, capitalised, mixed };

LetterCase letterCase(std::u16string_view word) {
  if (!text::anyCharacter(word, text::isUppercaseCharacter)) return LetterCase::lower;
  if (!text::anyCharacter(word, text::isLowercaseCharacter) && text::countCharacters(word, text::is::letter) > 1) {
    return LetterCase::capitals;
  }
  const std::u16string_view first = text::characterAfter(word, 0);
  const bool restLower = !text::anyCharacter(word.substr(first.size()), text::isUppercaseCharacter);
  return text::isUppercaseCharacter(first) && restLower ? LetterCase::capitalised : LetterCase::mixed;
}

std::u16string capitalised(std::u16string_view word) { return text::withFirstCharacterUppercased(text::lowercased(word)); }

bool isApostrophe(char16_t c) { return c == u'\'' || c == u'\u2019'; }
bool isJoiner(char16_t c) { return c == u'-' || isApostrophe(c); }

// A whitespace-separated piece of the chunk and the word inside it.
struct Piece {
  std::size_t start = 0, end = 0;          // the piece
  std::size_t coreStart = 0, coreEnd = 0;  // without leading and trailing punctuation and symbols
};

std::vector<Piece> pieces(std::u16string_view text) {
  std::vector<Piece> out;
  std::size_t at = 0;
  for (std::u16string_view piece : text::splitAtWhitespace(text)) {
    at = text.find(piece, at);
    Piece p{at, at + piece.size(), at, at + piece.size()};
    const auto characters = text::characters(piece);
    std::size_t offset = 0;
    for (std::u16string_view c : characters) {
      if (!text::is::punctuationOrSymbol(c)) break;
      offset += c.size();
    }
    p.coreStart = at + offset;
    std::size_t back = piece.size();
    for (auto c = characters.rbegin(); c != characters.rend() && back > offset; ++c) {
      if (!text::is::punctuationOrSymbol(*c)) break;
      back -= c->size();
    }
    p.coreEnd = at + back;
    out.push_back(p);
    at = p.end;
  }
  return out;
}

// Letters, with hyphens and apostrophes only between them.
bool isPlainWord(std::u16string_view core) {
  if (core.empty() || isJoiner(core.front()) || isJoiner(core.back())) return false;
  for (std::u16string_view c : text::characters(core)) {
    if (!text::isLetter(c) && !(c.size() == 1 && isJoiner(c.front()))) return false;
  }
  return true;
}

bool holdsMarker(std::u16string_view piece) {
  for (std::size_t at = piece.find(u"ZQX"); at != std::u16string_view::npos; at = piece.find(u"ZQX", at + 1)) {
    if (at + 3 < piece.size() && piece[at + 3] >= u'0' && piece[at + 3] <= u'9') return true;
  }
  return false;
}

// English writes the pronoun "I" in capitals: a piece that is a lone "i",
// perhaps before a comma or another mark that ends a clause ("(i)" lists).
bool isLonePronounI(std::u16string_view piece, CorrectionLanguage language) {
  if (language != CorrectionLanguage::english || piece.empty() || piece.front() != u'i') return false;
  return piece.size() == 1 || (piece.size() == 2 && std::u16string_view(u",;:!?").find(piece[1]) != std::u16string_view::npos);
}

// Whether the piece's word is cut short on purpose: an abbreviation, its
// point before a number or a word in lower case ("Hauptstr. 5", "ca.
// zehn"); a short word elided at its start ("'ne", "'nen"); a capitalised
// word without a vowel, as key labels ("Strg").
bool isShortened(std::u16string_view text, const Piece& piece, const Piece* next) {
  const std::u16string_view core = text.substr(piece.coreStart, piece.coreEnd - piece.coreStart);
  const std::size_t letters = text::countCharacters(core, text::is::letter);
  if (piece.coreEnd < piece.end && text[piece.coreEnd] == u'.' && next && next->start < next->end) {
    const std::u16string_view after = text::characterAfter(text, next->start);
    if (text::isNumber(after) || text::isLowercaseCharacter(after)) return true;
  }
  if (piece.coreStart > piece.start && isApostrophe(text[piece.coreStart - 1]) && letters <= 3) return true;
  const std::u16string bare = text::folded(text::lowercased(core), text::Folding::diacritics);
  return letters >= 2 && text::isUppercaseCharacter(text::characterAfter(text, piece.coreStart)) &&
         bare.find_first_of(u"aeiouy") == std::u16string::npos;
}

bool endsSentence(std::u16string_view piece) {
  return !piece.empty() && std::u16string_view(u".!?\u2026:").find(piece.back()) != std::u16string_view::npos;
}

// isKnownWord's forms, each taken whole.
bool isKnownWhole(std::u16string_view word, CorrectionLanguage language) {
  return isKnownAsWritten(word, language) || isKnownAsWritten(text::lowercased(word), language) ||
         isKnownAsWritten(capitalised(word), language);
}

struct Spelling {
  std::size_t at;             // UTF-16 offset in the word
  std::u16string_view typed;  // "ae", "Oe", "ss", ...
  std::u16string_view umlaut;
};

// Where the word writes ae, oe, ue or ss (in either case) for an umlaut or ß.
std::vector<Spelling> umlautSpellings(std::u16string_view word) {
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 7> forms{{
      {u"ae", u"ä"}, {u"oe", u"ö"}, {u"ue", u"ü"}, {u"Ae", u"Ä"}, {u"Oe", u"Ö"}, {u"Ue", u"Ü"}, {u"ss", u"ß"},
  }};
  std::vector<Spelling> found;
  for (std::size_t at = 0; at + 1 < word.size();) {
    auto form = std::ranges::find_if(forms, [&](const auto& f) { return word.substr(at, 2) == f.first; });
    if (form == forms.end()) {
      ++at;
      continue;
    }
    found.push_back({at, form->first, form->second});
    at += 2;
  }
  return found;
}

// The word with umlauts for some of its spellings, fewest replacements
// first, when the spell checker knows that form.
std::optional<std::u16string> knownUmlautForm(std::u16string_view word) {
  const std::vector<Spelling> spellings = umlautSpellings(word);
  if (spellings.empty() || spellings.size() > maxUmlautSpellings) return std::nullopt;
  std::vector<unsigned> choices;
  for (unsigned choice = 1; choice < (1u << spellings.size()); ++choice) choices.push_back(choice);
  std::ranges::stable_sort(choices, {}, [](unsigned choice) { return std::popcount(choice); });
  for (unsigned choice : choices) {
    std::u16string form;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < spellings.size(); ++i) {
      if (!(choice & (1u << i))) continue;
      form.append(word.substr(copied, spellings[i].at - copied)).append(spellings[i].umlaut);
      copied = spellings[i].at + spellings[i].typed.size();
    }
    form.append(word.substr(copied));
    if (isKnownAsWritten(form, CorrectionLanguage::german)) return form;
  }
  return std::nullopt;
}

// The word with ss for its ß, where the reformed spelling writes ss after a
// short vowel and the dictionary knows only that form ("daß": "dass").
std::optional<std::u16string> reformedSpelling(std::u16string_view word) {
  if (word.find(u'ß') == std::u16string_view::npos) return std::nullopt;
  std::u16string form(word);
  for (std::size_t at = form.find(u'ß'); at != std::u16string::npos; at = form.find(u'ß', at)) form.replace(at, 1, u"ss");
  if (!isKnownAsWritten(form, CorrectionLanguage::german)) return std::nullopt;
  return form;
}

struct Candidate {
  std::u16string word;
  double cost;
  std::size_t rank;
  double frequency = 0;  // per million words
};

// How often the candidate is written: a word as its counts have it; two
// words, which the counts do not pair, as often as they would meet by
// chance times what a pair people write together has over chance, and
// never more often than the rarer of them.
double writtenFrequency(std::u16string_view candidate, CorrectionLanguage language) {
  const std::size_t space = candidate.find(u' ');
  if (space == std::u16string_view::npos) return wordFrequency(candidate, language);
  const double first = wordFrequency(candidate.substr(0, space), language);
  const double second = wordFrequency(candidate.substr(space + 1), language);
  return std::min({first, second, pairedOverChance * first * second / perMillion});
}

// Whether the language writes a word with an apostrophe put in: the counts
// hold it ("don't"; never "Th's"), or they keep no word with an apostrophe,
// as French's and Italian's, whose elisions the dictionary judges alone.
bool writesApostropheForm(std::u16string_view form, CorrectionLanguage language) {
  const bool countsElisionsApart = language == CorrectionLanguage::french || language == CorrectionLanguage::italian;
  return countsElisionsApart || wordFrequency(form, language) >= commonWord;
}

// The word with an apostrophe put in where the dictionary then knows it and
// the language writes it ("dont", "Im"; never "Ths" as "Th's"), as
// candidates of their own.
std::vector<Candidate> apostropheForms(std::u16string_view word, CorrectionLanguage language, char16_t apostrophe) {
  std::vector<Candidate> found;
  if (std::ranges::any_of(word, isApostrophe)) return found;
  // Elisions and contractions put it near an end: "l'", "qu'", "quest'",
  // "don't", "you're", "aujourd'hui".
  for (std::size_t at = 1; at < word.size(); ++at) {
    if (at > apostropheFromStart && word.size() - at > apostropheFromEnd) continue;
    std::u16string form(word);
    form.insert(at, 1, apostrophe);
    if (!isKnownAsWritten(form, language) || !writesApostropheForm(form, language)) continue;
    const bool beforeFinalS = at + 1 == word.size() && (word.back() == u's' || word.back() == u'S');
    // One slip: an apostrophe left out.
    const double cost = beforeFinalS ? possessiveLeftOut : *typoCost(word, form, language);
    found.push_back({std::move(form), cost, 0});
  }
  return found;
}

// The word with œ for its oe (and æ for ae), where the dictionary knows that
// form, as a French candidate of its own ("oenologue", "coeur"): Aspell's
// suggestions keep the two letters it knows too.
std::vector<Candidate> ligatureForms(std::u16string_view word, CorrectionLanguage language) {
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 6> ligatures{{
      {u"oe", u"œ"}, {u"Oe", u"Œ"}, {u"OE", u"Œ"}, {u"ae", u"æ"}, {u"Ae", u"Æ"}, {u"AE", u"Æ"},
  }};
  std::vector<Candidate> found;
  if (language != CorrectionLanguage::french) return found;
  std::u16string form(word);
  for (const auto& [letters, ligature] : ligatures) {
    for (std::size_t at = form.find(letters); at != std::u16string::npos; at = form.find(letters, at + 1))
      form.replace(at, letters.size(), ligature);
  }
  if (form == word || !isKnownAsWritten(form, language)) return found;
  const auto cost = typoCost(word, form, language);
  if (cost) found.push_back({std::move(form), *cost, 0});
  return found;
}

// The non-letters of a word, in order: a candidate keeps the word's hyphens.
std::u16string joiners(std::u16string_view word) {
  std::u16string out;
  for (char16_t c : word)
    if (isJoiner(c)) out += isApostrophe(c) ? u'\'' : c;
  return out;
}

// The word cut in two words the language writes, where a blank was left
// out after one of the language's commonest words ("alot", "infact",
// "denovo"; never "subfolders" as "sub folders", "standup" as "stand up").
std::vector<Candidate> splitForms(std::u16string_view word, CorrectionLanguage language) {
  std::vector<Candidate> found;
  if (!joiners(word).empty()) return found;
  auto written = [&](std::u16string_view part) { return wordFrequency(part, language) >= commonWord; };
  auto commonest = [&](std::u16string_view part) { return wordFrequency(part, language) >= functionWord; };
  for (const text::Range character : text::graphemeRanges(word)) {
    const std::size_t at = character.start;
    if (at == 0) continue;
    const std::u16string_view left = word.substr(0, at);
    const std::u16string_view right = word.substr(at);
    // Before one of them too, one of three letters or more, in English and
    // French ("becausethe", "parceque"; never "standup" as "stand up"), whose
    // fused pairs are slips; Portuguese's are likelier a word mistyped
    // ("nessecidade" is no "nesse cidade").
    const bool fusedBefore = language == CorrectionLanguage::english || language == CorrectionLanguage::french;
    const bool beforeCommonest = fusedBefore && written(left) && commonest(right) &&
                                 text::countCharacters(left, text::is::letter) > shortWord &&
                                 text::countCharacters(right, text::is::letter) >= shortWord;
    if (!(commonest(left) && written(right)) && !beforeCommonest) continue;
    if (!isKnownAsWritten(left, language) || !isKnownAsWritten(right, language)) continue;
    found.push_back({std::u16string(left) + u' ' + std::u16string(right), blankLeftOut, 0});
  }
  return found;
}

bool isTwoLettersSwapped(std::u16string_view typed, std::u16string_view intended) {
  const std::u16string a = text::lowercased(typed);
  const std::u16string b = text::lowercased(intended);
  if (a.size() != b.size()) return false;
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) differ.push_back(i);
  return differ.size() == 2 && differ[1] == differ[0] + 1 && a[differ[0]] == b[differ[1]] && a[differ[1]] == b[differ[0]];
}

// Whether `intended` is `typed` with one of its letters doubled ("wil": "will").
bool isDoubledLetterTypedOnce(std::u16string_view typed, std::u16string_view intended) {
  const std::u16string a = text::lowercased(typed);
  const std::u16string b = text::lowercased(intended);
  if (b.size() != a.size() + 1) return false;
  for (std::size_t at = 0; at < a.size(); ++at)
    if (b.compare(0, at + 1, a, 0, at + 1) == 0 && b.compare(at + 1, std::u16string::npos, a, at) == 0) return true;
  return false;
}

struct Context {
  std::u16string_view text;
  CorrectionLanguage language;
  ChunkLexicon& lexicon;
  std::set<std::u16string> words;  // the text's words, in lower case
  bool startsSentence = false;
  bool beforeCapitalised = false;  // the next word starts with a capital
  char16_t apostrophe = u'\'';
};

std::set<std::u16string> lowerCaseWords(std::u16string_view text) {
  std::set<std::u16string> words;
  const std::u16string lowerText = text::lowercased(text);
  for (std::u16string_view piece : text::splitAtWhitespace(lowerText)) words.insert(trimmingNonAlphanumerics(piece));
  return words;
}

bool isShort(std::u16string_view word) { return text::countCharacters(word, text::is::letter) <= shortWord; }

// Whether `typed` and `intended`, lower-cased, differ but have as many
// characters, and each character that differs is changed as `changedRightly`
// (typed, intended) allows.
template <class Change>
bool differsOnlyIn(std::u16string_view typed, std::u16string_view intended, Change changedRightly) {
  const std::u16string typedText = text::nfc(text::lowercased(typed));
  const std::u16string intendedText = text::nfc(text::lowercased(intended));
  const auto typedCharacters = text::characters(typedText);
  const auto intendedCharacters = text::characters(intendedText);
  if (typedCharacters.size() != intendedCharacters.size() || typedCharacters == intendedCharacters) return false;
  for (std::size_t i = 0; i < typedCharacters.size(); ++i) {
    const std::u16string_view a = typedCharacters[i];
    const std::u16string_view b = intendedCharacters[i];
    if (a != b && !changedRightly(a, b)) return false;
  }
  return true;
}

// Whether `intended` is `typed` with accents put on some of its bare
// letters, and nothing else ("reunion": "réunion").
bool isAccentsLeftOff(std::u16string_view typed, std::u16string_view intended) {
  return differsOnlyIn(typed, intended, [](std::u16string_view a, std::u16string_view b) {
    return text::folded(a, text::Folding::diacritics) == a && text::folded(b, text::Folding::diacritics) == a;
  });
}

// Whether `intended` is `typed` with another accent on its accented letters
// and nothing else ("nè": "né").
bool isOtherAccentInPlace(std::u16string_view typed, std::u16string_view intended) {
  return differsOnlyIn(typed, intended, [](std::u16string_view a, std::u16string_view b) {
    const std::u16string bareA = text::folded(a, text::Folding::diacritics);
    const std::u16string bareB = text::folded(b, text::Folding::diacritics);
    return bareA == bareB && bareA != a && bareB != b;
  });
}

// Which of the spell checker's suggestions join the candidates found already.
enum class Suggestions { none, accentsOnly, all };

// Whether the typed German word is the candidate without the final e after
// its consonant, as speech and chat write verbs on purpose ("hab",
// "unterschreib") and labels their keys ("Umschalt"); not "Ironi".
bool isGermanShortForm(std::u16string_view typed, std::u16string_view candidate, const Context& context) {
  return context.language == CorrectionLanguage::german && candidate.size() == typed.size() + 1 &&
         candidate.starts_with(typed) && candidate.ends_with(u'e') && !typed.empty() &&
         std::u16string_view(u"aeiouyäöüAEIOUYÄÖÜ").find(typed.back()) == std::u16string_view::npos;
}

bool outnumbers(const Candidate& common, const Candidate& rare, double ratio) {
  return common.frequency >= ratio * std::max(rare.frequency, rareWord);
}

// How many times as often a slightly dearer candidate must be written to
// leave `chosen` in doubt: fewer when the counts do not hold `chosen` at all
// ("cesão": «cessão», written, not the unwritten «ceção»).
double doubtRatio(const Candidate& chosen) {
  return chosen.frequency < commonWord ? farMoreCommonThanUnwritten : farMoreCommon;
}

// The ratio rules: the cheapest slip within `limit` clearly ahead of the
// next, or among slips about as likely the word written far more often.
// `candidates` are sorted by cost, with their frequencies.
std::optional<std::u16string> byRatios(std::u16string_view word, const Context& context, double limit,
                                       const std::vector<Candidate>& candidates) {
  const Candidate& best = candidates.front();
  if (best.cost > limit + rounding) return std::nullopt;
  std::vector<const Candidate*> close;
  for (const Candidate& candidate : candidates)
    if (candidate.cost < best.cost + margin - rounding) close.push_back(&candidate);
  if (close.size() == 1) {
    // A slip a little less likely into a far more common word ("naat": nat
    // or naar) leaves the cheapest slip in doubt.
    // Two words for one win alone only with no word near ("istall": install, not "is tall").
    // A German short form stays, as below.
    const bool split = best.word.find(u' ') != std::u16string::npos;
    const bool doubted = std::ranges::any_of(candidates, [&](const Candidate& other) {
      return &other != &best && other.cost < best.cost + doubtMargin - rounding &&
             (split || outnumbers(other, best, doubtRatio(best)));
    });
    return doubted || isGermanShortForm(word, best.word, context) ? std::nullopt : std::optional(best.word);
  }
  // German drops a final e in speech and chat ("hab", "unterschreib"): the
  // typed word may be such a short form of a close candidate on purpose, and
  // no other candidate can be sure then.
  auto shortForm = [&](const Candidate* c) { return isGermanShortForm(word, c->word, context); };
  if (std::ranges::any_of(close, shortForm)) return std::nullopt;
  // Between slips about as likely, the word people write far more often.
  std::ranges::stable_sort(close, std::ranges::greater{}, &Candidate::frequency);
  if (close[0]->cost > limit + rounding || !outnumbers(*close[0], *close[1], moreCommon)) return std::nullopt;
  // As for the cheapest alone, a slip a little less likely into a far more
  // common word leaves it in doubt; two words for one must outnumber every
  // word about as near ("mado": mando, not "ma do").
  const Candidate& chosen = *close[0];
  const bool split = chosen.word.find(u' ') != std::u16string::npos;
  if (std::ranges::any_of(candidates, [&](const Candidate& other) {
        return &other != &chosen && other.cost < chosen.cost + doubtMargin - rounding &&
               (outnumbers(other, chosen, doubtRatio(chosen)) || (split && !outnumbers(chosen, other, moreCommon)));
      }))
    return std::nullopt;
  return chosen.word;
}

// How much likelier a candidate is, in cost, for each tenfold of how often
// it is written; the lead the likeliest needs over every other; the most
// a fix of two slips may cost, rising with the word's length from that of
// one slip, as a long word has room for more slips.
constexpr double costPerTenfold = 0.25;
constexpr double clearLead = 0.4;
constexpr double extraPerLetter = 0.2;
constexpr double twoSlipLimit = 1.6;
constexpr std::size_t oneSlipLetters = 5;

// Two whole slips, for a long word, where an unknown long word is seldom a
// word of its own: not in German and Dutch, which join words into new ones,
// nor in Spanish and Portuguese, whose words typed as they sound are often
// more slips away than two.
constexpr double twoFullSlips = 2.0;
bool longWordsTwoSlips(CorrectionLanguage language) {
  return language == CorrectionLanguage::english || language == CorrectionLanguage::french ||
         language == CorrectionLanguage::italian;
}

double likelihoodScore(const Candidate& candidate) {
  return candidate.cost - costPerTenfold * std::log10(std::max(candidate.frequency, rareWord) / rareWord);
}

// The candidate whose slip and frequency together put it clearly ahead of
// every other, when it is a common word and its slips are few enough for
// the word's length.
std::optional<std::u16string> clearlyAhead(std::u16string_view word, const Context& context,
                                           const std::vector<Candidate>& candidates) {
  const std::size_t letters = text::countCharacters(word, text::is::letter);
  const double mostForTwo = longWordsTwoSlips(context.language) ? twoFullSlips : twoSlipLimit;
  const double limit = std::min(mostForTwo, fixLimit + extraPerLetter * static_cast<double>(
                                                          letters > oneSlipLetters ? letters - oneSlipLetters : 0));
  std::vector<const Candidate*> ranked;
  for (const Candidate& candidate : candidates) ranked.push_back(&candidate);
  std::ranges::stable_sort(ranked, {}, [](const Candidate* c) { return likelihoodScore(*c); });
  const Candidate& likeliest = *ranked.front();
  // Two words for one are never that sure: their count is a guess.
  if (likeliest.cost > limit + rounding || likeliest.frequency < commonWord ||
      likeliest.word.find(u' ') != std::u16string::npos)
    return std::nullopt;
  if (ranked.size() > 1 && likelihoodScore(*ranked[1]) < likelihoodScore(likeliest) + clearLead - rounding)
    return std::nullopt;
  // German drops a final e on purpose: no candidate is sure then.
  if (std::ranges::any_of(candidates, [&](const Candidate& c) { return isGermanShortForm(word, c.word, context); }))
    return std::nullopt;
  // Nor is a word with one of the commonest words fused to it, which the
  // fix would drop ("becausewe" is no "because").
  const std::u16string lowerWord = text::lowercased(word);
  const std::u16string lowerFix = text::lowercased(likeliest.word);
  if (lowerWord.size() > lowerFix.size() && (lowerWord.starts_with(lowerFix) || lowerWord.ends_with(lowerFix))) {
    const std::u16string_view rest = lowerWord.starts_with(lowerFix)
                                         ? std::u16string_view(lowerWord).substr(lowerFix.size())
                                         : std::u16string_view(lowerWord).substr(0, lowerWord.size() - lowerFix.size());
    if (wordFrequency(rest, context.language) >= functionWord) return std::nullopt;
  }
  return likeliest.word;
}

// The candidates with those of the spell checker's suggestions that
// `suggestions` lets join, in the word's letter case, and that cost at most
// `dearest`.
std::vector<Candidate> withSuggested(std::u16string_view word, LetterCase wordCase, const Context& context,
                                     std::vector<Candidate> candidates, const std::vector<std::u16string>& suggested,
                                     Suggestions suggestions,
                                     double dearest = std::numeric_limits<double>::infinity()) {
  const std::u16string wordJoiners = joiners(word);
  for (std::size_t rank = 0; rank < std::min(suggested.size(), candidatesWeighed); ++rank) {
    std::u16string candidate = suggested[rank];
    if (text::anyCharacter(candidate, text::is::whitespace) || joiners(candidate) != wordJoiners) continue;
    if (suggestions == Suggestions::accentsOnly && !isAccentsLeftOff(word, candidate)) continue;
    const LetterCase candidateCase = letterCase(candidate);
    if (wordCase == LetterCase::lower && candidateCase != LetterCase::lower) continue;
    if (wordCase == LetterCase::capitalised) {
      if (candidateCase == LetterCase::lower) candidate = capitalised(candidate);
      else if (candidateCase != LetterCase::capitalised) continue;
    }
    // Aspell's and the word counts' forms may meet once capitalised.
    if (std::ranges::find(candidates, candidate, &Candidate::word) != candidates.end()) continue;
    const auto cost = typoCost(word, candidate, context.language);
    if (!cost) continue;
    // The other language's word may be meant, unless the accented one is
    // common (and very common for a short word: "nao" is "não", "gre" no "gré").
    if (suggestions == Suggestions::accentsOnly &&
        wordFrequency(candidate, context.language) < (isShort(word) ? veryCommonWord : commonWord))
      continue;
    const double bonus = context.words.contains(text::lowercased(candidate)) ? usedInText : 0;
    if (*cost - bonus > dearest + rounding) continue;
    // Last, as the dictionary is the dearest to ask.
    if (!isKnownAsWritten(candidate, context.language)) continue;
    candidates.push_back({std::move(candidate), *cost - bonus, rank});
  }
  return candidates;
}

// The candidate the rules choose, if any.
std::optional<std::u16string> decided(std::u16string_view word, const Context& context, double limit,
                                      std::vector<Candidate> candidates, Suggestions suggestions,
                                      bool clearLeadToo = true) {
  if (candidates.empty()) return std::nullopt;
  std::ranges::stable_sort(candidates, {}, &Candidate::cost);
  const Candidate& best = candidates.front();
  if (isShort(word)) {
    if (best.cost > limit + rounding) return std::nullopt;
    // Two letters swapped or a doubled letter typed once, into a very
    // common word, are the slips a short word is fixed for, whatever else
    // is near ("teh", "wil"); of two such, the one written far more often
    // ("hte" in Dutch: «het», not «the»).
    std::vector<std::pair<double, const Candidate*>> slips;
    for (const Candidate& candidate : candidates) {
      if (candidate.cost < best.cost + margin - rounding &&
          (isTwoLettersSwapped(word, candidate.word) || isDoubledLetterTypedOnce(word, candidate.word)))
        slips.emplace_back(wordFrequency(candidate.word, context.language), &candidate);
    }
    std::ranges::stable_sort(slips, std::ranges::greater{}, &std::pair<double, const Candidate*>::first);
    if (!slips.empty() && slips[0].first >= veryCommonWord &&
        (slips.size() == 1 || slips[0].first >= moreCommon * std::max(slips[1].first, rareWord)))
      return slips[0].second->word;
    const bool apostropheOrAccentsOnly = joiners(best.word).size() > joiners(word).size() ||
                                         isAccentsLeftOff(word, best.word) || isAccentsLeftOff(best.word, word) ||
                                         isOtherAccentInPlace(word, best.word);
    if (!apostropheOrAccentsOnly) return std::nullopt;
  }
  for (Candidate& candidate : candidates) candidate.frequency = writtenFrequency(candidate.word, context.language);
  if (auto decided = byRatios(word, context, limit, candidates)) return decided;
  // Beyond the ratios, only a plain word of some length and a candidate that
  // slip and frequency together put clearly ahead of every other.
  if (limit < fixLimit || suggestions != Suggestions::all || !clearLeadToo) return std::nullopt;
  return clearlyAhead(word, context, candidates);
}

// The accented letters a language writes, loan words' included (English
// borrows from all of them).
std::u16string_view writtenAccents(CorrectionLanguage language) {
  switch (language) {
    case CorrectionLanguage::english: return u"àáâãäåçèéêëìíîïñòóôõöùúûüýÿ";
    case CorrectionLanguage::german: return u"äöüéèàç";
    case CorrectionLanguage::french: return u"àâäéèêëîïôöùûüÿç";
    case CorrectionLanguage::spanish: return u"áéíóúüñ";
    case CorrectionLanguage::italian: return u"àèéìíîòóùú";
    case CorrectionLanguage::portuguese: return u"áàâãéêíóôõúüç";
    case CorrectionLanguage::dutch: return u"áàäéèêëíïóöúüç";
  }
  return {};
}

struct Accented {
  char16_t bare, accented;
};

// writtenAccents with their bare letters.
const std::vector<Accented>& accentedLetters(CorrectionLanguage language) {
  static const auto letters = [] {
    std::map<CorrectionLanguage, std::vector<Accented>> out;
    for (CorrectionLanguage each : allCases<CorrectionLanguage>()) {
      for (char16_t accent : writtenAccents(each))
        out[each].push_back({text::folded(std::u16string(1, accent), text::Folding::diacritics).front(), accent});
    }
    return out;
  }();
  return letters.at(language);
}

// The word with an accent put on one of its bare letters (on its first
// letter only, unless `anywhere`), and in English with "ie" and "ei"
// swapped: the cheapest slips there are.
std::vector<std::u16string> cheapestSlipForms(std::u16string_view word, CorrectionLanguage language, bool anywhere) {
  std::vector<std::u16string> forms;
  for (std::size_t at = 0; at < (anywhere ? word.size() : 1); ++at) {
    const bool upper = word[at] >= u'A' && word[at] <= u'Z';
    const char16_t bare = upper ? static_cast<char16_t>(word[at] - u'A' + u'a') : word[at];
    for (const Accented& letter : accentedLetters(language)) {
      if (letter.bare != bare) continue;
      const std::u16string accented(1, letter.accented);
      forms.push_back(std::u16string(word).replace(at, 1, upper ? text::uppercased(accented) : accented));
    }
  }
  for (std::size_t at = 0; anywhere && language == CorrectionLanguage::english && at + 1 < word.size(); ++at) {
    if (std::u16string_view pair = word.substr(at, 2); pair != u"ie" && pair != u"ei") continue;
    std::u16string form(word);
    std::swap(form[at], form[at + 1]);
    forms.push_back(std::move(form));
  }
  return forms;
}

// The word with its one accent on another letter, where the dictionary
// knows that form ("ultíma": "última"), as candidates of their own: the
// suggestions may lack them.
std::vector<Candidate> accentMovedForms(std::u16string_view word, CorrectionLanguage language) {
  std::vector<Candidate> found;
  auto accented = [](std::u16string_view c) { return text::folded(c, text::Folding::diacritics) != c; };
  if (text::countCharacters(word, accented) != 1) return found;
  const std::u16string bare = text::folded(word, text::Folding::diacritics);
  for (std::u16string& form : cheapestSlipForms(bare, language, true)) {
    if (form == word || !isKnownAsWritten(form, language)) continue;
    const auto cost = typoCost(word, form, language);
    if (cost) found.push_back({std::move(form), *cost, 0});
  }
  return found;
}

// The word with accents put on one or two of its bare letters, where its
// counts hold that form as a common word ("orgao": "órgão"), as candidates
// of their own: the suggestions often lack a word two accents away.
std::vector<Candidate> accentsPutOnForms(std::u16string_view word, CorrectionLanguage language) {
  std::vector<Candidate> found;
  // A short capitalised word may be a name ("Sa" is not "Sá").
  if (language == CorrectionLanguage::english || (isShort(word) && letterCase(word) != LetterCase::lower)) return found;
  std::set<std::u16string> forms;
  for (std::u16string& once : cheapestSlipForms(word, language, true)) {
    for (std::u16string& twice : cheapestSlipForms(once, language, true)) forms.insert(std::move(twice));
    forms.insert(std::move(once));
  }
  for (const std::u16string& form : forms) {
    if (wordFrequency(form, language) < commonWord || !isKnownAsWritten(form, language)) continue;
    const auto cost = typoCost(word, form, language);
    if (cost) found.push_back({form, *cost, 0});
  }
  return found;
}

// A word with one of the language's spellings of a sound written for
// another, and where: the spelling put in.
struct Respelled {
  std::u16string form;
  std::size_t at, length;
};

// The word with one of the language's spellings of a sound written for
// another, each way it can be, but within `kept` (the letters respelled
// already).
std::vector<Respelled> respelledForms(std::u16string_view word, CorrectionLanguage language,
                                      std::pair<std::size_t, std::size_t> kept = {0, 0}) {
  std::vector<Respelled> forms;
  auto beforeFrontVowel = [&](std::size_t at) {
    if (at >= word.size()) return false;
    const std::u16string bare = text::folded(text::lowercased(word.substr(at, 1)), text::Folding::diacritics);
    return bare == u"e" || bare == u"i" || bare == u"y";
  };
  for (const SoundSpelling& spelling : soundSpellings(language)) {
    for (std::size_t at = word.find(spelling.typed); at != std::u16string_view::npos;
         at = word.find(spelling.typed, at + 1)) {
      if (spelling.beforeFrontVowel && !beforeFrontVowel(at + spelling.typed.size())) continue;
      if (spelling.atEnd && at + spelling.typed.size() != word.size()) continue;
      if (at < kept.first + kept.second && kept.first < at + spelling.typed.size()) continue;
      forms.push_back({std::u16string(word).replace(at, spelling.typed.size(), spelling.intended), at,
                       spelling.intended.size()});
    }
  }
  return forms;
}

// The word with one or two of the language's spellings of a sound written
// for another ("mechia": "mexia", "colxa": "colcha", "frejes": "freges",
// "cencível": "sensível"), where the dictionary knows that form, as
// candidates of their own: the suggestions often lack them.
std::vector<Candidate> soundSpelledForms(std::u16string_view word, CorrectionLanguage language) {
  std::set<std::u16string> forms;
  for (Respelled& once : respelledForms(word, language)) {
    for (Respelled& twice : respelledForms(once.form, language, {once.at, once.length}))
      forms.insert(std::move(twice.form));
    forms.insert(std::move(once.form));
  }
  std::vector<Candidate> found;
  for (const std::u16string& form : forms) {
    if (form == word || !isKnownAsWritten(form, language)) continue;
    const auto cost = typoCost(word, form, language);
    if (cost) found.push_back({form, *cost, 0});
  }
  return found;
}

// Whether the choice among the commonest words stands whatever the whole
// dictionary's search would add. `chosen` won the ratio rules with a cheap
// slip, and is common enough that no word the common words' search left out
// (rare, or as common as `commonestLeftOut` at most) can outnumber it. What
// could still turn the choice: a word cheap enough to beat it outright (an
// accent put on, ie for ei, a word the text uses), a word with an accent on
// its first letter (which that search, keeping the first letter, never
// reaches), and a German short form, which leaves every fix in doubt.
bool standsWithoutWholeSearch(std::u16string_view word, const Context& context, const Candidate& chosen,
                              double commonestLeftOut) {
  const CorrectionLanguage language = context.language;
  if (chosen.cost > commonSlipCost + rounding || chosen.frequency < moreCommon * std::max(commonestLeftOut, rareWord))
    return false;
  const std::u16string lowerWord = text::lowercased(word);
  for (const std::u16string& used : context.words) {
    // A slip that cheap changes the length by a letter at most, and the
    // first letter only by an accent or swapped with the second.
    if (used == lowerWord || used.size() + 1 < lowerWord.size() || used.size() > lowerWord.size() + 1) continue;
    if (used.front() < 0x80 && used.front() != lowerWord[0] && used.front() != lowerWord[1]) continue;
    const auto cost = typoCost(word, used, language);
    if (cost && *cost < chosen.cost + margin + rounding) return false;
  }
  const bool beatenByAnAccent = chosen.cost > margin + accentOnlyCost - rounding;
  for (const std::u16string& form : cheapestSlipForms(word, language, beatenByAnAccent))
    if (form != chosen.word && isKnownAsWritten(form, language)) return false;
  for (const Candidate& moved : accentMovedForms(word, language))
    if (moved.word != chosen.word) return false;
  if (language == CorrectionLanguage::german && (context.startsSentence || letterCase(word) == LetterCase::lower)) {
    for (char16_t letter : std::u16string_view(u"abcdefghijklmnopqrstuvwxyzäöüß"))
      if (isKnownAsWritten(std::u16string(word) + letter, language)) return false;
  }
  return true;
}

// Each candidate once, at its cheapest: two ways may find the same form.
void keepCheapestOfEach(std::vector<Candidate>& candidates) {
  std::ranges::stable_sort(candidates, {}, &Candidate::cost);
  std::set<std::u16string> seen;
  std::erase_if(candidates, [&](const Candidate& candidate) { return !seen.insert(candidate.word).second; });
}

std::optional<std::u16string> bestCandidate(std::u16string_view word, LetterCase wordCase, const Context& context,
                                            double limit, std::vector<Candidate> candidates,
                                            Suggestions suggestions, bool clearLeadToo = true) {
  keepCheapestOfEach(candidates);
  // The commonest words near the word are found far sooner than the whole
  // dictionary's: when they decide, the rest is not asked for.
  if (suggestions == Suggestions::all) {
    const platform::NearWords common = commonWordSuggestions(word, context.language);
    // A fix of a cheap slip is in doubt only by candidates at most that much dearer.
    std::vector<Candidate> quick = withSuggested(word, wordCase, context, candidates, common.words, suggestions,
                                                 commonSlipCost + doubtMargin);
    if (!quick.empty() && !common.words.empty()) {
      std::ranges::stable_sort(quick, {}, &Candidate::cost);
      for (Candidate& candidate : quick) candidate.frequency = writtenFrequency(candidate.word, context.language);
      const auto chosen = byRatios(word, context, limit, quick);
      const auto found = chosen ? std::ranges::find(quick, *chosen, &Candidate::word) : quick.end();
      if (found != quick.end() && standsWithoutWholeSearch(word, context, *found, common.commonestLeftOut))
        return chosen;
    }
  }
  const std::vector<std::u16string> suggested =
      suggestions != Suggestions::none ? spellingSuggestions(word, context.language) : std::vector<std::u16string>{};
  std::vector<Candidate> all = withSuggested(word, wordCase, context, std::move(candidates), suggested, suggestions);
  return decided(word, context, limit, std::move(all), suggestions, clearLeadToo);
}

// Whether the chunk holds a word besides `word`, and not a short one unless
// `shortToo`, that `other` knows and the chunk's language does not: a word
// `other` knows is likelier its own then.
bool holdsOtherWordsOf(CorrectionLanguage other, std::u16string_view word, const Context& context,
                       bool shortToo = false) {
  const std::u16string lowerWord = text::lowercased(word);
  return std::ranges::any_of(context.words, [&](const std::u16string& used) {
    return (shortToo || !isShort(used)) && used != lowerWord && !context.lexicon.knows(used, context.language) &&
           context.lexicon.knows(used, other);
  });
}

// A word other languages write, typed where their words are not around it,
// fixed for the slips people make most into a very common word of `language`
// ("wil" in English is "will", not Dutch; "posible" is "possible", not
// Spanish), whether those languages are corrected or not: the one candidate at
// most `commonSlipCost` (a letter doubled or left single, two swapped, an
// accent, the last letter) written `veryCommonWord` times a million. Not a
// capitalised word inside a sentence, which may be a name, nor in a chunk
// holding another word of those languages that `language` does not know
// ("palavra" in "Confira a palavra barrio": Portuguese).
std::optional<std::u16string> commonSlip(std::u16string_view word, LetterCase wordCase, const Context& context) {
  const CorrectionLanguage language = context.language;
  const std::vector<CorrectionLanguage> knowers = context.lexicon.writersElsewhere(word, language);
  // Not one of English, which every language borrows words from ("main",
  // "null" in Italian code talk).
  if (std::ranges::find(knowers, CorrectionLanguage::english) != knowers.end()) return std::nullopt;
  if (wordCase == LetterCase::capitalised && !context.startsSentence) return std::nullopt;
  if (std::ranges::any_of(knowers, [&](CorrectionLanguage other) { return holdsOtherWordsOf(other, word, context); }))
    return std::nullopt;
  std::optional<std::u16string> found;
  for (const std::u16string& candidate : spellingSuggestions(word, language)) {
    // An accent typed is meant where another language writes the word so
    // ("très"); accents left off weigh against every other slip ("socia":
    // «sócia», not «social»), as below.
    if (isAccentsLeftOff(word, candidate)) return std::nullopt;
    if (letterCase(candidate) != LetterCase::lower || isAccentsLeftOff(candidate, word)) continue;
    const std::u16string form = wordCase == LetterCase::capitalised ? capitalised(candidate) : candidate;
    const auto cost = typoCost(word, candidate, language);
    if (!cost || *cost > commonSlipCost + rounding || wordFrequency(candidate, language) < veryCommonWord) continue;
    if (!isKnownAsWritten(form, language)) continue;
    if (found && *found != form) return std::nullopt;
    found = form;
  }
  return found;
}

// Whether the language's words are seldom another's too: not so Spanish,
// Italian and Portuguese, which share so many that a neighbour's word may
// well be meant; French spells even the words it shares its own way
// («professionnelle»).
bool sharesFewWords(CorrectionLanguage language) {
  return language == CorrectionLanguage::english || language == CorrectionLanguage::german ||
         language == CorrectionLanguage::dutch || language == CorrectionLanguage::french;
}

// Whether the chunk is plainly of its language, not of `other`: it holds
// no word besides `word` of `other` that its language does not know, and at
// least `plainly` words, not short ones, that its language knows and
// `other` does not.
constexpr std::size_t plainly = 2;
bool isPlainlyOfItsLanguage(std::u16string_view word, CorrectionLanguage other, const Context& context) {
  if (holdsOtherWordsOf(other, word, context)) return false;
  const auto own = std::ranges::count_if(context.words, [&](const std::u16string& used) {
    return !isShort(used) && context.lexicon.knows(used, context.language) && !context.lexicon.knows(used, other);
  });
  return static_cast<std::size_t>(own) >= plainly;
}

std::optional<std::u16string> fixedWord(std::u16string_view word, const Context& context);

// The word after an elision ("l'", "qu'", "dell'") fixed as a word of its
// own, when the dictionary knows the whole then: "l'hopital", "l'hôpital".
std::optional<std::u16string> fixedAfterElision(std::u16string_view word, const Context& context) {
  const std::size_t cut = word.find_first_of(u"'\u2019");
  if (cut == 0 || cut > maxElision || cut + 1 >= word.size()) return std::nullopt;
  const std::u16string_view tail = word.substr(cut + 1);
  if (!joiners(tail).empty()) return std::nullopt;
  const auto fixed = fixedWord(tail, context);
  if (!fixed) return std::nullopt;
  std::u16string whole = std::u16string(word.substr(0, cut + 1)) + *fixed;
  return isKnownWhole(whole, context.language) ? std::optional(std::move(whole)) : std::nullopt;
}

std::optional<std::u16string> fixedWord(std::u16string_view word, const Context& context) {
  const LetterCase wordCase = letterCase(word);
  // An elision before a capital ("l'Eglise") takes the case of the word after it.
  if (wordCase == LetterCase::mixed) return fixedAfterElision(word, context);
  if (wordCase == LetterCase::capitals) return std::nullopt;
  const CorrectionLanguage language = context.language;
  // The contractions people type without their apostrophe are the language's
  // own list's: "dosent" is "doesn't", never "docent".
  if (auto contraction = contractionOf(word, language, context.apostrophe)) return contraction;
  // A compound is known only as a whole: its parts may all be words ("rendez-vus").
  const bool compound = !joiners(word).empty();
  const bool known = compound ? isKnownWhole(word, language) : context.lexicon.knows(word, language);
  if (compound && !known) {
    if (auto elided = fixedAfterElision(word, context)) return elided;
  }
  // Asked for by the German instructions, so ahead of every other evidence.
  if (language == CorrectionLanguage::german && !known) {
    if (auto umlauts = knownUmlautForm(word)) return umlauts;
    if (auto reformed = reformedSpelling(word)) return reformed;
  }
  // A known word stays, but for a German noun written in lower case that no
  // other language writes.
  const bool lowerCaseNoun = known && language == CorrectionLanguage::german && wordCase == LetterCase::lower &&
                             !context.startsSentence && !isKnownAsWritten(word, language) &&
                             isKnownAsWritten(capitalised(word), language);
  if (known && !lowerCaseNoun) return std::nullopt;
  std::vector<Candidate> candidates = apostropheForms(word, language, context.apostrophe);
  std::ranges::move(accentMovedForms(word, language), std::back_inserter(candidates));
  std::ranges::move(accentsPutOnForms(word, language), std::back_inserter(candidates));
  std::ranges::move(ligatureForms(word, language), std::back_inserter(candidates));
  // A word another language writes is left alone, but for an apostrophe or
  // accents put in: "dont" in English is far likelier "don't" than French,
  // and "reunion" in French "réunion" than English.
  if (!context.lexicon.writersElsewhere(word, language).empty()) {
    if (known) return std::nullopt;
    // Capitalised inside a sentence, it is likelier a name as the other
    // language spells it ("na Wikipedia"), but in German, which capitalises
    // nouns, and but for an accent left off the capital, which keyboards make
    // hard to type ("Ecole").
    if (wordCase == LetterCase::capitalised && !context.startsSentence && language != CorrectionLanguage::german) {
      std::vector<Candidate> onTheCapital;
      for (std::u16string& form : cheapestSlipForms(word, language, false))
        if (isKnownAsWritten(form, language)) onTheCapital.push_back({std::move(form), accentOnlyCost, 0});
      return bestCandidate(word, wordCase, context, nameLimit, std::move(onTheCapital), Suggestions::none);
    }
    if (auto slip = commonSlip(word, wordCase, context)) return slip;
    // In a chunk plainly of a language that shares few words, a word only
    // other languages write, but not English, which every language borrows
    // ("Build", "null"), is likelier a cheap slip of one of its own words
    // ("gekomen" in German is «gekommen», not Dutch).
    const std::vector<CorrectionLanguage> knowers = context.lexicon.writersElsewhere(word, language);
    // French writes English words it borrows as English does ("email", not
    // «émail»), but not those it spells its own way ("traffic": «trafic»).
    const bool englishKnows = std::ranges::find(knowers, CorrectionLanguage::english) != knowers.end();
    const bool ownSpellingOfEnglish = englishKnows && language == CorrectionLanguage::french && wordCase == LetterCase::lower;
    if (sharesFewWords(language) && (!englishKnows || ownSpellingOfEnglish) &&
        std::ranges::all_of(knowers, [&](CorrectionLanguage other) { return isPlainlyOfItsLanguage(word, other, context); })) {
      std::vector<Candidate> all = candidates;
      std::ranges::move(soundSpelledForms(word, language), std::back_inserter(all));
      // A dearer slip only where no word at all of the other language is
      // near ("ik wil niet" in English), and not in German, where it changed
      // words written right; an English word only by the ratios.
      const bool dearerSlip = language != CorrectionLanguage::german &&
                              std::ranges::none_of(knowers, [&](CorrectionLanguage other) {
                                return holdsOtherWordsOf(other, word, context, true);
                              });
      auto fix = bestCandidate(word, wordCase, context, dearerSlip ? fixLimit : commonSlipCost, std::move(all),
                               Suggestions::all, !englishKnows);
      // Into a word the language writes: one its counts lack is no likelier
      // than the other language's ("connection" is no «connections»).
      if (fix && wordFrequency(*fix, language) < commonWord) fix.reset();
      if (!englishKnows || (fix && !isAccentsLeftOff(word, *fix))) return fix;
    }
    auto accented = bestCandidate(word, wordCase, context, nameLimit, std::move(candidates), Suggestions::accentsOnly);
    // An English word borrowed as written, where English writes it more than
    // this language writes the accented one ("email", not «émail»; "cafe" is
    // still «café»).
    if (accented && englishKnows &&
        wordFrequency(text::lowercased(word), CorrectionLanguage::english) >
            wordFrequency(text::lowercased(*accented), language))
      return std::nullopt;
    return accented;
  }
  std::ranges::move(soundSpelledForms(word, language), std::back_inserter(candidates));
  if (!isShort(word) && !known) std::ranges::move(splitForms(word, language), std::back_inserter(candidates));
  // Not capitalised before a capital, as an adjective stands before its
  // noun ("die halbbreiten Zeichen"); a slip may still be fixed ("miene
  // Schlüssel").
  if (lowerCaseNoun && !context.beforeCapitalised) candidates.push_back({capitalised(word), nounInLowerCase, 0});
  const bool capitalisedInside = wordCase == LetterCase::capitalised && !context.startsSentence &&
                                 language != CorrectionLanguage::german;
  bool partsKnown = false;
  if (compound) {
    partsKnown = true;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= word.size(); ++at) {
      if (at < word.size() && !isJoiner(word[at])) continue;
      const std::u16string_view part = word.substr(start, at - start);
      partsKnown = partsKnown && (context.lexicon.knows(part, language) || context.lexicon.knowsElsewhere(part, language));
      start = at + 1;
    }
  }
  // A word that another dictionary knows but nobody writes ("travial",
  // "dirven") is fixed for the commonest slips only: a term of its own may
  // be meant ("rebase").
  const bool knownButUnwritten = !known && context.lexicon.knowsElsewhere(word, language);
  // Nor where the chunk holds other words of a language that knows it
  // ("Confira a palavra barrio": Portuguese's «Confira», not «Confiar»).
  if (knownButUnwritten && std::ranges::any_of(allCases<CorrectionLanguage>(), [&](CorrectionLanguage other) {
        return other != language && context.lexicon.knows(word, other) && holdsOtherWordsOf(other, word, context);
      }))
    return std::nullopt;
  const double limit = std::min(capitalisedInside ? nameLimit : partsKnown ? compoundLimit : fixLimit,
                                knownButUnwritten ? commonSlipCost : fixLimit);
  // A short word is fixed only for two letters swapped, a doubled letter
  // typed once, an apostrophe or accents left off a very common word
  // ("piu"), or an accent typed on a common one that has none ("quì",
  // "quà"): no other candidate needs asking for.
  if (isShort(word)) {
    for (std::size_t at = 0; at < word.size(); ++at) {
      std::u16string swapped(word);
      if (at + 1 < word.size()) std::swap(swapped[at], swapped[at + 1]);
      std::u16string doubled(word);
      doubled.insert(at, 1, word[at]);
      for (const std::u16string& form : {swapped, doubled})
        if (form != word && isKnownAsWritten(form, language)) candidates.push_back({form, *typoCost(word, form, language), 0});
    }
    // Not where the word is written with another accent ("nè": né or ne).
    std::u16string bare = text::folded(word, text::Folding::diacritics);
    auto otherAccent = [&](const std::u16string& form) { return form != word && isKnownAsWritten(form, language); };
    // Portuguese accents many common short words ("até", "já", "só"): an
    // accent typed there is likelier meant, and another letter slipped
    // ("aré": até, not "are").
    const double bareAtLeast = language == CorrectionLanguage::portuguese ? veryCommonWord : commonWord;
    if (bare != word && isKnownAsWritten(bare, language) && wordFrequency(bare, language) >= bareAtLeast &&
        std::ranges::none_of(cheapestSlipForms(bare, language, true), otherAccent))
      candidates.push_back({std::move(bare), accentOnShortWord, 0});
    return bestCandidate(word, wordCase, context, limit, std::move(candidates), Suggestions::accentsOnly);
  }
  return bestCandidate(word, wordCase, context, limit, std::move(candidates), Suggestions::all);
}

}  // namespace

std::u16string fixingSpelling(std::u16string_view text, CorrectionLanguage language, const LanguageSet& corrected,
                              const std::stop_token& stop) {
  const std::vector<Piece> all = pieces(text);
  ChunkLexicon lexicon(corrected, language);
  std::size_t words = 0;
  std::size_t known = 0;
  std::size_t foreign = 0;
  for (const Piece& piece : all) {
    const std::u16string_view core = text.substr(piece.coreStart, piece.coreEnd - piece.coreStart);
    if (!isPlainWord(core)) continue;
    ++words;
    if (lexicon.knows(core, language)) ++known;
    else if (!lexicon.writersElsewhere(core, language).empty()) ++foreign;
  }
  // As many words that other languages write as of this one: probably
  // another language. Words unknown everywhere are typos or names, and say
  // nothing.
  if (words == 0 || (foreign > 0 && foreign >= known)) return std::u16string(text);

  Context context{text, language, lexicon, lowerCaseWords(text)};
  if (text.find(u'\u2019') != std::u16string_view::npos) context.apostrophe = u'\u2019';
  std::u16string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (stop.stop_requested()) throw platform::Cancelled();
    const Piece& piece = all[i];
    const std::u16string_view core = text.substr(piece.coreStart, piece.coreEnd - piece.coreStart);
    const bool nextToProtected = (i > 0 && holdsMarker(text.substr(all[i - 1].start, all[i - 1].end - all[i - 1].start))) ||
                                 (i + 1 < all.size() && holdsMarker(text.substr(all[i + 1].start, all[i + 1].end - all[i + 1].start)));
    context.startsSentence = i == 0 || endsSentence(text.substr(all[i - 1].start, all[i - 1].end - all[i - 1].start));
    context.beforeCapitalised = i + 1 < all.size() && all[i + 1].coreStart < all[i + 1].coreEnd &&
                                text::isUppercaseCharacter(text::characterAfter(text, all[i + 1].coreStart));
    // A word with a hyphen at either end is part of compounds written apart
    // ("Formatierungs- und Ausrichtungsbefehle", "Verzeichnisse, -einträge").
    const bool compoundPart = (piece.coreStart > piece.start && text[piece.coreStart - 1] == u'-') ||
                              (piece.coreEnd < piece.end && text[piece.coreEnd] == u'-');
    if (nextToProtected || compoundPart || !isPlainWord(core) ||
        isShortened(text, piece, i + 1 < all.size() ? &all[i + 1] : nullptr))
      continue;
    const auto fix = isLonePronounI(text.substr(piece.start, piece.end - piece.start), language)
                         ? std::optional<std::u16string>(u"I")
                         : fixedWord(core, context);
    if (!fix) continue;
    out.append(text.substr(copied, piece.coreStart - copied)).append(*fix);
    copied = piece.coreEnd;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace quellmar
