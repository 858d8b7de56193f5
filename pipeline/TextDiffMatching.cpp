#include "pipeline/TextDiffMatching.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quellmar::TextDiff {

namespace {

// The suffix-LCS table L[i][j] of the two lists, kept only for the atoms that
// can match something on the other side. An atom that matches nothing adds
// nothing to any common subsequence, so its row (column) equals the next one;
// every such row and column is folded onto the next matchable one. This keeps
// the values of the full table while storing a fraction of it (whitespace
// atoms, half of every list, never match).
// The matchable atoms of one list, and for every index 0...count the folded
// index of the first matchable atom at or after it (the zero row or column
// past the end when there is none).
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

// The suffix table L[i][j] (the length of a longest common subsequence of the
// source from i and the target from j), kept only for the atoms that can match
// something on the other side. An atom that matches nothing adds nothing to
// any common subsequence, so its row (column) equals the next one; each such
// row and column is folded onto the next matchable one. The values are those
// of the full table, at a fraction of its size: whitespace atoms, half of
// every list, never match.
template <typename Entry>
class SuffixTable {
 public:
  SuffixTable(Folding rows, Folding columns) : rows_(std::move(rows)), columns_(std::move(columns)) {
    const std::size_t rowCount = rows_.keys.size();
    const std::size_t columnCount = columns_.keys.size();
    stride_ = columnCount + 1;
    cells_.assign((rowCount + 1) * stride_, 0);
    for (std::size_t r = rowCount; r-- > 0;) {
      Entry* row = &cells_[r * stride_];
      const Entry* below = row + stride_;
      for (std::size_t c = columnCount; c-- > 0;) {
        row[c] = rows_.keys[r] == columns_.keys[c] ? static_cast<Entry>(below[c + 1] + 1)
                                                   : std::max(below[c], row[c + 1]);
      }
    }
  }

  // L[i][j] for 0 <= i <= source count, 0 <= j <= target count.
  Entry at(std::size_t i, std::size_t j) const { return cells_[rows_.indexOf[i] * stride_ + columns_.indexOf[j]]; }

 private:
  Folding rows_;
  Folding columns_;
  std::size_t stride_ = 0;
  std::vector<Entry> cells_;
};

std::vector<bool> presentKeys(std::span<const std::int32_t> keys, std::size_t keyCount) {
  std::vector<bool> present(keyCount, false);
  for (std::int32_t key : keys) {
    if (key != kUnmatchable) present[static_cast<std::size_t>(key)] = true;
  }
  return present;
}

template <typename Entry>
std::vector<Match> walk(std::span<const std::int32_t> source, std::span<const std::int32_t> target,
                        const std::vector<bool>& inSource, const std::vector<bool>& inTarget) {
  const SuffixTable<Entry> table(fold(source, inTarget), fold(target, inSource));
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

}  // namespace

std::vector<Match> matches(std::span<const std::int32_t> source, std::span<const std::int32_t> target) {
  if (source.empty() || target.empty()) return {};
  std::int32_t largestKey = kUnmatchable;
  for (std::int32_t key : source) largestKey = std::max(largestKey, key);
  for (std::int32_t key : target) largestKey = std::max(largestKey, key);
  const std::size_t keyCount = static_cast<std::size_t>(largestKey + 1);
  const std::vector<bool> inSource = presentKeys(source, keyCount);
  const std::vector<bool> inTarget = presentKeys(target, keyCount);

  // Entries never exceed the shorter list's length.
  if (std::min(source.size(), target.size()) <= std::numeric_limits<std::uint16_t>::max()) {
    return walk<std::uint16_t>(source, target, inSource, inTarget);
  }
  return walk<std::uint32_t>(source, target, inSource, inTarget);
}

}  // namespace quellmar::TextDiff
