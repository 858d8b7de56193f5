/*
 * Checks the table that links virtual key codes to XKB key names, first with known pairs and then
 * by a sweep over the codes 0 to 255. Both directions must agree, and a lookup with no entry gives
 * nullopt.
 */
#include "platform/input/VirtualKeyTable.h"

#include <gtest/gtest.h>

#include <set>

namespace quellmar::platform {
namespace {

TEST(VirtualKeyTable, MapsPositionsBothWays) {
  const std::vector<std::pair<std::uint32_t, std::string_view>> anchors{
      {0, "AC01"}, {12, "AD01"}, {49, "SPCE"}, {53, "ESC"}, {55, "LWIN"}, {54, "RWIN"},
      {58, "LALT"}, {36, "RTRN"}, {76, "KPEN"}, {122, "FK01"}, {111, "FK12"}, {10, "LSGT"}, {50, "TLDE"},
  };
  for (const auto& [code, name] : anchors) {
    EXPECT_EQ(xkbKeyName(code), name) << code;
    EXPECT_EQ(virtualKeyCode(name), code) << name;
  }
}

TEST(VirtualKeyTable, EveryEntryRoundTripsAndNamesOneKey) {
  std::set<std::string_view> names;
  int entries = 0;
  for (std::uint32_t code = 0; code < 256; ++code) {
    const auto name = xkbKeyName(code);
    if (!name) continue;
    ++entries;
    // insert reports false for a name already in the set, which exposes two codes sharing one
    // name.
    EXPECT_TRUE(names.insert(*name).second) << *name << " named twice";
    EXPECT_EQ(virtualKeyCode(*name), code) << *name;
  }
  // Codes without a name are skipped, so an almost empty table would pass the loop unnoticed
  // without this lower limit.
  EXPECT_GT(entries, 110);
  // The function key, and codes no keyboard position has.
  for (const std::uint32_t code : {63u, 52u, 127u, 4096u}) EXPECT_EQ(xkbKeyName(code), std::nullopt) << code;
  EXPECT_EQ(virtualKeyCode("PRSC"), std::nullopt);
}

}  // namespace
}  // namespace quellmar::platform
