#pragma once

#include <cstdint>

namespace quellmar {

// Which of the two triggers are armed, as flags over the raw value the log
// shows: the double tap's monitors are installed (1), the hot key is
// registered (2).
class ArmedTriggers {
 public:
  enum Trigger : std::uint32_t { doubleTap = 1, hotKey = 2 };

  constexpr ArmedTriggers() = default;

  constexpr bool contains(Trigger trigger) const { return (raw_ & trigger) != 0; }
  constexpr void insert(Trigger trigger) { raw_ |= trigger; }
  constexpr void remove(Trigger trigger) { raw_ &= ~static_cast<std::uint32_t>(trigger); }
  constexpr std::uint32_t rawValue() const { return raw_; }

  friend constexpr bool operator==(ArmedTriggers, ArmedTriggers) = default;

 private:
  std::uint32_t raw_ = 0;
};

}  // namespace quellmar
