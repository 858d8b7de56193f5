#include "pipeline/OnDeviceRules.h"

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

RuleSet onDeviceRules(CorrectionLanguage language) {
  using enum CorrectionRule;
  // Spelling from the dictionaries, blanks closed up and, where the curated
  // rules correct its example, grammar; no commas or sentence endings.
  switch (language) {
    case CorrectionLanguage::german: return {typos, umlauts, spacing, grammar};
    case CorrectionLanguage::english: return {typos, apostrophes, spacing, grammar};
    case CorrectionLanguage::dutch: return {typos, apostrophes, spacing};
    case CorrectionLanguage::french:
    case CorrectionLanguage::spanish:
    case CorrectionLanguage::italian:
    case CorrectionLanguage::portuguese: break;
  }
  return {typos, spacing, grammar};
}

}  // namespace quellmar
