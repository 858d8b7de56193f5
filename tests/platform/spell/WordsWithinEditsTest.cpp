#include "platform/spell/WordsWithinEdits.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/text/Utf.h"

namespace quellmar::platform {
namespace {

std::u32string lowerScalars(std::u16string_view word) {
  std::u32string out;
  for (char16_t c : word) out += static_cast<char32_t>(u_tolower(c));
  return out;
}

// Edits between two words, counted in full: a letter put in, left out or
// replaced, or two neighbouring letters swapped.
int editsBetween(const std::u32string& a, const std::u32string& b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Random words over a few letters, so that many share their beginnings and
// lie a slip or two apart, with capitals and an accented letter among them.
std::u16string randomWord(std::mt19937& random, std::size_t longest) {
  static constexpr std::u16string_view letters = u"aabeenrsA\u00E9\u00C9";
  std::uniform_int_distribution<std::size_t> length(1, longest);
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  std::u16string word;
  for (std::size_t n = length(random); word.size() < n;) word += letters[letter(random)];
  return word;
}

// The walk over the list's shared beginnings, which leaves a branch as soon
// as it is too far, finds exactly the words that a full count of the edits
// to every word of the list finds, among those starting with the typed
// word's first or second letter in either case.
TEST(WordsWithinEdits, FindsExactlyTheWordsAFullCountFinds) {
  std::mt19937 random(7);
  std::vector<std::string> list;
  for (int i = 0; i < 3000; ++i) list.push_back(text::toUtf8(randomWord(random, 8)));
  std::ranges::sort(list);
  list.erase(std::ranges::unique(list).begin(), list.end());
  std::string bytes;
  std::vector<std::uint32_t> offsets;
  for (const std::string& word : list) {
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += word;
  }
  offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
  const PackedWords packed{bytes, offsets};

  for (int i = 0; i < 300; ++i) {
    const std::u16string typed = randomWord(random, 9);
    const std::u32string lowerTyped = lowerScalars(typed);
    for (int maxEdits : {1, 2}) {
      std::vector<std::size_t> expected;
      for (std::size_t index = 0; index < list.size(); ++index) {
        const std::u16string word = text::fromUtf8(list[index]);
        const bool startsAsTyped = std::ranges::any_of(lowerTyped.substr(0, 2), [&](char32_t letter) {
          return word.front() == letter || word.front() == static_cast<char32_t>(u_toupper(static_cast<UChar32>(letter)));
        });
        if (startsAsTyped && editsBetween(lowerScalars(word), lowerTyped) <= maxEdits) expected.push_back(index);
      }
      EXPECT_EQ(wordsWithinEdits(packed, typed, maxEdits), expected)
          << text::toUtf8(typed) << " within " << maxEdits;
    }
  }
}

}  // namespace
}  // namespace quellmar::platform
