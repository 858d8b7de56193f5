#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quellmar {

// A random (version 4) UUID.
class Uuid {
 public:
  static Uuid random();

  // The canonical lower-case form, 8-4-4-4-12 hex digits.
  std::string toString() const;

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace quellmar
