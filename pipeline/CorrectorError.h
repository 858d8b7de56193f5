#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

enum class CorrectorErrorKind {
  modelUnavailable,  // the on-device model is not available when a correction starts
};

template <>
struct CaseNameTable<CorrectorErrorKind> {
  static constexpr CaseNames<CorrectorErrorKind, 1> names{{{
      {CorrectorErrorKind::modelUnavailable, "modelUnavailable"},
  }}};
};

// An error that ends a correction run as a whole. It has no user text; its
// description, which the log carries, is the case name.
using CorrectorError = CaseError<CorrectorErrorKind>;

}  // namespace quellmar
