#pragma once

#include <optional>
#include <string>

namespace quellmar {

// What the status item shows: the application's state, highest precedence
// first.
struct AppStatus {
  enum class Kind { needsSetup, paused, downloading, correcting, ready };

  Kind kind = Kind::ready;
  // The leading download's fraction, from 0 to 1; downloading only.
  double progress = 0;

  static AppStatus downloading(double progress) { return {Kind::downloading, progress}; }

  std::u16string title() const;
  // The text beside the status icon; downloading only.
  std::optional<std::u16string> percentLabel() const;

  friend bool operator==(const AppStatus&, const AppStatus&) = default;
};

// The percent of a fraction, as "42%"; none while it is at most 0.001.
std::optional<std::u16string> percentText(double progress);

}  // namespace quellmar
