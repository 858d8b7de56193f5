#include "platform/spell/WordsWithinEdits.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>

#include "platform/text/Utf.h"

namespace quellmar::platform {

namespace {

// The scalars of UTF-8 text, lower-cased; none past a malformed byte.
std::u32string lowerScalars(std::string_view utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    if (length == 0 || at + length > utf8.size()) break;
    char32_t scalar = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) scalar = (scalar << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    out += static_cast<char32_t>(u_tolower(static_cast<UChar32>(scalar)));
    at += length;
  }
  return out;
}

// The byte length of the first `scalars` scalars of UTF-8 text.
std::size_t bytesOf(std::string_view utf8, std::size_t scalars) {
  std::size_t at = 0;
  for (; at < utf8.size() && scalars > 0; --scalars) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

// The first index in [first, last) where `pred` stops holding; it holds for
// a run at the start of the range and for no index after it.
template <class Pred>
std::size_t firstFailing(std::size_t first, std::size_t last, Pred pred) {
  while (first < last) {
    const std::size_t middle = first + (last - first) / 2;
    if (pred(middle)) first = middle + 1;
    else last = middle;
  }
  return first;
}

std::string utf8Of(char32_t scalar) {
  std::string out;
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
  return out;
}

class Walk {
 public:
  Walk(const std::function<std::string_view(std::size_t)>& wordAt, std::u32string typed, int maxEdits)
      : wordAt_(wordAt), typed_(std::move(typed)), maxEdits_(maxEdits) {
    rows_.emplace_back(typed_.size() + 1);
    for (std::size_t j = 0; j <= typed_.size(); ++j) rows_[0][j] = static_cast<int>(j);
  }

  // The words of [first, last), which all start alike in their first letter.
  void over(std::size_t first, std::size_t last, std::vector<std::size_t>& found) {
    prefix_.clear();
    rows_.resize(1);
    for (std::size_t index = first; index < last;) {
      const std::string_view word = wordAt_(index);
      const std::u32string scalars = lowerScalars(word);
      std::size_t shared = 0;
      while (shared < prefix_.size() && shared < scalars.size() && prefix_[shared] == scalars[shared]) ++shared;
      prefix_.resize(shared);
      rows_.resize(shared + 1);
      bool tooFar = false;
      while (prefix_.size() < scalars.size()) {
        prefix_.push_back(scalars[prefix_.size()]);
        if (addRow() > maxEdits_) {
          tooFar = true;
          break;
        }
      }
      if (!tooFar) {
        if (prefix_.size() == scalars.size() && rows_.back().back() <= maxEdits_) found.push_back(index);
        ++index;
        continue;
      }
      // Every later word that starts as this one so far is as far.
      const std::string_view branch = word.substr(0, bytesOf(word, prefix_.size()));
      index = firstFailing(index + 1, last, [&](std::size_t i) { return wordAt_(i).starts_with(branch); });
      prefix_.pop_back();
      rows_.pop_back();
    }
  }

 private:
  // The edits between the prefix and each beginning of the typed word, one
  // letter of the prefix more; the fewest of them.
  int addRow() {
    const std::size_t k = prefix_.size();
    const char32_t letter = prefix_[k - 1];
    const std::vector<int>& above = rows_[k - 1];
    std::vector<int> row(typed_.size() + 1);
    row[0] = static_cast<int>(k);
    int fewest = row[0];
    for (std::size_t j = 1; j <= typed_.size(); ++j) {
      int edits = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (typed_[j - 1] == letter ? 0 : 1)});
      if (k > 1 && j > 1 && typed_[j - 2] == letter && typed_[j - 1] == prefix_[k - 2])
        edits = std::min(edits, rows_[k - 2][j - 2] + 1);
      row[j] = edits;
      fewest = std::min(fewest, edits);
    }
    rows_.push_back(std::move(row));
    return fewest;
  }

  const std::function<std::string_view(std::size_t)>& wordAt_;
  std::u32string typed_;
  int maxEdits_;
  std::u32string prefix_;
  std::vector<std::vector<int>> rows_;
};

}  // namespace

std::vector<std::size_t> wordsWithinEdits(std::size_t count, const std::function<std::string_view(std::size_t)>& wordAt,
                                          std::u16string_view word, int maxEdits) {
  const std::u32string typed = lowerScalars(text::toUtf8(word));
  std::vector<std::size_t> found;
  if (typed.empty()) return found;
  std::u32string firstLetters;
  for (std::size_t i = 0; i < std::min<std::size_t>(2, typed.size()); ++i) {
    for (const char32_t letter : {typed[i], static_cast<char32_t>(u_toupper(static_cast<UChar32>(typed[i])))})
      if (firstLetters.find(letter) == std::u32string::npos) firstLetters += letter;
  }
  Walk walk(wordAt, typed, maxEdits);
  for (const char32_t letter : firstLetters) {
    const std::string start = utf8Of(letter);
    const std::size_t first = firstFailing(0, count, [&](std::size_t i) { return wordAt(i).substr(0, start.size()) < start; });
    const std::size_t last = firstFailing(first, count, [&](std::size_t i) { return wordAt(i).starts_with(start); });
    walk.over(first, last, found);
  }
  std::ranges::sort(found);
  return found;
}

}  // namespace quellmar::platform
