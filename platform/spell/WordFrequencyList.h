#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spell/NearWords.h"

namespace quellmar::platform {

// The count files installed are about a megabyte each.
inline constexpr std::size_t largestCountFile = 64 << 20;

// The text with every typographic apostrophe written as the typewriter one:
// the form in which the count files' words are kept and looked up.
std::string countedForm(std::string_view utf8);

// The word counts (1-grams) of an n-gram count file's contents, already in
// countedForm: views into `contents`, in file order, without the model's
// markers ("<s>", "<unk>") and lines that are no count.
std::vector<std::pair<std::string_view, double>> wordCounts(std::string_view contents);

// How often each word of a language occurs in a large body of its text:
// the word counts (1-grams) of an n-gram count file, as word-prediction
// keyboards ship them ("\data\", "\1-grams:", then one "count word" a line).
// Kept compact (a few bytes a word), since one list is loaded per language.
class WordFrequencyList {
 public:
  // The list in the file at `path`; none when it cannot be read or holds no
  // word counts.
  static std::optional<WordFrequencyList> read(const std::filesystem::path& path);
  static std::optional<WordFrequencyList> parse(std::string_view contents);

  // The word's occurrences per million words, written exactly as it is
  // (the typographic apostrophe counts as the typewriter one); 0 for a word
  // the list does not hold.
  double perMillion(std::u16string_view word) const;

  std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }

  // The words of the list within `maxEdits` edits of `word`
  // (wordsWithinEdits), at most the `most` commonest, commonest first.
  NearWords wordsNear(std::u16string_view word, int maxEdits, std::size_t most) const;

 private:
  WordFrequencyList() = default;
  std::string_view wordAt(std::size_t index) const;

  std::string words_;                  // the words in UTF-8, sorted, one after the other
  std::vector<std::uint32_t> offsets_;  // where each word starts; one past the last at the end
  std::vector<float> perMillion_;
};

}  // namespace quellmar::platform
