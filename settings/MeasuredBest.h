#pragma once

#include <string>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/ModelChoice.h"

namespace quellmar::settings {

// The model that measured best for a language, and by how many points.
struct MeasuredBest {
  ModelChoice model;
  int margin;
};

MeasuredBest measuredBest(CorrectionLanguage language);

// The badge beside a language: whether the model in use is the best one,
// its tool tip and what assistive technologies read.
struct MeasuredBestBadge {
  bool isBest;
  std::u16string toolTip;
  std::u16string accessibleLabel;

  friend bool operator==(const MeasuredBestBadge&, const MeasuredBestBadge&) = default;
};

MeasuredBestBadge measuredBestBadge(CorrectionLanguage language, const ModelChoice& inUse);

}  // namespace quellmar::settings
