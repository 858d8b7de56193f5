/*
 * Finds the model and margin that measured best for a language in a fixed table, then compares
 * that model with the one in use to choose between two badge wordings.
 */
#include "settings/MeasuredBest.h"

#include <array>

#include "platform/text/Utf.h"

namespace quellmar::settings {

MeasuredBest measuredBest(CorrectionLanguage language) {
  const ModelChoice apple = ModelChoice::appleOnDevice();
  const ModelChoice gemma = ModelChoice::local(LocalModel::gemma4_e2b);
  // In the languages' declaration order.
  const std::array<MeasuredBest, 7> table{{
      {apple, 0},
      {apple, 1},
      {gemma, 9},
      {gemma, 27},
      {gemma, 24},
      {gemma, 4},
      {gemma, 27},
  }};
  // The language's enum value is the index, so it must stay within 0 to 6, and a reordered enum
  // needs the table reordered with it.
  return table[static_cast<std::size_t>(language)];
}

MeasuredBestBadge measuredBestBadge(CorrectionLanguage language, const ModelChoice& inUse) {
  const MeasuredBest best = measuredBest(language);
  const std::string name(displayName(language));
  const std::string bestName(best.model.displayName());
  // Only the tool tip of the other case carries the margin; the accessible labels leave the points
  // out.
  if (inUse == best.model)
    return {true, text::fromUtf8(bestName + " measured best for " + name + ", and is the one in use."),
            text::fromUtf8(name + " uses " + bestName + ", which measured best")};
  const std::string used(inUse.displayName());
  return {false,
          text::fromUtf8(bestName + " measured " + std::to_string(best.margin) + " points better than " + used + " for " +
                         name + "."),
          text::fromUtf8(bestName + " measured better than " + used + " for " + name)};
}

}  // namespace quellmar::settings
