/*
 * Finds where a correction changed its text and cuts a short excerpt around those places.
 * changes() turns the word diff into UTF-16 ranges of the text before and the text after.
 * changeExcerpt() takes a text with such ranges, works in character indices so that no cut splits
 * a character, and converts the result back to UTF-16 offsets within the excerpt.
 */
#include "history/ChangeExcerpt.h"

#include <algorithm>

#include "desktop/FieldEdit.h"
#include "pipeline/TextDiff.h"
#include "platform/text/Graphemes.h"

namespace quellmar {

namespace {

using platform::TextRange;

constexpr std::u16string_view ellipsis = u"…";

// A range in characters: indices into the text's character boundaries.
struct CharacterSpan {
  std::size_t start;
  std::size_t end;
};

}  // namespace

ChangeRanges changes(const CorrectionHistory::Entry& entry) {
  std::vector<desktop::FieldEdit> edits;
  for (const TextEdit& edit : TextDiff::edits(entry.before, entry.after))
    edits.push_back({{static_cast<std::int64_t>(edit.range.start), static_cast<std::int64_t>(edit.range.length())},
                     edit.replacement});
  ChangeRanges out;
  for (const desktop::FieldEdit& edit : edits) out.before.push_back(edit.range);
  out.after = desktop::FieldEdit::changedRanges(edits);
  for (const desktop::FieldEdit& edit : edits)
    if (edit.replacement.empty())
      out.after.push_back({desktop::FieldEdit::mapOffset(edit.range.location, edits), 0});
  // The deletions were appended last, so the sort puts them back in text order.
  std::ranges::stable_sort(out.after, {}, &TextRange::location);
  return out;
}

Excerpt changeExcerpt(std::u16string_view text, std::span<const TextRange> ranges) {
  const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
  // The boundaries include both ends of the text, so there is one more of them than there are
  // characters.
  const std::size_t characters = boundaries.size() - 1;
  // The character that holds `offset`, or that starts there.
  const auto characterAtOrBefore = [&](std::size_t offset) {
    // With boundaries 0, 1, 3, 4, offset 2 lies inside the second character: this gives index 1,
    // its start, and characterEndingAtOrAfter gives index 2, its end at 3.
    return static_cast<std::size_t>(std::ranges::upper_bound(boundaries, offset) - boundaries.begin()) - 1;
  };
  const auto characterEndingAtOrAfter = [&](std::size_t offset) {
    return static_cast<std::size_t>(std::ranges::lower_bound(boundaries, offset) - boundaries.begin());
  };

  std::vector<CharacterSpan> spans;
  for (const TextRange& range : ranges) {
    // The sign tests come first, since a negative value cast to size_t would turn huge.
    if (range.location < 0 || range.length < 0 || static_cast<std::size_t>(range.end()) > text.size()) continue;
    const std::size_t start = characterAtOrBefore(static_cast<std::size_t>(range.location));
    const std::size_t end =
        range.length == 0 ? start : characterEndingAtOrAfter(static_cast<std::size_t>(range.end()));
    spans.push_back({start, end});
  }
  std::ranges::stable_sort(spans, {}, &CharacterSpan::start);

  if (spans.empty()) {
    if (characters <= excerptWithoutChanges) return {std::u16string(text), {}};
    return {std::u16string(text.substr(0, boundaries[excerptWithoutChanges])) + std::u16string(ellipsis), {}};
  }

  const std::size_t first = spans.front().start;
  // The spans are sorted by start, so the last one need not reach furthest.
  const std::size_t last = std::ranges::max(spans, {}, &CharacterSpan::end).end;
  // Compared before subtracting, as size_t would wrap below zero: a first change at 100 starts the
  // excerpt at 10, one at 40 starts it at 0.
  const std::size_t from = first > excerptContext ? first - excerptContext : 0;
  const std::size_t to = std::min(characters, last + excerptContext);
  const bool cutAtStart = from > 0;

  Excerpt out;
  if (cutAtStart) out.text += ellipsis;
  out.text += text.substr(boundaries[from], boundaries[to] - boundaries[from]);
  if (to < characters) out.text += ellipsis;
  // Makes room for the leading ellipsis, one UTF-16 unit: with the cut at offset 10, a change at
  // 100 lands at 100 - 10 + 1 = 91.
  const std::size_t shift = cutAtStart ? ellipsis.size() : 0;
  for (const CharacterSpan& span : spans)
    out.ranges.push_back({boundaries[span.start] - boundaries[from] + shift, boundaries[span.end] - boundaries[from] + shift});
  return out;
}

}  // namespace quellmar
