#include "desktop/TextTarget.h"

#include "platform/log/Logger.h"

#include <algorithm>

namespace quellmar::desktop {

namespace {

bool isLineBreakUnit(char16_t unit) { return unit == 0x000D || unit == 0x000A || unit == 0x2028 || unit == 0x2029; }

// The paragraphs `range` of `text` holds some of: one, and one more after
// every line break inside it (a break at its very end starts none).
std::int64_t paragraphsIn(const std::u16string& text, TextRange range) {
  std::int64_t paragraphs = 1;
  const auto end = std::min<std::int64_t>(range.end(), static_cast<std::int64_t>(text.size())) - 1;
  for (auto at = std::max<std::int64_t>(range.location, 0); at < end; ++at) {
    const auto unit = text[static_cast<std::size_t>(at)];
    const bool crlf = unit == 0x000D && text[static_cast<std::size_t>(at + 1)] == 0x000A;
    if (isLineBreakUnit(unit) && !crlf) ++paragraphs;
  }
  return paragraphs;
}

bool hasArea(const Rect& rect) { return rect.size.width > 0 && rect.size.height > 0; }

bool liesWithin(const Rect& rect, const Rect& frame, double slack) {
  return rect.minX() >= frame.minX() - slack && rect.minY() >= frame.minY() - slack &&
         rect.maxX() <= frame.maxX() + slack && rect.maxY() <= frame.maxY() + slack;
}

// The element's frame on the screen; none without a position or a size.
asio::awaitable<std::optional<Rect>> frameOf(AccessibilitySession& session, const AccessibleElement& element) {
  const auto position = co_await TextTarget::pointAttribute(session, "AXPosition", element);
  const auto size = co_await TextTarget::sizeAttribute(session, "AXSize", element);
  if (!position || !size || size->width <= 0 || size->height <= 0) co_return std::nullopt;
  co_return Rect{*position, *size};
}

}  // namespace

asio::awaitable<std::optional<std::vector<Rect>>> TextTarget::lineRects(AccessibilitySession& session,
                                                                        const AccessibleElement& element,
                                                                        TextRange range, const std::u16string& text) {
  if (range.length < 1) co_return std::nullopt;
  // Every paragraph is a line at least: a range of more than the overlay
  // traces is told from the text, without a question to the application.
  if (paragraphsIn(text, range) > maximumLines) co_return std::nullopt;

  // Line by line from the range's start, each line asked by an offset it
  // holds: the line after it starts where it ends.
  std::vector<Rect> rects;
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::int64_t at = range.location, lines = 0; at < range.end(); ++lines) {
    if (lines == maximumLines) co_return std::nullopt;
    const auto number = co_await line(session, at, element);
    if (!number) co_return std::nullopt;
    const auto read = co_await session.parameterizedAttribute(element, "AXRangeForLine", *number);
    const auto* lineRange = read ? std::get_if<TextRange>(&*read) : nullptr;
    if (!lineRange || lineRange->end() <= at) co_return std::nullopt;
    at = lineRange->end();
    const auto start = std::max(lineRange->location, range.location);
    auto stop = std::min(lineRange->end(), range.end());
    if (start >= stop) continue;
    if (stop <= length) {
      while (stop > start && isLineBreakUnit(text[static_cast<std::size_t>(stop - 1)])) --stop;
      if (stop == start) continue;
    }
    const auto rect = co_await bounds(session, {start, stop - start}, element);
    if (rect && hasArea(*rect)) rects.push_back(*rect);
  }
  co_return rects;
}

asio::awaitable<std::optional<std::vector<Rect>>> TextTarget::checkedRects(AccessibilitySession& session,
                                                                           const AccessibleElement& element,
                                                                           TextRange range,
                                                                           const std::u16string& text,
                                                                           std::optional<Rect> frame) {
  if (!frame) co_return std::nullopt;
  const auto outside = [] {
    platform::Logger::app().info("Traced text runs outside the visible field");
    return std::nullopt;
  };
  // A range of more paragraphs than the overlay traces is most often
  // taller than the field: its ends tell, before its lines are asked.
  if (paragraphsIn(text, range) > maximumLines) {
    for (const auto at : {range.location, range.end() - 1}) {
      const auto end = co_await bounds(session, {at, 1}, element);
      // A line break's extents have no width, but its line's place.
      if (end && end->size.height > 0 && !liesWithin(*end, *frame, 2)) co_return outside();
    }
  }
  auto rects = (co_await lineRects(session, element, range, text)).value_or(std::vector<Rect>{});
  if (rects.empty()) {
    const auto whole = co_await bounds(session, range, element);
    if (whole && hasArea(*whole)) rects.push_back(*whole);
  }
  if (rects.empty()) co_return std::nullopt;
  for (const auto& rect : rects)
    if (!liesWithin(rect, *frame, 2)) co_return outside();
  co_return rects;
}

asio::awaitable<std::vector<Rect>> TextTarget::traceRects(AccessibilitySession& session,
                                                          const AccessibleElement& element, TextRange range,
                                                          const std::u16string& text) {
  const auto& log = platform::Logger::app();
  const auto frame = co_await frameOf(session, element);

  auto rects = co_await checkedRects(session, element, range, text, frame);
  if (rects) {
    log.info("Overlay tracing {} rects", rects->size());
    co_return std::move(*rects);
  }
  if (!frame) {
    log.info("Overlay has no usable bounds");
    co_return std::vector<Rect>{};
  }
  log.info("Overlay falling back to the whole field");
  co_return std::vector<Rect>{*frame};
}

asio::awaitable<std::vector<Rect>> TextTarget::settledRects(AccessibilitySession& session,
                                                            const AccessibleElement& element,
                                                            const std::vector<FieldEdit>& edits) {
  std::vector<Rect> rects;
  auto ranges = FieldEdit::changedRanges(edits);
  if (ranges.empty()) co_return rects;
  if (static_cast<std::int64_t>(ranges.size()) > maximumLines) ranges.resize(static_cast<std::size_t>(maximumLines));
  const auto frame = co_await frameOf(session, element);
  for (const auto& range : ranges) {
    const auto rect = co_await bounds(session, range, element);
    if (rect && hasArea(*rect) && (!frame || liesWithin(*rect, *frame, 2))) rects.push_back(*rect);
  }
  co_return rects;
}

}  // namespace quellmar::desktop
