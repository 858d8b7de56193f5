/*
 * A failing press returns its error before the chord is recorded, so the reaction never sees it.
 */
#include "platform/input/fake/FakeSyntheticKeys.h"

namespace quellmar::platform {

std::expected<void, SyntheticKeyError> FakeSyntheticKeys::press(const KeyChord& chord) {
  if (failure_) return std::unexpected(*failure_);
  pressed_.push_back(chord);
  if (reaction_) reaction_(chord);
  return {};
}

}  // namespace quellmar::platform
