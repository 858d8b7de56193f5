#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar {

enum class CorrectorErrorKind {
  modelUnavailable,       // the on-device model is not available when a correction starts
  localModelUnavailable,  // a local model a chunk needs could not be downloaded or loaded
};

template <>
struct CaseNameTable<CorrectorErrorKind> {
  static constexpr CaseNames<CorrectorErrorKind, 2> names{{{
      {CorrectorErrorKind::modelUnavailable, "modelUnavailable"},
      {CorrectorErrorKind::localModelUnavailable, "localModelUnavailable"},
  }}};
};

// An error that ends a correction run as a whole. Its description, which
// the log carries, is the case name and what failed.
using CorrectorError = CaseError<CorrectorErrorKind>;

}  // namespace quellmar
