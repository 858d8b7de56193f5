/*
 * Checks that the four modifiers convert to and from their stored names and that each has the
 * display name and flag bit listed here.
 */
#include "desktop/TapModifier.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

TEST(TapModifier, StoredByExactCaseName) {
  EXPECT_EQ(allCases<TapModifier>(), (std::array{TapModifier::command, TapModifier::option, TapModifier::control,
                                                 TapModifier::shift}));
  for (const TapModifier modifier : allCases<TapModifier>()) EXPECT_EQ(fromRawValue<TapModifier>(rawValue(modifier)), modifier);
  // Lookup is exact: letter case, spaces and short forms are not forgiven.
  for (const char* text : {"Command", "cmd", "", " shift", "super"})
    EXPECT_EQ(fromRawValue<TapModifier>(text), std::nullopt) << text;
}

TEST(TapModifier, KeyNamesAndFlags) {
  const std::vector<std::tuple<TapModifier, std::string_view, std::uint32_t>> cases{
      {TapModifier::command, "Super", 0x100000},
      {TapModifier::option, "Alt", 0x80000},
      {TapModifier::control, "Ctrl", 0x40000},
      {TapModifier::shift, "Shift", 0x20000},
  };
  std::uint32_t all = 0;
  for (const auto& [modifier, symbol, flag] : cases) {
    EXPECT_EQ(displaySymbol(modifier), symbol);
    EXPECT_EQ(flagMask(modifier), flag);
    all |= flag;
  }
  // 0x100000, 0x80000, 0x40000 and 0x20000 together; two entries sharing a bit would give less.
  EXPECT_EQ(all, 0x1E0000u);
}

}  // namespace
}  // namespace quellmar
