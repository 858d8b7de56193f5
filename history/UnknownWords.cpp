/*
 * Counts words the spell checker does not know and offers those that recur. record() splits a text
 * with words(), drops known and learned words, and adds the rest to the counts; candidates() later
 * reads those counts against the dismissed and learned words. Dismissing leaves the counts
 * untouched.
 */
#include "history/UnknownWords.h"

#include <algorithm>
#include <unordered_set>

#include "pipeline/SpellCheck.h"
#include "platform/concurrency/MainThread.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

constexpr std::size_t shortestWord = 3;

bool isWordCharacter(std::u16string_view character) {
  // The first scalar decides for the whole cluster, so a letter followed by combining marks stays
  // a letter.
  const char32_t scalar = text::firstScalar(character);
  return scalar == U'-' || scalar == U'\'' || text::isLetter(scalar);
}

}  // namespace

std::vector<std::u16string> UnknownWords::words(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t wordStart = 0;
  for (const text::Range& character : text::graphemeRanges(text)) {
    if (isWordCharacter(text::slice(text, character))) continue;
    // Two separators in a row leave no gap between them, and this test keeps empty words out.
    if (character.start > wordStart) out.emplace_back(text.substr(wordStart, character.start - wordStart));
    wordStart = character.end;
  }
  // A word at the very end has no separator after it to close it.
  if (text.size() > wordStart) out.emplace_back(text.substr(wordStart));
  return out;
}

void UnknownWords::record(std::u16string_view text, std::optional<CorrectionLanguage> language) {
  platform::assertMainThread();
  if (!language) return;
  // Without a dictionary every word would look unknown.
  if (!spellCheckerLanguage(*language)) return;
  Words seen;
  // Forms found known in this call: a long field repeats its common words
  // thousands of times, and each check takes the spell-checker lock.
  std::unordered_set<std::u16string> known;
  std::vector<std::u16string> unknown;
  for (std::u16string& word : words(text)) {
    // Only unknown words fill this set, so known ones do not use up the limit.
    if (seen.size() >= distinctWordsPerCall) break;
    if (known.contains(word) || text::graphemeCount(word) < shortestWord) continue;
    std::u16string lower = text::lowercased(word);
    // Lower case is used only to spot repeats. If "Foo foo" is unknown throughout, "Foo" is
    // counted once and "foo" is skipped; the spell checker itself gets the word as typed.
    if (seen.contains(lower)) continue;
    if (isKnownWord(word, *language) || hasLearnedWord(word)) {
      known.insert(std::move(word));
      continue;
    }
    seen.insert(std::move(lower));
    unknown.push_back(std::move(word));
  }
  if (unknown.empty()) return;
  counts_.update([&](Counts& counts) {
    for (const std::u16string& word : unknown) {
      // Once 500 keys are held, new words are ignored but existing ones keep counting.
      if (counts.size() < maximumKeys || counts.contains(word)) ++counts[word];
    }
  });
}

std::vector<std::u16string> UnknownWords::candidates() const {
  std::vector<std::pair<std::u16string, int>> offered;
  for (const auto& [word, count] : counts_.get()) {
    // Learned words are checked again because a word may have been learned after it was counted.
    if (count < candidateCount || dismissed_.get().contains(word) || hasLearnedWord(word)) continue;
    offered.emplace_back(word, count);
  }
  // The map already orders the words; a stable sort by count keeps that order among equals.
  std::ranges::stable_sort(offered, std::ranges::greater{}, &std::pair<std::u16string, int>::second);
  std::vector<std::u16string> out;
  for (auto& [word, count] : offered) out.push_back(std::move(word));
  return out;
}

void UnknownWords::dismiss(std::u16string word) {
  platform::assertMainThread();
  dismissed_.update([&](Words& dismissed) { dismissed.insert(std::move(word)); });
}

}  // namespace quellmar
