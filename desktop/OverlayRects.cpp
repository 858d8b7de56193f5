#include "desktop/TextTarget.h"

#include "platform/log/Logger.h"

#include <algorithm>

namespace quellmar::desktop {

namespace {

constexpr std::int64_t maximumLines = 40;

bool isLineBreakUnit(char16_t unit) { return unit == 0x000D || unit == 0x000A || unit == 0x2028 || unit == 0x2029; }

bool hasArea(const Rect& rect) { return rect.size.width > 0 && rect.size.height > 0; }

bool liesWithin(const Rect& rect, const Rect& frame, double slack) {
  return rect.minX() >= frame.minX() - slack && rect.minY() >= frame.minY() - slack &&
         rect.maxX() <= frame.maxX() + slack && rect.maxY() <= frame.maxY() + slack;
}

}  // namespace

asio::awaitable<std::optional<std::vector<Rect>>> TextTarget::lineRects(AccessibilitySession& session,
                                                                        const AccessibleElement& element,
                                                                        TextRange range, const std::u16string& text) {
  if (range.length < 1) co_return std::nullopt;
  const auto first = co_await line(session, range.location, element);
  const auto last = co_await line(session, range.end() - 1, element);
  if (!first || !last || *last < *first || *last - *first > maximumLines - 1) co_return std::nullopt;

  std::vector<Rect> rects;
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::int64_t index = *first; index <= *last; ++index) {
    auto read = co_await session.parameterizedAttribute(element, "AXRangeForLine", index);
    if (!read) continue;
    const auto* lineRange = std::get_if<TextRange>(&*read);
    if (!lineRange) continue;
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
  auto rects = (co_await lineRects(session, element, range, text)).value_or(std::vector<Rect>{});
  if (rects.empty()) {
    const auto whole = co_await bounds(session, range, element);
    if (whole && hasArea(*whole)) rects.push_back(*whole);
  }
  if (rects.empty()) co_return std::nullopt;
  for (const auto& rect : rects) {
    if (!liesWithin(rect, *frame, 2)) {
      platform::Logger::app().info("Traced text runs outside the visible field");
      co_return std::nullopt;
    }
  }
  co_return rects;
}

asio::awaitable<std::vector<Rect>> TextTarget::traceRects(AccessibilitySession& session,
                                                          const AccessibleElement& element, TextRange range,
                                                          const std::u16string& text) {
  const auto& log = platform::Logger::app();
  std::optional<Rect> frame;
  const auto position = co_await pointAttribute(session, "AXPosition", element);
  const auto size = co_await sizeAttribute(session, "AXSize", element);
  if (position && size && size->width > 0 && size->height > 0) frame = Rect{*position, *size};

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

}  // namespace quellmar::desktop
