#include "pipeline/TextDiffMatching.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace quellmar::TextDiff {

namespace {

// The matchable atoms of one list, and for every index 0...count the folded
// index of the first matchable atom at or after it (the folded count when
// there is none).
struct Folding {
  std::vector<std::int32_t> keys;
  std::vector<std::size_t> indexOf;
};

Folding fold(std::span<const std::int32_t> keys, const std::vector<bool>& onOtherSide) {
  const auto matchable = [&](std::int32_t key) {
    return key != kUnmatchable && onOtherSide[static_cast<std::size_t>(key)];
  };
  Folding folding;
  for (std::int32_t key : keys) {
    if (matchable(key)) folding.keys.push_back(key);
  }
  folding.indexOf.resize(keys.size() + 1);
  std::size_t next = folding.keys.size();
  folding.indexOf[keys.size()] = next;
  for (std::size_t i = keys.size(); i-- > 0;) {
    if (matchable(keys[i])) --next;
    folding.indexOf[i] = next;
  }
  return folding;
}

std::vector<bool> presentKeys(std::span<const std::int32_t> keys, std::size_t keyCount) {
  std::vector<bool> present(keyCount, false);
  for (std::int32_t key : keys) {
    if (key != kUnmatchable) present[static_cast<std::size_t>(key)] = true;
  }
  return present;
}

// Per key of a list, a row of bits: bit a set where atom count - 1 - a holds
// that key.
struct MatchMasks {
  std::vector<std::int32_t> maskOfKey;  // -1 for keys the list does not hold
  std::vector<std::uint64_t> bits;      // `words` words per mask
  std::size_t words = 0;

  const std::uint64_t* of(std::int32_t key) const {
    return bits.data() + static_cast<std::size_t>(maskOfKey[static_cast<std::size_t>(key)]) * words;
  }
};

MatchMasks matchMasks(const std::vector<std::int32_t>& keys) {
  MatchMasks masks;
  masks.words = (keys.size() + 63) / 64;
  std::int32_t largestKey = 0;
  for (std::int32_t key : keys) largestKey = std::max(largestKey, key);
  masks.maskOfKey.assign(static_cast<std::size_t>(largestKey) + 1, -1);
  for (std::size_t c = 0; c < keys.size(); ++c) {
    std::int32_t& index = masks.maskOfKey[static_cast<std::size_t>(keys[c])];
    if (index < 0) {
      index = static_cast<std::int32_t>(masks.bits.size() / masks.words);
      masks.bits.resize(masks.bits.size() + masks.words, 0);
    }
    const std::size_t a = keys.size() - 1 - c;
    masks.bits[static_cast<std::size_t>(index) * masks.words + a / 64] |= std::uint64_t{1} << (a % 64);
  }
  return masks;
}

// The suffix table L[i][j], the length of a longest common subsequence of the
// source from atom i and the target from atom j, in two compact forms:
//
// - Folded: an atom that matches nothing adds nothing to any common
//   subsequence, so its row (column) equals the next one. Only the matchable
//   atoms get rows and columns; whitespace atoms, half of every list, never
//   match.
// - Bit rows: along a row L falls by 0 or 1 from one column to the next, so a
//   row is one bit per column (0 where it falls), computed 64 columns at a time
//   with the bit-parallel LCS recurrence (Allison and Dix, Hyyrö); L[i][j]
//   counts the 0 bits from column j on. Bit a of a row stands for folded
//   column C - 1 - a, so that carries run towards the lower columns.
class SuffixTable {
 public:
  SuffixTable(Folding rows, Folding columns) : rows_(std::move(rows)), columns_(std::move(columns)) {
    const MatchMasks masks = matchMasks(columns_.keys);
    words_ = masks.words;

    // Bit row b belongs to folded row R - b; bit row 0 (no source left) is all ones.
    const std::size_t rowCount = rows_.keys.size();
    bits_.assign((rowCount + 1) * words_, ~std::uint64_t{0});
    for (std::size_t b = 1; b <= rowCount; ++b) {
      const std::uint64_t* mask = masks.of(rows_.keys[rowCount - b]);
      const std::uint64_t* before = bits_.data() + (b - 1) * words_;
      std::uint64_t* row = bits_.data() + b * words_;
      bool carry = false;
      for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t matched = before[w] & mask[w];
        std::uint64_t sum = 0;
        const bool overflow = __builtin_add_overflow(before[w], matched, &sum);
        carry = __builtin_add_overflow(sum, std::uint64_t{carry}, &sum) || overflow;
        row[w] = sum | (before[w] & ~mask[w]);
      }
    }
  }

  // L[i][j] for 0 <= i <= source count, 0 <= j <= target count: the 0 bits
  // among the lowest C - j' bits of bit row R - i', i' and j' folded.
  std::size_t at(std::size_t i, std::size_t j) const {
    const std::size_t bitsBelow = columns_.keys.size() - columns_.indexOf[j];
    const std::uint64_t* row = bits_.data() + (rows_.keys.size() - rows_.indexOf[i]) * words_;
    std::size_t ones = 0;
    std::size_t w = 0;
    for (; (w + 1) * 64 <= bitsBelow; ++w) ones += static_cast<std::size_t>(std::popcount(row[w]));
    if (const std::size_t rest = bitsBelow - w * 64; rest > 0) {
      ones += static_cast<std::size_t>(std::popcount(row[w] & ((std::uint64_t{1} << rest) - 1)));
    }
    return bitsBelow - ones;
  }

 private:
  Folding rows_;
  Folding columns_;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace

std::vector<Match> matches(std::span<const std::int32_t> source, std::span<const std::int32_t> target) {
  if (source.empty() || target.empty()) return {};
  std::int32_t largestKey = kUnmatchable;
  for (std::int32_t key : source) largestKey = std::max(largestKey, key);
  for (std::int32_t key : target) largestKey = std::max(largestKey, key);
  const std::size_t keyCount = static_cast<std::size_t>(largestKey + 1);
  const SuffixTable table(fold(source, presentKeys(target, keyCount)), fold(target, presentKeys(source, keyCount)));

  std::vector<Match> found;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < source.size() && j < target.size()) {
    if (source[i] != kUnmatchable && source[i] == target[j]) {
      found.push_back({i, j});
      ++i;
      ++j;
    } else if (table.at(i + 1, j) < table.at(i, j + 1)) {
      ++j;
    } else {
      ++i;
    }
  }
  return found;
}

}  // namespace quellmar::TextDiff
