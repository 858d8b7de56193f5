#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/input/SyntheticKeys.h"

namespace quellmar::platform {

// Records the chords it is asked to type; can be made to fail.
class FakeSyntheticKeys final : public SyntheticKeys {
 public:
  std::expected<void, SyntheticKeyError> press(const KeyChord& chord) override;

  // Every later press fails with `error` (none: they succeed again).
  void failWith(std::optional<SyntheticKeyError> error) { failure_ = error; }
  const std::vector<KeyChord>& pressed() const { return pressed_; }
  // Runs after every chord typed, as the focused application would react.
  void onPress(std::function<void(const KeyChord&)> reaction) { reaction_ = std::move(reaction); }

 private:
  std::vector<KeyChord> pressed_;
  std::optional<SyntheticKeyError> failure_;
  std::function<void(const KeyChord&)> reaction_;
};

}  // namespace quellmar::platform
