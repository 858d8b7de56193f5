#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// The words of a word-count file (as WordFrequencyList reads it) without
// their counts, each kept as a 32-bit hash: a fifth of the list's memory,
// for a language whose words need only be recognised. A word of the list is
// always found; another word is taken for one of it about once in 80,000
// lookups (50,000 words among 2^32 hashes).
class ListedWords {
 public:
  // None when the file cannot be read or holds no word counts.
  static std::optional<ListedWords> read(const std::filesystem::path& path);
  static std::optional<ListedWords> parse(std::string_view contents);

  // Whether the word, written exactly as it is (the typographic apostrophe
  // counting as the typewriter one), is in the list.
  bool contains(std::u16string_view word) const;

 private:
  ListedWords() = default;

  std::vector<std::uint32_t> hashes_;  // sorted, each once
};

}  // namespace quellmar::platform
