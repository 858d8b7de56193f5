/*
 * Keeps a text in step with its caret, selection and line starts, and converts between offsets and
 * pixel cells. The text changes in setText and replace, and both call relayout, because the line
 * lookups trust lineStarts_ and would point at old paragraphs without it. The public edits check
 * their offsets before they reach replace, which does not.
 */
#include "PeerField.h"

#include <algorithm>

namespace quellmar::testing::peer {

namespace {

// Where an offset goes when `span` becomes `inserted` units.
std::int64_t moved(std::int64_t offset, Span span, std::int64_t inserted) {
  if (offset < span.start) return offset;
  // An offset inside the span lands behind the inserted units: removing [2, 5) sends 3 to 2. An
  // insertion has an empty span, so a caret right at it takes the last branch and ends up behind
  // the new text.
  if (offset < span.end) return span.start + inserted;
  return offset + inserted - (span.end - span.start);
}

}  // namespace

void PeerField::setText(std::u16string text) {
  text_ = std::move(text);
  relayout();
  caret_ = length();
  selection_ = {caret_, caret_};
}

void PeerField::select(Span span) {
  span.start = std::clamp<std::int64_t>(span.start, 0, length());
  span.end = std::clamp<std::int64_t>(span.end, span.start, length());
  selection_ = span;
  caret_ = span.end;
}

bool PeerField::remove(Span span) {
  if (span.start < 0 || span.end < span.start || span.end > length()) return false;
  replace(span, u"");
  return true;
}

bool PeerField::insert(std::int64_t at, const std::u16string& text) {
  if (at < 0 || at > length()) return false;
  replace({at, at}, text);
  return true;
}

void PeerField::replace(Span span, const std::u16string& text) {
  text_.replace(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start), text);
  const auto inserted = static_cast<std::int64_t>(text.size());
  caret_ = moved(caret_, span, inserted);
  selection_ = {moved(selection_.start, span, inserted), moved(selection_.end, span, inserted)};
  relayout();
}

void PeerField::relayout() {
  // An empty text still has one line, and a trailing break opens an empty last one: "ab\n" gives
  // {0, 3}.
  lineStarts_ = {0};
  for (std::size_t index = 0; index < text_.size(); ++index)
    if (text_[index] == u'\n') lineStarts_.push_back(static_cast<std::int64_t>(index) + 1);
}

std::int64_t PeerField::lineIndexOf(std::int64_t offset) const {
  const auto after = std::ranges::upper_bound(lineStarts_, offset);
  return std::max<std::int64_t>(after - lineStarts_.begin() - 1, 0);
}

Span PeerField::lineAt(std::int64_t offset) const {
  const auto line = static_cast<std::size_t>(lineIndexOf(std::clamp<std::int64_t>(offset, 0, length())));
  const auto end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] : length();
  return {lineStarts_[line], end};
}

PixelRect PeerField::characterRect(std::int64_t offset) const {
  const auto line = lineIndexOf(offset);
  const auto column = offset - lineStarts_[static_cast<std::size_t>(line)];
  const bool lineBreak = offset < length() && text_[static_cast<std::size_t>(offset)] == u'\n';
  return {static_cast<int>(column * cellWidth), static_cast<int>(line * lineHeight), lineBreak ? 0 : cellWidth,
          lineHeight};
}

std::int64_t PeerField::offsetAt(int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const auto line = static_cast<std::size_t>(y / lineHeight);
  if (line >= lineStarts_.size()) return -1;
  const auto span = lineAt(lineStarts_[line]);
  const auto offset = lineStarts_[line] + x / cellWidth;
  // A point right of the line's last cell belongs to no character.
  return offset < span.end ? offset : -1;
}

}  // namespace quellmar::testing::peer
