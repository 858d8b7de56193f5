#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::platform {

enum class GenerationErrorKind {
  assetsUnavailable,            // the model cannot answer now (see its availability)
  unsupportedLanguageOrLocale,  // the request is in a language the model does not know
  decodingFailure,              // the model's output does not fit the reply's schema
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::GenerationErrorKind> {
  static constexpr CaseNames<platform::GenerationErrorKind, 3> names{{{
      {platform::GenerationErrorKind::assetsUnavailable, "assetsUnavailable"},
      {platform::GenerationErrorKind::unsupportedLanguageOrLocale, "unsupportedLanguageOrLocale"},
      {platform::GenerationErrorKind::decodingFailure, "decodingFailure"},
  }}};
};

}  // namespace quellmar

namespace quellmar::platform {

// A failed generation of the on-device model.
using GenerationError = CaseError<GenerationErrorKind>;

}  // namespace quellmar::platform
