#include "platform/text/LocalizedOrder.h"

#include <unicode/coll.h>

#include <memory>
#include <string_view>

namespace quellmar::text {

namespace {

// This thread's collator; ICU collators are not thread-safe.
icu::Collator* collator() {
  thread_local std::unique_ptr<icu::Collator> made = [] {
    UErrorCode status = U_ZERO_ERROR;
    // ICU reads the C and POSIX locales as en_US_POSIX, whose order puts every
    // capital first; a process without a locale gets the root order instead.
    const icu::Locale& preferred = icu::Locale::getDefault();
    const icu::Locale locale = std::string_view(preferred.getVariant()) == "POSIX" ? icu::Locale::getRoot() : preferred;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) c.reset();
    // Secondary strength tells accents apart but not capitals.
    if (c) c->setStrength(icu::Collator::SECONDARY);
    return c;
  }();
  return made.get();
}

}  // namespace

bool localizedCaseInsensitiveLess(std::u16string_view a, std::u16string_view b) {
  icu::Collator* c = collator();
  if (!c) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  return c->compare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), status) ==
         UCOL_LESS;
}

}  // namespace quellmar::text
