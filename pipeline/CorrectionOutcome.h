#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionNote.h"

namespace quellmar {

// The record of one run: languages in the order first seen, and the notes.
struct CorrectionOutcome {
  std::vector<CorrectionLanguage> languages;
  std::vector<CorrectionNote> notes;

  // Adds `language` at the end unless it is already listed.
  void addLanguage(CorrectionLanguage language);

  // The one sentence every note's refusal gives, or none (also for no notes,
  // or when any note has no refusal).
  static std::optional<std::string> commonRefusalMessage(const std::vector<CorrectionNote>& notes);

  friend bool operator==(const CorrectionOutcome&, const CorrectionOutcome&) = default;
};

}  // namespace quellmar
