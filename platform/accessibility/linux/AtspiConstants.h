#pragma once

#include <cstdint>

// The AT-SPI numbers the adapter reads: roles, states (bit positions of the
// two-word state set), coordinate types and text granularities.
namespace quellmar::platform::atspi {

enum class Role : std::uint32_t {
  invalid = 0,
  filler = 20,
  frame = 23,
  image = 27,
  label = 29,
  list = 31,
  listItem = 32,
  panel = 39,
  passwordText = 40,
  table = 55,
  tableCell = 56,
  terminal = 60,
  text = 61,
  paragraph = 73,
  entry = 79,
  heading = 83,
  section = 85,
  form = 87,
  tableRow = 90,
  grouping = 99,
  blockQuote = 105,
  article = 109,
  staticText = 116,
};

enum class State : unsigned {
  active = 1,
  defunct = 6,
  editable = 7,
  focused = 12,
  multiLine = 17,
  showing = 25,
  visible = 30,
  managesDescendants = 31,
  readOnly = 43,
};

// A state set: bit n of the 64 is State n.
struct States {
  std::uint64_t bits = 0;
  bool has(State state) const { return (bits >> static_cast<unsigned>(state)) & 1U; }
  void add(State state) { bits |= std::uint64_t{1} << static_cast<unsigned>(state); }
};

constexpr std::uint32_t screenCoordinates = 0;
constexpr std::uint32_t windowCoordinates = 1;
constexpr std::uint32_t lineGranularity = 3;
// The older text boundary type of a line's start.
constexpr std::uint32_t lineStartBoundary = 5;

}  // namespace quellmar::platform::atspi
