#pragma once

#include <optional>
#include <string>

#include "pipeline/CorrectionRefusal.h"
#include "platform/util/Uuid.h"

namespace quellmar {

// A remark about one chunk or edit of a run.
struct CorrectionNote {
  Uuid id = Uuid::random();
  // The text concerned, as it stood in the text being corrected.
  std::u16string before;
  // What the model proposed, when anything applies.
  std::optional<std::u16string> after;
  // Why the change was not made; none for a change that was made.
  std::optional<CorrectionRefusal> refusal;

  // The id takes no part: notes made separately for the same text and reason
  // are equal. Texts compare under canonical equivalence.
  friend bool operator==(const CorrectionNote& a, const CorrectionNote& b);
};

}  // namespace quellmar
