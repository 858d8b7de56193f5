#include "pipeline/TypoCost.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

constexpr double swapped = 0.5;
constexpr double ieSwapped = 0.3;
constexpr double doubling = 0.5;
constexpr double accentOnly = 0.2;
constexpr double otherAccent = 0.5;
constexpr double accentedLetterLeftOut = 0.4;
constexpr double apostropheLeftOut = 0.3;
constexpr double neighbourKey = 0.7;
constexpr double soundsAlike = 0.6;
constexpr double soundsAlikeByEar = 0.5;
constexpr double otherVowel = 0.8;
constexpr double letterLeftOut = 0.8;
constexpr double vowelLeftOut = 0.5;
constexpr double otherSlip = 1.0;
constexpr double firstLetterChanged = 0.8;
constexpr double deadKeyAccentTakenOff = 1.5;
constexpr double spelledBySound = 0.3;
constexpr double accentTypedAside = 0.4;
constexpr int maxSlips = 2;

using Rows = std::array<std::u32string_view, 3>;
constexpr Rows qwerty{U"qwertyuiop", U"asdfghjkl", U"zxcvbnm"};
constexpr Rows qwertz{U"qwertzuiopü", U"asdfghjklöä", U"yxcvbnm"};
constexpr Rows azerty{U"azertyuiop", U"qsdfghjklm", U"wxcvbn"};

const Rows& keyboard(CorrectionLanguage language) {
  switch (language) {
    case CorrectionLanguage::german: return qwertz;
    case CorrectionLanguage::french: return azerty;
    default: return qwerty;
  }
}

// Keys touch in their own row one column apart; each row sits half a key
// to the right of the one above, so a key touches the two above it in its
// own column and the next, and the two below in the previous and its own.
bool areNeighbours(char32_t a, char32_t b, const Rows& rows) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::size_t column = rows[row].find(a);
    if (column == std::u32string_view::npos) continue;
    auto at = [&](std::size_t r, std::size_t c) { return c < rows[r].size() && rows[r][c] == b; };
    if ((column > 0 && at(row, column - 1)) || at(row, column + 1)) return true;
    if (row > 0 && (at(row - 1, column) || at(row - 1, column + 1))) return true;
    if (row + 1 < rows.size() && ((column > 0 && at(row + 1, column - 1)) || at(row + 1, column))) return true;
  }
  return false;
}

bool onKeyboard(char32_t key, const Rows& rows) {
  return std::ranges::any_of(rows, [&](std::u32string_view row) { return row.find(key) != std::u32string_view::npos; });
}

// A character of a word: its text and first scalar.
struct Unit {
  std::u16string_view text;
  char32_t scalar;
  std::u16string base;  // without diacritics
  bool operator==(const Unit& other) const { return text == other.text; }
};

std::vector<Unit> units(std::u16string_view word) {
  std::vector<Unit> out;
  // A plain ASCII letter has no accent to fold away (and folding is dear).
  for (std::u16string_view c : text::characters(word)) {
    const bool plain = c.size() == 1 && c[0] < 0x80;
    out.push_back({c, text::firstScalar(c), plain ? std::u16string(c) : text::folded(c, text::Folding::diacritics)});
  }
  return out;
}

bool isAccented(const Unit& c) { return c.scalar > 0x7F && u_isalpha(static_cast<UChar32>(c.scalar)) && c.base != c.text; }
bool isVowel(const Unit& c) {
  return c.base.size() == 1 && std::u16string_view(u"aeiou").find(c.base[0]) != std::u16string_view::npos;
}
bool isApostrophe(const Unit& c) { return c.scalar == U'\'' || c.scalar == U'\u2019'; }

// Consonants people write for one another by their sound: c, k, s and z,
// and i and y, where they sound alike; c as s only before e, i or y
// ("neccesary", "nesesario"), not at a word's end ("returnc").
bool soundAlike(const Unit& a, const Unit& b, bool beforeFrontVowel) {
  static constexpr std::array<std::u16string_view, 4> pairs{u"cs", u"ck", u"sz", u"iy"};
  if (a.base.size() != 1 || b.base.size() != 1) return false;
  const auto found = std::ranges::find_if(pairs, [&](std::u16string_view pair) {
    return (pair[0] == a.base[0] && pair[1] == b.base[0]) || (pair[1] == a.base[0] && pair[0] == b.base[0]);
  });
  return found != pairs.end() && (*found != u"cs" || beforeFrontVowel);
}

// The vowels people write for one another where they sound alike in an
// unstressed syllable ("seperate", "definately", "independant", "undistand").
bool areConfusedVowels(const Unit& a, const Unit& b) {
  static constexpr std::array<std::u16string_view, 4> pairs{u"ae", u"ei", u"ai", u"ou"};
  if (a.base.size() != 1 || b.base.size() != 1) return false;
  return std::ranges::any_of(pairs, [&](std::u16string_view pair) {
    return (pair[0] == a.base[0] && pair[1] == b.base[0]) || (pair[1] == a.base[0] && pair[0] == b.base[0]);
  });
}

bool isFrontVowel(const Unit& c) {
  return c.base.size() == 1 && std::u16string_view(u"eiy").find(c.base[0]) != std::u16string_view::npos;
}

constexpr std::array<SoundSpelling, 12> portugueseSpellings{{
    {u"ch", u"x"}, {u"x", u"ch"}, {u"ss", u"ç"}, {u"ç", u"ss"}, {u"s", u"ç"}, {u"ç", u"s"}, {u"ss", u"c", true},
    {u"c", u"ss", true}, {u"s", u"c", true}, {u"c", u"s", true}, {u"j", u"g", true}, {u"g", u"j", true},
}};
constexpr std::array<SoundSpelling, 6> spanishSpellings{{
    {u"b", u"v"}, {u"v", u"b"}, {u"y", u"ll"}, {u"ll", u"y"}, {u"j", u"g", true}, {u"g", u"j", true},
}};
// French: and the adverbs of -ant and -ent adjectives, which sound "-amant".
constexpr std::array<SoundSpelling, 11> frenchSpellings{{
    {u"lli", u"ill"}, {u"f", u"ph"}, {u"t", u"th"}, {u"ance", u"ence"}, {u"ence", u"ance"}, {u"geance", u"gence"},
    {u"x", u"xc", true}, {u"ament", u"emment", false, true}, {u"ament", u"amment", false, true},
    {u"ement", u"emment", false, true}, {u"nse", u"nce"},
}};
// German: ß and ss and s for one another, the ss that ends "Ergebnis" as
// its plural writes it, ck and k, and d and t at a word's end, which sound alike.
constexpr std::array<SoundSpelling, 7> germanSpellings{{
    {u"ß", u"ss"}, {u"s", u"ß"}, {u"ss", u"s", false, true}, {u"ck", u"k"}, {u"k", u"ck"},
    {u"d", u"t", false, true}, {u"t", u"d", false, true},
}};
// English: the suffix -ful written as the word full.
constexpr std::array<SoundSpelling, 1> englishSpellings{{{u"full", u"ful", false, true}}};
// Italian plurals of -cia and -gia keep the i after a vowel only ("camicie",
// "spiagge"), and a c or g sounding soft before a final o is followed by
// an i that is not heard ("messaggio"), as is the i that glides into the
// final o of -zio and -rio ("esercizio", "necessario").
constexpr std::array<SoundSpelling, 8> italianSpellings{{
    {u"cie", u"ce", false, true}, {u"gie", u"ge", false, true}, {u"ce", u"cie", false, true}, {u"ge", u"gie", false, true},
    {u"co", u"cio", false, true}, {u"go", u"gio", false, true}, {u"zo", u"zio", false, true}, {u"ro", u"rio", false, true},
}};
constexpr std::array<SoundSpelling, 7> dutchSpellings{{
    {u"dt", u"d", false, true}, {u"d", u"dt", false, true}, {u"dt", u"t", false, true}, {u"t", u"dt", false, true},
    {u"th", u"t"}, {u"t", u"th"}, {u"y", u"ij"},
}};

}  // namespace

std::span<const SoundSpelling> soundSpellings(CorrectionLanguage language) {
  switch (language) {
    case CorrectionLanguage::portuguese: return portugueseSpellings;
    case CorrectionLanguage::spanish: return spanishSpellings;
    case CorrectionLanguage::dutch: return dutchSpellings;
    case CorrectionLanguage::french: return frenchSpellings;
    case CorrectionLanguage::italian: return italianSpellings;
    case CorrectionLanguage::german: return germanSpellings;
    case CorrectionLanguage::english: return englishSpellings;
  }
  return {};
}

namespace {

// Whether the characters of `units` just before `end` spell `letters`.
bool endsWith(const std::vector<Unit>& units, std::size_t end, std::u16string_view letters) {
  std::size_t at = letters.size();
  for (std::size_t i = end; i > 0 && at > 0; --i) {
    const std::u16string_view unit = units[i - 1].text;
    if (unit.size() > at || letters.substr(at - unit.size(), unit.size()) != unit) return false;
    at -= unit.size();
  }
  return at == 0;
}

struct Step {
  double cost = 0;
  int slips = 0;
};

Step cheaper(Step a, Step b) { return b.cost < a.cost ? b : a; }

}  // namespace

std::optional<double> typoCost(std::u16string_view typedWord, std::u16string_view intendedWord,
                               CorrectionLanguage language) {
  const std::u16string typedText = text::nfc(text::lowercased(typedWord));
  const std::u16string intendedText = text::nfc(text::lowercased(intendedWord));
  const std::vector<Unit> typed = units(typedText);
  const std::vector<Unit> intended = units(intendedText);
  const Rows& rows = keyboard(language);
  const std::size_t n = typed.size();
  const std::size_t m = intended.size();
  auto extra = [](std::size_t position) { return position == 0 ? firstLetterChanged : 0.0; };
  // Spanish and Portuguese write a word's first sound by ear: a silent h
  // left out, s for c or c for s ("ipocrisia", "serta").
  const bool spelledByEar = language == CorrectionLanguage::spanish || language == CorrectionLanguage::portuguese;
  const bool accentsOften = spelledByEar || language == CorrectionLanguage::french;
  const bool italian = language == CorrectionLanguage::italian;
  const bool french = language == CorrectionLanguage::french;
  // The same letters with an accent on another of them.
  auto accentCount = [](const std::vector<Unit>& word) { return std::ranges::count_if(word, isAccented); };
  const bool accentMoved = n == m && accentCount(typed) == accentCount(intended) &&
                           std::ranges::equal(typed, intended, {}, &Unit::base, &Unit::base) && typed != intended;

  // The intended character at j left out of what was typed.
  auto leftOut = [&](std::size_t j) {
    const Unit& c = intended[j];
    if (spelledByEar && j == 0 && c.base == u"h") return soundsAlike;
    double cost = letterLeftOut;
    if (isApostrophe(c)) cost = apostropheLeftOut;
    else if (isAccented(c)) cost = accentedLetterLeftOut;
    // A doubled letter typed once, or the last letter not typed (often a
    // short form on purpose, "hab", "unterschreib").
    else if ((j > 0 && intended[j - 1] == c) || (j + 1 < m && intended[j + 1] == c) || j + 1 == m) cost = doubling;
    // The second of two letters the word writes twice in a row of four,
    // which the fingers take for the first ("propio", "propietary").
    else if (j > 3 && intended[j - 3] == c && intended[j - 4] == intended[j - 1]) cost = doubling;
    // A vowel between consonants is what fast typing drops most ("Termn").
    else if (isVowel(c) && j > 0 && j + 1 < m && !isVowel(intended[j - 1]) && !isVowel(intended[j + 1]))
      cost = vowelLeftOut;
    // A silent h after a consonant ("rythm", "Rytmus"), c before k ("chek").
    else if ((c.base == u"h" && j > 0 && !isVowel(intended[j - 1])) || (c.base == u"c" && j + 1 < m && intended[j + 1].base == u"k"))
      cost = soundsAlike;
    // One vowel of two that spell one sound ("relly").
    else if (isVowel(c) && ((j > 0 && isVowel(intended[j - 1])) || (j + 1 < m && isVowel(intended[j + 1]))))
      cost = soundsAlike;
    return cost + extra(j);
  };
  // The typed character at i, which was not intended.
  auto typedExtra = [&](std::size_t i) {
    const Unit& c = typed[i];
    double cost = otherSlip;
    if ((i > 0 && typed[i - 1] == c) || (i + 1 < n && typed[i + 1] == c)) cost = doubling;
    else if ((i > 0 && areNeighbours(c.scalar, typed[i - 1].scalar, rows)) ||
             (i + 1 < n && areNeighbours(c.scalar, typed[i + 1].scalar, rows)))
      cost = neighbourKey;
    return cost + extra(i);
  };
  auto substituted = [&](std::size_t i, std::size_t j) {
    const Unit& a = typed[i];
    const Unit& b = intended[j];
    // An accent left off is a slip. One typed is meant, so taking it off is
    // not, but where the language writes accents often and the word wants
    // one elsewhere ("ultíma": "última"), or none ("contribuíntes").
    if (a.base == b.base) {
      if (a.text == a.base) return accentOnly;
      // Italian keyboards type è, and é only with a shift ("perchè", "nè");
      // French writes é and è for one another ("règler").
      const bool graveForAcute = a.text == u"è" && b.text == u"é";
      const bool acuteForGrave = a.text == u"é" && b.text == u"è";
      if (b.text != b.base)
        return (italian && graveForAcute) || (french && (graveForAcute || acuteForGrave)) ? accentOnly : otherAccent;
      // One typed with a dead key, as the keyboard has no key for it, is
      // meant all the more ("Bézier" in German).
      if (!accentsOften) return (onKeyboard(a.scalar, rows) ? otherSlip : deadKeyAccentTakenOff) + extra(i);
      return accentMoved ? accentOnly : accentTypedAside;
    }
    const bool beforeFrontVowel = (i + 1 < n && isFrontVowel(typed[i + 1])) || (j + 1 < m && isFrontVowel(intended[j + 1]));
    // Portuguese sounds a word's first s and z apart ("suar", "zoar").
    const bool szAtStart = language == CorrectionLanguage::portuguese && i == 0 && j == 0 &&
                           std::u16string_view(u"sz").find(a.base) != std::u16string_view::npos &&
                           std::u16string_view(u"sz").find(b.base) != std::u16string_view::npos;
    const bool alike = soundAlike(a, b, beforeFrontVowel) && !szAtStart;
    // Dutch writes a k sound as c in loan words and as k in its own,
    // at a word's start too ("krediteren", "fabricant").
    const bool dutchK = language == CorrectionLanguage::dutch && !beforeFrontVowel &&
                        std::u16string_view(u"ck").find(a.base) != std::u16string_view::npos &&
                        std::u16string_view(u"ck").find(b.base) != std::u16string_view::npos;
    const bool byEar = alike && (spelledByEar || dutchK);
    const double slip = areConfusedVowels(a, b)                  ? otherVowel
                        : byEar                                  ? soundsAlikeByEar
                        : alike                                  ? soundsAlike
                        : areNeighbours(a.scalar, b.scalar, rows) ? neighbourKey
                                                                  : otherSlip;
    return slip + (byEar ? 0.0 : extra(i));
  };

  // What each character costs typed but not meant, or meant but left out,
  // wherever the table meets it.
  std::vector<double> typedExtraCost(n);
  for (std::size_t i = 0; i < n; ++i) typedExtraCost[i] = typedExtra(i);
  std::vector<double> leftOutCost(m);
  for (std::size_t j = 0; j < m; ++j) leftOutCost[j] = leftOut(j);

  std::vector<std::vector<Step>> d(n + 1, std::vector<Step>(m + 1));
  for (std::size_t i = 1; i <= n; ++i) d[i][0] = {d[i - 1][0].cost + typedExtraCost[i - 1], d[i - 1][0].slips + 1};
  for (std::size_t j = 1; j <= m; ++j) d[0][j] = {d[0][j - 1].cost + leftOutCost[j - 1], d[0][j - 1].slips + 1};
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      Step best = typed[i - 1] == intended[j - 1] ? d[i - 1][j - 1]
                                                   : Step{d[i - 1][j - 1].cost + substituted(i - 1, j - 1),
                                                          d[i - 1][j - 1].slips + 1};
      best = cheaper(best, {d[i - 1][j].cost + typedExtraCost[i - 1], d[i - 1][j].slips + 1});
      best = cheaper(best, {d[i][j - 1].cost + leftOutCost[j - 1], d[i][j - 1].slips + 1});
      // Two letters swapped, an accent left off one of them on the way ("tambein").
      if (i > 1 && j > 1 && typed[i - 1].base == intended[j - 2].base && typed[i - 2].base == intended[j - 1].base &&
          typed[i - 1].base != typed[i - 2].base) {
        auto accent = [&](const Unit& a, const Unit& b) { return a == b ? 0.0 : a.text == a.base ? accentOnly : otherSlip; };
        // English spells ie for ei by ear ("wierd"); German and Dutch sound them apart.
        const bool ieForEi = language == CorrectionLanguage::english &&
                             ((typed[i - 2].base == u"i" && typed[i - 1].base == u"e") ||
                              (typed[i - 2].base == u"e" && typed[i - 1].base == u"i"));
        const double cost = (ieForEi ? ieSwapped : swapped) + accent(typed[i - 1], intended[j - 2]) +
                            accent(typed[i - 2], intended[j - 1]);
        best = cheaper(best, {d[i - 2][j - 2].cost + cost, d[i - 2][j - 2].slips + 1});
      }
      for (const SoundSpelling& spelling : soundSpellings(language)) {
        const std::size_t typedLength = spelling.typed.size();
        const std::size_t intendedLength = spelling.intended.size();
        if (typedLength > i || intendedLength > j || !endsWith(typed, i, spelling.typed) ||
            !endsWith(intended, j, spelling.intended))
          continue;
        if (spelling.beforeFrontVowel && !(j < m && isFrontVowel(intended[j]))) continue;
        if (spelling.atEnd && (i != n || j != m)) continue;
        const Step& before = d[i - typedLength][j - intendedLength];
        best = cheaper(best, {before.cost + spelledBySound, before.slips + 1});
      }
      // oe or ae typed for œ or æ ("oenologue", "voeu").
      if (i > 1 && typed[i - 1].base == u"e" &&
          ((typed[i - 2].base == u"o" && intended[j - 1].text == u"œ") ||
           (typed[i - 2].base == u"a" && intended[j - 1].text == u"æ"))) {
        best = cheaper(best, {d[i - 2][j - 1].cost + accentOnly, d[i - 2][j - 1].slips + 1});
      }
      d[i][j] = best;
    }
  }
  if (d[n][m].slips > maxSlips) return std::nullopt;
  return d[n][m].cost;
}

}  // namespace quellmar
