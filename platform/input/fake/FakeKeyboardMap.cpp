/*
 * Answers key lookups from one map of virtual key code to typed text, which the constructor or
 * setLayout supplies whole. Both directions of the keycode conversion check that map first, so a
 * key the layout lacks has no code in either direction. Layout observers really watch a counter
 * that setLayout raises.
 */
#include "platform/input/fake/FakeKeyboardMap.h"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quellmar::platform {
namespace {

// Virtual key codes of the letter rows and the digits, left to right.
constexpr std::uint32_t topRow[] = {12, 13, 14, 15, 17, 16, 32, 34, 31, 35};
// The codes don't rise steadily along a row: the fifth key is 5 and the sixth 4, so qwerty puts
// "g" on 5 and "h" on 4.
constexpr std::uint32_t homeRow[] = {0, 1, 2, 3, 5, 4, 38, 40, 37, 41};
constexpr std::uint32_t bottomRow[] = {6, 7, 8, 9, 11, 45, 46};
constexpr std::uint32_t digitRow[] = {18, 19, 20, 21, 23, 22, 26, 28, 25, 29};

// The keys of one row typing the UTF-8 characters of `texts` in order.
void place(FakeKeyboardMap::Layout& layout, std::span<const std::uint32_t> row,
           std::vector<std::string_view> texts) {
  // Stops at the shorter of the two lists, and overwrites a code that the layout already has.
  for (std::size_t i = 0; i < row.size() && i < texts.size(); ++i) layout[row[i]] = std::string(texts[i]);
}

}  // namespace

FakeKeyboardMap::FakeKeyboardMap(Layout layout) : layout_(std::move(layout)) {}

FakeKeyboardMap::Layout FakeKeyboardMap::qwerty() {
  Layout layout;
  place(layout, topRow, {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"});
  place(layout, homeRow, {"a", "s", "d", "f", "g", "h", "j", "k", "l", ";"});
  place(layout, bottomRow, {"z", "x", "c", "v", "b", "n", "m"});
  place(layout, digitRow, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
  return layout;
}

FakeKeyboardMap::Layout FakeKeyboardMap::azerty() {
  Layout layout;
  place(layout, topRow, {"a", "z", "e", "r", "t", "y", "u", "i", "o", "p"});
  place(layout, homeRow, {"q", "s", "d", "f", "g", "h", "j", "k", "l", "m"});
  place(layout, bottomRow, {"w", "x", "c", "v", "b", "n", ","});
  place(layout, digitRow, {"&", "é", "\"", "'", "(", "-", "è", "_", "ç", "à"});
  return layout;
}

void FakeKeyboardMap::setLayout(Layout layout) {
  layout_ = std::move(layout);
  // Comes after the new layout is stored, so an observer that looks up keys finds the new texts.
  switches_.set(switches_.get() + 1);
}

std::optional<std::uint32_t> FakeKeyboardMap::virtualKeyCode(NativeKeycode keycode) const {
  // Without this check the unsigned code below would wrap round. Keycode 8 is code 0; keycode 20
  // is code 12, "q" in qwerty.
  if (keycode < 8) return std::nullopt;
  const std::uint32_t code = keycode - 8;
  if (!layout_.contains(code)) return std::nullopt;
  return code;
}

std::optional<NativeKeycode> FakeKeyboardMap::nativeKeycode(std::uint32_t virtualKeyCode) const {
  if (!layout_.contains(virtualKeyCode)) return std::nullopt;
  return nativeKeycodeOf(virtualKeyCode);
}

std::string FakeKeyboardMap::keyText(std::uint32_t virtualKeyCode) const {
  const auto found = layout_.find(virtualKeyCode);
  // A key outside the layout gives an empty text, and so an empty symbol name too.
  return found == layout_.end() ? std::string() : found->second;
}

std::string FakeKeyboardMap::keySymbolName(std::uint32_t virtualKeyCode) const {
  const auto text = keyText(virtualKeyCode);
  // The keys the tests script: letters and digits are named as they type.
  if (text == " ") return "space";
  return text;
}

Subscription FakeKeyboardMap::observeLayoutChanges(std::function<void()> observer) const {
  return switches_.observe([observer = std::move(observer)](const std::uint64_t&) { observer(); });
}

}  // namespace quellmar::platform
