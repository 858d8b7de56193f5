#include "platform/spell/WordsWithinEdits.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/text/Utf.h"

namespace quellmar::platform {

namespace {

// The scalar that starts at `at` in UTF-8 text, lower-cased, and the byte
// after it; none at the end or at a malformed byte.
struct Scalar {
  char32_t lower;
  std::size_t next;
};

std::optional<Scalar> lowerScalarAt(std::string_view utf8, std::size_t at) {
  if (at >= utf8.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(utf8[at]);
  if (lead < 0x80) return Scalar{lead >= 'A' && lead <= 'Z' ? lead + 0x20u : lead, at + 1};
  const std::size_t length = lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
  if (length == 0 || at + length > utf8.size()) return std::nullopt;
  char32_t scalar = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) scalar = (scalar << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
  return Scalar{static_cast<char32_t>(u_tolower(static_cast<UChar32>(scalar))), at + length};
}

// The scalars of UTF-8 text, lower-cased; none past a malformed byte.
std::u32string lowerScalars(std::string_view utf8) {
  std::u32string out;
  for (auto scalar = lowerScalarAt(utf8, 0); scalar; scalar = lowerScalarAt(utf8, scalar->next)) out += scalar->lower;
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

// As firstFailing, for a run that is likely short: steps that double from
// `first`, then halves.
template <class Pred>
std::size_t firstFailingNear(std::size_t first, std::size_t last, Pred pred) {
  for (std::size_t step = 1; first < last && pred(first); step *= 2) {
    const std::size_t next = std::min(last, first + step);
    if (next == last || !pred(next)) return firstFailing(first + 1, next, pred);
    first = next + 1;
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

// The edits between the typed word and every beginning of a word are kept
// for each letter of the walk's current prefix, one row a letter. Only the
// cells at most `maxEdits` from the diagonal are worked out: the others are
// further than that, and every count above `maxEdits` is kept as
// `maxEdits` + 1, which changes no decision.
class Walk {
 public:
  Walk(const PackedWords& words, std::u32string typed, int maxEdits)
      : words_(words), typed_(std::move(typed)), maxEdits_(maxEdits), width_(typed_.size() + 1) {
    rows_.resize(width_);
    for (std::size_t j = 0; j < width_; ++j) rows_[j] = std::min(static_cast<int>(j), tooMany());
  }

  // The words of [first, last), which all start alike in their first letter.
  void over(std::size_t first, std::size_t last, std::vector<std::size_t>& found) {
    prefix_.clear();
    for (std::size_t index = first; index < last;) {
      const std::string_view word = words_[index];
      // The letters this word shares with the prefix keep their rows.
      std::size_t shared = 0;
      std::size_t at = 0;
      std::optional<Scalar> scalar = lowerScalarAt(word, 0);
      while (shared < prefix_.size() && scalar && scalar->lower == prefix_[shared]) {
        ++shared;
        at = scalar->next;
        scalar = lowerScalarAt(word, at);
      }
      prefix_.resize(shared);
      bool tooFar = false;
      while (scalar) {
        prefix_.push_back(scalar->lower);
        if (addRow() > maxEdits_) {
          tooFar = true;
          break;
        }
        at = scalar->next;
        scalar = lowerScalarAt(word, at);
      }
      if (!tooFar) {
        if (editsToWhole() <= maxEdits_) found.push_back(index);
        ++index;
        continue;
      }
      // Every later word that starts as this one so far is as far.
      const std::string_view branch = word.substr(0, bytesOf(word, prefix_.size()));
      index = firstFailingNear(index + 1, last, [&](std::size_t i) { return words_[i].starts_with(branch); });
      prefix_.pop_back();
    }
  }

 private:
  int tooMany() const { return maxEdits_ + 1; }
  int* row(std::size_t k) { return rows_.data() + k * width_; }

  // The edits between the prefix and the whole typed word.
  int editsToWhole() {
    const std::size_t k = prefix_.size();
    const std::size_t length = typed_.size();
    const auto band = static_cast<std::size_t>(maxEdits_);
    return k <= length + band && length <= k + band ? row(k)[length] : tooMany();
  }

  // The row of the prefix's last letter; the fewest edits in it.
  int addRow() {
    const std::size_t k = prefix_.size();
    if (rows_.size() < (k + 1) * width_) rows_.resize((k + 1) * width_);
    const char32_t letter = prefix_[k - 1];
    const int* above = row(k - 1);
    const int* twoAbove = k > 1 ? row(k - 2) : nullptr;
    int* current = row(k);
    const auto band = static_cast<std::size_t>(maxEdits_);
    const std::size_t from = k > band ? k - band : 0;
    const std::size_t to = std::min(k + band, typed_.size());
    // The cells next to the band are read by this row and the next.
    if (from > 0) current[from - 1] = tooMany();
    if (to + 1 < width_) current[to + 1] = tooMany();
    int fewest = tooMany();
    for (std::size_t j = from; j <= to; ++j) {
      int edits = static_cast<int>(k);
      if (j > 0) {
        edits = std::min({above[j] + 1, current[j - 1] + 1, above[j - 1] + (typed_[j - 1] == letter ? 0 : 1)});
        if (twoAbove && j > 1 && typed_[j - 2] == letter && typed_[j - 1] == prefix_[k - 2])
          edits = std::min(edits, twoAbove[j - 2] + 1);
      }
      current[j] = std::min(edits, tooMany());
      fewest = std::min(fewest, current[j]);
    }
    return fewest;
  }

  const PackedWords& words_;
  std::u32string typed_;
  int maxEdits_;
  std::size_t width_;
  std::u32string prefix_;
  std::vector<int> rows_;  // one row of `width_` cells per letter of the prefix, and one before them
};

}  // namespace

std::vector<std::size_t> wordsWithinEdits(const PackedWords& words, std::u16string_view word, int maxEdits) {
  const std::u32string typed = lowerScalars(text::toUtf8(word));
  std::vector<std::size_t> found;
  if (typed.empty()) return found;
  std::u32string firstLetters;
  for (std::size_t i = 0; i < std::min<std::size_t>(2, typed.size()); ++i) {
    for (const char32_t letter : {typed[i], static_cast<char32_t>(u_toupper(static_cast<UChar32>(typed[i])))})
      if (firstLetters.find(letter) == std::u32string::npos) firstLetters += letter;
  }
  Walk walk(words, typed, maxEdits);
  for (const char32_t letter : firstLetters) {
    const std::string start = utf8Of(letter);
    const std::size_t first = firstFailing(0, words.size(), [&](std::size_t i) { return words[i].substr(0, start.size()) < start; });
    const std::size_t last = firstFailing(first, words.size(), [&](std::size_t i) { return words[i].starts_with(start); });
    walk.over(first, last, found);
  }
  std::ranges::sort(found);
  return found;
}

}  // namespace quellmar::platform
