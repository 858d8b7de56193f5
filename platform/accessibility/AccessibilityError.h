#pragma once

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// Why an accessibility call gave no value. Every case reads as a missing
// attribute to the field readers; the cases tell the log and the tests apart.
enum class AccessibilityError {
  noValue,        // the object has no such attribute
  notSupported,   // the object lacks the interface that carries it
  failed,         // the application answered with an error or a malformed reply
  timedOut,       // the application did not answer within the messaging timeout
  notResponding,  // an earlier call of the same session to that application timed out
  gone,           // the object or its application is no longer there
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::AccessibilityError> {
  static constexpr CaseNames<platform::AccessibilityError, 6> names{{{
      {platform::AccessibilityError::noValue, "noValue"},
      {platform::AccessibilityError::notSupported, "notSupported"},
      {platform::AccessibilityError::failed, "failed"},
      {platform::AccessibilityError::timedOut, "timedOut"},
      {platform::AccessibilityError::notResponding, "notResponding"},
      {platform::AccessibilityError::gone, "gone"},
  }}};
};

}  // namespace quellmar
