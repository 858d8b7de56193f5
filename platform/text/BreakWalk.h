#pragma once

// Private to platform/text: walking ICU break iterators over our strings.

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace quellmar::text::detail {

// Runs `use(iterator)` with `iterator` set on `text` (not empty), then
// detaches the iterator from the text.
template <typename Use>
void withText(icu::BreakIterator& iterator, std::u16string_view text, Use&& use) {
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<UText, decltype(&utext_close)> holder(utext, &utext_close);
  iterator.setText(utext, status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU could not read the text");
  use(iterator);
  // Detach the iterator from the text before the text is closed.
  static const char16_t empty[1] = {0};
  UText* none = utext_openUChars(nullptr, empty, 0, &status);
  iterator.setText(none, status);
  utext_close(none);
}

// Calls `visit(boundary)` with every boundary of `text` in ascending order
// (a single 0 for an empty text) until it returns false; `iterator` may be
// asked for the rule status of the segment that ends at the boundary.
template <typename Visit>
void walkBoundaries(icu::BreakIterator& iterator, std::u16string_view text, Visit&& visit) {
  if (text.empty()) {
    visit(std::size_t{0});
    return;
  }
  withText(iterator, text, [&](icu::BreakIterator& it) {
    for (int32_t b = it.first(); b != icu::BreakIterator::DONE; b = it.next()) {
      if (!visit(static_cast<std::size_t>(b))) break;
    }
  });
}

// This thread's iterator made by `Create` (one of ICU's BreakIterator::create...Instance)
// for the root locale; ICU break iterators are not thread-safe.
template <auto Create>
icu::BreakIterator& threadIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(Create(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) throw std::runtime_error("ICU break iterator unavailable");
    return made;
  }();
  return *iterator;
}

}  // namespace quellmar::text::detail
