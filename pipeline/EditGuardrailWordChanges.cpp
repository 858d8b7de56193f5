/*
 * Decides whether a replacement holds nothing but small fixes to the words of the original, and
 * which rules those fixes fall under. wordRules pairs the words by position and puts each changed
 * pair to the family, stem and typo tests, giving up at the first pair that none of them accepts.
 * The language is optional: the family and stem tests and the dictionary lookups need one, the
 * edit distance does not.
 */
#include <algorithm>
#include <numeric>

#include "pipeline/EditGuardrail.h"
#include "pipeline/SpellCheck.h"
#include "pipeline/WordFamilies.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar::EditGuardrail {

namespace {

std::u16string withoutPunctuation(std::u16string_view word) {
  return text::removingCharacters(word, text::is::punctuation);
}

// The characters of `word` lower-cased, each in NFC so they compare by value.
std::vector<std::u16string> lowerCharacters(std::u16string_view word) {
  // Normalising comes last, as lower-casing can leave a letter and its mark as separate scalars.
  // The copies made below outlive `lower`, which the views point into.
  const std::u16string lower = text::nfc(text::lowercased(word));
  std::vector<std::u16string> out;
  for (std::u16string_view c : text::characters(lower)) out.emplace_back(c);
  return out;
}

std::size_t lengthDifference(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// True when `to` has a script that `from` lacks; losing one is allowed. Going from "123" to "abc"
// adds latin, since digits give an empty set.
bool addsScript(std::u16string_view from, std::u16string_view to) {
  return !std::ranges::includes(scripts(from), scripts(to));
}

bool firstCharactersDifferOnceLowerCased(std::u16string_view a, std::u16string_view b) {
  return !sameOnceLowerCased(text::characterAfter(a, 0), text::characterAfter(b, 0));
}

Script scriptOf(char32_t letter) {
  if (letter < 0x0250 || (letter >= 0x1E00 && letter <= 0x1EFF)) return Script::latin;
  if (letter >= 0x0370 && letter <= 0x03FF) return Script::greek;
  if (letter >= 0x0400 && letter <= 0x04FF) return Script::cyrillic;
  return Script::other;
}

}  // namespace

// An empty set means that no word changed, as when only the whitespace differs. No value means
// that the words cannot be paired or that some change is of no accepted kind.
std::optional<RuleSet> wordRules(std::u16string_view original, std::u16string_view replacement,
                                 std::optional<CorrectionLanguage> language) {
  const std::vector<std::u16string_view> before = text::splitAtWhitespace(original);
  const std::vector<std::u16string_view> after = text::splitAtWhitespace(replacement);
  if (before.empty() || before.size() != after.size()) return std::nullopt;
  RuleSet found;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::u16string_view a = before[i];
    const std::u16string_view b = after[i];
    if (text::canonicallyEqual(a, b)) continue;
    // Grammar is asked first because a pair can pass both tests: "walk" to "walks", when both are
    // known words, is a stem change and also just one edit.
    if (language && (isWordFamilyChange(a, b, *language) || isKnownStemChange(a, b, *language))) {
      found.insert(CorrectionRule::grammar);
    } else if (isTypoFix(a, b, language)) {
      found.insert(CorrectionRule::typos);
    } else {
      return std::nullopt;
    }
  }
  return found;
}

bool changesInitialCase(std::u16string_view original, std::u16string_view replacement) {
  const std::vector<std::u16string_view> before = text::splitAtWhitespace(original);
  const std::vector<std::u16string_view> after = text::splitAtWhitespace(replacement);
  if (before.size() != after.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (text::isUppercaseCharacter(text::characterAfter(before[i], 0)) !=
        text::isUppercaseCharacter(text::characterAfter(after[i], 0)))
      return true;
  }
  return false;
}

bool isWordFamilyChange(std::u16string_view a, std::u16string_view b, CorrectionLanguage language) {
  const std::u16string a1 = text::nfc(text::lowercased(withoutPunctuation(a)));
  const std::u16string b1 = text::nfc(text::lowercased(withoutPunctuation(b)));
  // "its" and "it's" are equal once the punctuation is gone, so that pair is no family change.
  if (a1 == b1) return false;
  return std::ranges::any_of(wordFamilies(language),
                             [&](const WordFamily& family) { return family.contains(a1) && family.contains(b1); });
}

bool isKnownStemChange(std::u16string_view a, std::u16string_view b, CorrectionLanguage language) {
  const std::u16string a1 = withoutPunctuation(a);
  const std::u16string b1 = withoutPunctuation(b);
  const std::vector<std::u16string> x = lowerCharacters(a1);
  const std::vector<std::u16string> y = lowerCharacters(b1);
  if (x == y) return false;
  if (addsScript(a1, b1)) return false;
  const std::size_t common = static_cast<std::size_t>(std::ranges::mismatch(x, y).in1 - x.begin());
  // "walked" and "walking" share 4 characters: twice that is at least 6, the shorter length, and 2
  // and 3 are left over, so the stem is long enough. "bring" and "brought" share 2, and 4 is less
  // than 5.
  const bool longStem = common >= 2 && 2 * common >= std::min(x.size(), y.size()) && x.size() - common <= 3 &&
                        y.size() - common <= 3;
  return longStem && isKnownWord(a1, language) && isKnownWord(b1, language);
}

bool isTypoFix(std::u16string_view a, std::u16string_view b, std::optional<CorrectionLanguage> language) {
  // Comes before the distance test, which would refuse "a" to "à": one edit is not fewer than its
  // one character.
  if (language && isDiacriticOnlyChange(a, b) && isKnownWord(withoutPunctuation(b), *language)) return true;
  if (a.empty() || b.empty()) return false;
  // "hte" to "the" counts as a swap and so skips the dictionary check below.
  if (firstCharactersDifferOnceLowerCased(a, b) && !swapsFirstTwoLetters(a, b)) {
    // A different first letter is only a typo when it turns an unknown word into a known one.
    if (!language) return false;
    const std::u16string a1 = withoutPunctuation(a);
    const std::u16string b1 = withoutPunctuation(b);
    if (lengthDifference(text::graphemeCount(a1), text::graphemeCount(b1)) > 1) return false;
    if (isKnownWord(a1, *language) || !isKnownWord(b1, *language)) return false;
  }
  if (addsScript(a, b)) return false;
  const std::u16string lowerA = text::lowercased(a);
  const std::size_t distance = editDistance(lowerA, text::lowercased(b));
  // A swap costs 2 edits, so "hte" to "the" passes (2 is less than 3) and "ot" to "to" does not. A
  // pure change of case has distance 0 and passes.
  return distance <= 2 && distance < text::graphemeCount(lowerA);
}

bool sameOnceLowerCased(std::u16string_view a, std::u16string_view b) {
  return text::canonicallyEqual(text::lowercased(a), text::lowercased(b));
}

bool isDiacriticOnlyChange(std::u16string_view a, std::u16string_view b) {
  const std::u16string a1 = withoutPunctuation(a);
  const std::u16string b1 = withoutPunctuation(b);
  if (a1.empty() || sameOnceLowerCased(a1, b1)) return false;
  return sameOnceLowerCased(text::folded(a1, text::Folding::diacritics), text::folded(b1, text::Folding::diacritics));
}

bool swapsFirstTwoLetters(std::u16string_view a, std::u16string_view b) {
  const std::vector<std::u16string> x = lowerCharacters(a);
  const std::vector<std::u16string> y = lowerCharacters(b);
  // The size tests keep x[1] and begin() + 2 in range. The two letters must differ, or the swap
  // would change nothing.
  return x.size() == y.size() && x.size() > 1 && x[0] != x[1] && x[0] == y[1] && x[1] == y[0] &&
         std::equal(x.begin() + 2, x.end(), y.begin() + 2);
}

std::size_t editDistance(std::u16string_view a, std::u16string_view b) {
  const std::u16string first = text::nfc(a);
  const std::u16string second = text::nfc(b);
  const std::vector<std::u16string_view> x = text::characters(first);
  const std::vector<std::u16string_view> y = text::characters(second);
  // row[j] is the cost of turning the characters of `a` taken so far into the first j of `b`;
  // before any is taken, that is j insertions.
  std::vector<std::size_t> row(y.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::vector<std::size_t> next = row;
    next[0] = i + 1;
    for (std::size_t j = 0; j < y.size(); ++j) {
      const std::size_t substitution = row[j] + (x[i] == y[j] ? 0 : 1);
      next[j + 1] = std::min({row[j + 1] + 1, next[j] + 1, substitution});
    }
    row = std::move(next);
  }
  return row.back();
}

ScriptSet scripts(std::u16string_view text) {
  ScriptSet found;
  for (std::u16string_view c : text::characters(text)) {
    if (text::isLetter(c)) found.insert(scriptOf(text::firstScalar(c)));
  }
  return found;
}

}  // namespace quellmar::EditGuardrail
