/*
 * Matches `from` greedily against `now`, keeping the index where each character was found, and
 * maps the range through those indexes.
 */
#include "desktop/InsertedText.h"

#include <vector>

namespace quellmar::desktop {

std::optional<TextRange> rangeAfterInsertions(std::u16string_view from, std::u16string_view now, TextRange range) {
  std::vector<std::size_t> places;
  places.reserve(from.size());
  for (std::size_t at = 0; at < now.size() && places.size() < from.size(); ++at)
    if (now[at] == from[places.size()]) places.push_back(at);
  if (places.size() < from.size()) return std::nullopt;
  // The range must lie within `from`: its ends index `places` unchecked.
  const auto location = static_cast<std::size_t>(range.location);
  const auto length = static_cast<std::size_t>(range.length);
  if (length == 0) return TextRange{location == 0 ? 0 : static_cast<std::int64_t>(places[location - 1]) + 1, 0};
  const auto start = places[location];
  // With `from` "abc" and `now` "aXbc" the places are 0, 2, 3: {1, 2} becomes {2, 2}, while the
  // ends of {0, 2} lie 2 apart instead of 1 and give none.
  if (places[location + length - 1] - start != length - 1) return std::nullopt;
  return TextRange{static_cast<std::int64_t>(start), range.length};
}

bool holdsWithInsertions(std::u16string_view from, std::u16string_view now) {
  // An empty range at 0 looks up no place, so the match alone decides.
  return rangeAfterInsertions(from, now, {0, 0}).has_value();
}

}  // namespace quellmar::desktop
