#pragma once

#include <cstddef>
#include <string_view>

namespace quellmar::text {

// A half-open range of UTF-16 offsets, [start, end).
struct Range {
  std::size_t start = 0;
  std::size_t end = 0;

  constexpr std::size_t length() const { return end - start; }
  constexpr bool empty() const { return start == end; }
  constexpr bool contains(std::size_t offset) const { return start <= offset && offset < end; }
  constexpr bool overlaps(Range other) const { return start < other.end && other.start < end; }
  friend constexpr bool operator==(Range, Range) = default;
};

// The stretch of `text` that `range` denotes. The view lives as long as `text`.
inline std::u16string_view slice(std::u16string_view text, Range range) {
  return text.substr(range.start, range.length());
}

}  // namespace quellmar::text
