#pragma once

#include "platform/util/CaseNames.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace quellmar::platform {

enum class GenerationErrorKind {
  assetsUnavailable,            // the model cannot answer now (see its availability)
  unsupportedLanguageOrLocale,  // the request is in a language the model does not know
  decodingFailure,              // the model's output does not fit the reply's schema
};

// A failed generation of the on-device model.
class GenerationError : public std::runtime_error {
 public:
  // `detail` says what went wrong, for the log.
  GenerationError(GenerationErrorKind kind, std::string_view detail);

  GenerationErrorKind kind() const { return kind_; }
  // "<case name>: <detail>", or the case name alone without a detail.
  std::string description() const { return what(); }

 private:
  GenerationErrorKind kind_;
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
