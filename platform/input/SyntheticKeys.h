#pragma once

#include <cstdint>
#include <expected>

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

// A key combination to type on the user's behalf: the key that types
// `character` (lower case, such as U'v') in the current layout, held with
// the Carbon modifier bits (CarbonModifier::control is the Ctrl key).
struct KeyChord {
  char32_t character = 0;
  std::uint32_t modifiers = 0;

  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

enum class SyntheticKeyError {
  // No group of the current layout has a key for the character.
  noKeyForCharacter,
  // The display server refused the keys or went away.
  notSent,
};

// Types key combinations into whatever has the keyboard focus. Modifiers the
// user holds are released first and never pressed again, so a chord reads
// exactly as asked. Main thread only.
class SyntheticKeys {
 public:
  SyntheticKeys(const SyntheticKeys&) = delete;
  SyntheticKeys& operator=(const SyntheticKeys&) = delete;
  virtual ~SyntheticKeys() = default;

  // Presses and releases the chord; returns once the server has taken it.
  virtual std::expected<void, SyntheticKeyError> press(const KeyChord& chord) = 0;

 protected:
  SyntheticKeys() = default;
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::SyntheticKeyError> {
  static constexpr CaseNames<platform::SyntheticKeyError, 2> names{{{
      {platform::SyntheticKeyError::noKeyForCharacter, "noKeyForCharacter"},
      {platform::SyntheticKeyError::notSent, "notSent"},
  }}};
};

}  // namespace quellmar
