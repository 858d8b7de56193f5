#pragma once

#include <stdexcept>
#include <string>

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
class CorrectorError : public std::runtime_error {
 public:
  explicit CorrectorError(CorrectorErrorKind kind);

  CorrectorErrorKind kind() const { return kind_; }
  std::string description() const { return what(); }

  friend bool operator==(const CorrectorError& a, const CorrectorError& b) { return a.kind_ == b.kind_; }

 private:
  CorrectorErrorKind kind_;
};

}  // namespace quellmar
