#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// Why an accessibility call gave no value. Every case reads as a missing
// attribute to the field readers; the cases tell the log and the tests apart.
enum class AccessibilityErrorKind {
  noValue,        // the object has no such attribute
  notSupported,   // the object lacks the interface that carries it
  failed,         // the application answered with an error or a malformed reply
  timedOut,       // the application did not answer within the messaging timeout
  notResponding,  // an earlier call of the same session to that application timed out
  gone,           // the object or its application is no longer there
  inconsistent,   // its answers contradict each other (a text whose character count is not its length)
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::AccessibilityErrorKind> {
  static constexpr CaseNames<platform::AccessibilityErrorKind, 7> names{{{
      {platform::AccessibilityErrorKind::noValue, "noValue"},
      {platform::AccessibilityErrorKind::notSupported, "notSupported"},
      {platform::AccessibilityErrorKind::failed, "failed"},
      {platform::AccessibilityErrorKind::timedOut, "timedOut"},
      {platform::AccessibilityErrorKind::notResponding, "notResponding"},
      {platform::AccessibilityErrorKind::gone, "gone"},
      {platform::AccessibilityErrorKind::inconsistent, "inconsistent"},
  }}};
};

}  // namespace quellmar

namespace quellmar::platform {

// An accessibility call that gave no value.
using AccessibilityError = CaseError<AccessibilityErrorKind>;

// Whether the application did not answer in time (now or earlier in the
// session): a call it was sent may still take effect.
inline bool isUnanswered(const AccessibilityError& error) {
  return error.kind() == AccessibilityErrorKind::timedOut || error.kind() == AccessibilityErrorKind::notResponding;
}

}  // namespace quellmar::platform
