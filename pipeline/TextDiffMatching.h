#pragma once

// Internal to TextDiff: the longest common subsequence of two atom lists.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quellmar::TextDiff {

// The key of an atom that matches nothing, not even an atom with the same text.
inline constexpr std::int32_t kUnmatchable = -1;

// Indices of two matched atoms in the source and target lists.
struct Match {
  std::size_t source = 0;
  std::size_t target = 0;
  friend bool operator==(const Match&, const Match&) = default;
};

// A longest common subsequence of two key lists, in which two atoms match when
// their keys are equal and not kUnmatchable. The walk from the front takes
// every pair that matches; otherwise it passes over the target atom only when
// that leaves a strictly longer common subsequence ahead, so on a tie the
// source atom is passed over first.
std::vector<Match> matches(std::span<const std::int32_t> source, std::span<const std::int32_t> target);

}  // namespace quellmar::TextDiff
