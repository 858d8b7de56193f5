#pragma once

#include <string>

#include "pipeline/CorrectionRule.h"

namespace quellmar {

// One before/after example of a rule.
struct RuleExample {
  CorrectionRule rule;
  std::u16string before;
  std::u16string after;

  friend bool operator==(const RuleExample&, const RuleExample&) = default;
};

}  // namespace quellmar
