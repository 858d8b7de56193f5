#pragma once

#include "pipeline/CorrectionRule.h"

namespace quellmar {

enum class CorrectionLanguage;

// The kinds of correction the built-in on-device model makes in
// `language`: with only the kind allowed, it corrects the kind's settings
// example as shown; no other kind's example. A downloaded model is asked
// for every kind.
RuleSet onDeviceRules(CorrectionLanguage language);

}  // namespace quellmar
