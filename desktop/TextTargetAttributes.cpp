/*
 * Reads single accessibility attributes and turns the session's variant answers into typed
 * optionals. The public readers pick a type and an attribute name and pass the work to one of two
 * templates, one for plain attributes and one for those that take a parameter. Only the value
 * reader keeps the session's error, for callers that must know why a read failed.
 */
#include "desktop/TextTarget.h"

namespace quellmar::desktop {

namespace {

// The coroutine's frame holds only references to the session and the element and a view of the
// name, and its body starts when it is awaited. All three must therefore outlive the await, which
// matters when a caller stores the awaitable instead of awaiting it at once.
template <class T>
asio::awaitable<std::optional<T>> attributeOf(AccessibilitySession& session, std::string_view name,
                                              const AccessibleElement& element) {
  auto value = co_await session.attribute(element, name);
  if (!value) co_return std::nullopt;
  // Matches the exact alternative with no conversion: a number held where text is asked for gives
  // none, the same result as a failed read.
  if (auto* typed = std::get_if<T>(&*value)) co_return std::move(*typed);
  co_return std::nullopt;
}

// The parameter is taken by value, so it lives in the coroutine's frame, and the callers below can
// pass a range or an index that goes away when they return.
template <class T>
asio::awaitable<std::optional<T>> parameterizedOf(AccessibilitySession& session, std::string_view name,
                                                  platform::AttributeValue parameter,
                                                  const AccessibleElement& element) {
  auto value = co_await session.parameterizedAttribute(element, name, std::move(parameter));
  if (!value) co_return std::nullopt;
  if (auto* typed = std::get_if<T>(&*value)) co_return std::move(*typed);
  co_return std::nullopt;
}

}  // namespace

asio::awaitable<std::optional<std::u16string>> TextTarget::stringAttribute(AccessibilitySession& session,
                                                                           std::string_view name,
                                                                           const AccessibleElement& element) {
  return attributeOf<std::u16string>(session, name, element);
}

// Written out instead of using the template, which would drop the error.
asio::awaitable<std::expected<std::u16string, platform::AccessibilityError>> TextTarget::readValue(
    AccessibilitySession& session, const AccessibleElement& element) {
  auto read = co_await session.attribute(element, "AXValue");
  if (!read) co_return std::unexpected(read.error());
  if (auto* text = std::get_if<std::u16string>(&*read)) co_return std::move(*text);
  // The read itself worked but gave something other than a string, so there is no session error to
  // pass on and this one is made here.
  co_return unexpectedCase(platform::AccessibilityErrorKind::failed);
}

asio::awaitable<std::optional<TextRange>> TextTarget::rangeAttribute(AccessibilitySession& session,
                                                                     std::string_view name,
                                                                     const AccessibleElement& element) {
  return attributeOf<TextRange>(session, name, element);
}

asio::awaitable<std::optional<Point>> TextTarget::pointAttribute(AccessibilitySession& session,
                                                                 std::string_view name,
                                                                 const AccessibleElement& element) {
  return attributeOf<Point>(session, name, element);
}

asio::awaitable<std::optional<Size>> TextTarget::sizeAttribute(AccessibilitySession& session, std::string_view name,
                                                               const AccessibleElement& element) {
  return attributeOf<Size>(session, name, element);
}

asio::awaitable<std::optional<AccessibleElement>> TextTarget::elementAttribute(AccessibilitySession& session,
                                                                               std::string_view name,
                                                                               const AccessibleElement& element) {
  return attributeOf<AccessibleElement>(session, name, element);
}

asio::awaitable<std::optional<Rect>> TextTarget::bounds(AccessibilitySession& session, TextRange range,
                                                        const AccessibleElement& element) {
  return parameterizedOf<Rect>(session, "AXBoundsForRange", range, element);
}

// The index is passed as a 64-bit integer and the answer must hold that same type, or the result
// is none.
asio::awaitable<std::optional<std::int64_t>> TextTarget::line(AccessibilitySession& session, std::int64_t index,
                                                              const AccessibleElement& element) {
  return parameterizedOf<std::int64_t>(session, "AXLineForIndex", index, element);
}

}  // namespace quellmar::desktop
