#pragma once

#include <expected>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar {

// A thrown error of an enumerated kind: the case and what failed. Each
// enumeration makes a type of its own, caught apart from the others; its
// message (what()) is describedCase's.
template <NamedCases Kind>
class CaseError : public std::runtime_error {
 public:
  // `detail` names what failed (the identifier, the file, the step), for the log.
  explicit CaseError(Kind kind, std::string_view detail = {})
      : std::runtime_error(describedCase(kind, detail)), kind_(kind), detail_(detail) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // "<case name>: <detail>", or the case name alone without a detail.
  std::string description() const { return what(); }

  friend bool operator==(const CaseError& a, const CaseError& b) {
    return a.kind_ == b.kind_ && a.detail_ == b.detail_;
  }

 protected:
  // For an error whose payload reads otherwise in the log: `description` is
  // its what() and description().
  CaseError(Kind kind, std::string_view detail, const std::string& description)
      : std::runtime_error(description), kind_(kind), detail_(detail) {}

 private:
  Kind kind_;
  std::string detail_;
};

// A failed result of an enumerated kind, for a std::expected of CaseError.
template <NamedCases Kind>
std::unexpected<CaseError<Kind>> unexpectedCase(Kind kind, std::string_view detail = {}) {
  return std::unexpected(CaseError<Kind>(kind, detail));
}

}  // namespace quellmar
