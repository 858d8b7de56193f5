/*
 * Checks the translation between stored settings and the JSON text of their file, in both
 * directions. Decoding sorts the keys into values, which the program understands, and other keys,
 * whose text is kept as it was; encoding writes both back. Many tests decode what they encoded and
 * compare the result with the start. The rest feed in text at the edges: odd dates, nulls, deep
 * nesting, broken bytes and files over the size limit.
 */
#include "platform/defaults/DefaultsJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quellmar::platform {
namespace {

using namespace std::chrono;
using Dictionary = DefaultsValue::Dictionary;

// The six microseconds show in the text as .000006, so lost leading zeros or a coarser unit would
// change the value.
const DefaultsValue::Date aDate = sys_days{2025y / January / 2} + 3h + 4min + 5s + 6us;

TEST(DefaultsJson, EveryTypeRoundTrips) {
  // Picked for what a careless format would lose: an integer beyond 32 bits, a whole number that
  // must stay a float, a date before 1970, and a dictionary that has a "$date" key yet is no date.
  const Dictionary values{
      {"bool", DefaultsValue::boolean(false)},
      {"int", DefaultsValue::integer(-4294967296)},
      {"wholeFloat", DefaultsValue::floating(2.0)},
      {"float", DefaultsValue::floating(0.1)},
      {"string", DefaultsValue::string("é ✓ \"quoted\"\n")},
      {"date", DefaultsValue::date(aDate)},
      {"early", DefaultsValue::date(sys_days{1969y / December / 31})},
      {"array", DefaultsValue::array({DefaultsValue::integer(1), DefaultsValue::string("two")})},
      {"dictionary", DefaultsValue::dictionary({{"inner", DefaultsValue::array({})}, {"$date", DefaultsValue::integer(3)}})},
  };
  const auto text = encodeSettings({.values = values});
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(decodeSettings(*text), SettingsFile{values}) << *text;
}

TEST(DefaultsJson, KeepsIntegersAndFloatsApart) {
  // A point or an exponent makes a number a float, so 1e3 reads as 1000.0. The big one is the
  // largest unsigned 64-bit number; it does not fit a signed integer and becomes a float too.
  const auto decoded = decodeSettings(R"({"i": 2, "f": 2.0, "big": 18446744073709551615, "e": 1e3})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->values.at("i"), DefaultsValue::integer(2));
  EXPECT_EQ(decoded->values.at("f"), DefaultsValue::floating(2.0));
  EXPECT_NE(decoded->values.at("i"), decoded->values.at("f"));
  EXPECT_EQ(decoded->values.at("big"), DefaultsValue::floating(18446744073709551615.0));
  EXPECT_EQ(decoded->values.at("e"), DefaultsValue::floating(1000.0));
  EXPECT_NE(encodeSettings({.values = {{"f", DefaultsValue::floating(2.0)}}})->find("2.0"), std::string::npos);
}

TEST(DefaultsJson, ReadsDatesOnlyInTheirTaggedForm) {
  // A date is an object with "$date" as its only key and a valid time as its whole text. The other
  // four each break one of these conditions and stay plain dictionaries.
  const auto decoded = decodeSettings(R"({
    "date": {"$date": "2025-01-02T03:04:05.000006Z"},
    "withMore": {"$date": "2025-01-02T03:04:05.000006Z", "other": 1},
    "badMonth": {"$date": "2025-13-02T03:04:05.000006Z"},
    "trailing": {"$date": "2025-01-02T03:04:05.000006Z!"},
    "notText": {"$date": 5}
  })");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->values.at("date"), DefaultsValue::date(aDate));
  for (const char* key : {"withMore", "badMonth", "trailing", "notText"})
    EXPECT_TRUE(decoded->values.at(key).as<Dictionary>()) << key;
}

// A null anywhere in a value is no defaults object; such a key keeps the
// bytes the file gave it, through a rewrite.
TEST(DefaultsJson, KeepsTheTextOfKeysThatHoldNoDefaultsObject) {
  // Begins with a byte order mark and has uneven spacing. One string holds brackets and an escaped
  // quote, which must not be taken for the end of the list. The key "gone" comes twice, and the
  // later null counts.
  const std::string file =
      "\xEF\xBB\xBF{\"window\": {\"frame\": null},\n\"list\" :[1,  null ],\"kept\": true,\n"
      "  \"nested\": [{\"a\": \"}]\\\"\", \"b\": [null]}], \"gone\": 1, \"gone\": null}";
  const auto decoded = decodeSettings(file);
  ASSERT_TRUE(decoded) << decoded.error();
  // The kept text runs from the first to the last character of the value: spaces inside it stay,
  // those around it go.
  const SettingsFile expected{{{"kept", DefaultsValue::boolean(true)}},
                              {{"window", R"({"frame": null})"},
                               {"list", "[1,  null ]"},
                               {"nested", R"([{"a": "}]\"", "b": [null]}])"},
                               {"gone", "null"}}};
  EXPECT_EQ(*decoded, expected);
  const auto text = encodeSettings(*decoded);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(decodeSettings(*text), expected) << *text;
  EXPECT_NE(text->find(R"("list": [1,  null ])"), std::string::npos) << *text;
}

TEST(DefaultsJson, ReadsNestingUpToTheLimitAndRefusesDeeper) {
  // For 3 levels this gives {"a": [[]]}, the object and two arrays. The count must be at least 1.
  const auto nested = [](int levels) {  // the file's own object is the first level
    return "{\"a\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(decodeSettings(nested(maximumSettingsDepth)));
  EXPECT_EQ(decodeSettings(nested(maximumSettingsDepth + 1)),
            std::unexpected(std::string("the file nests deeper than 64 levels")));
  // The 40 KB file that once overflowed the stack.
  EXPECT_FALSE(decodeSettings(nested(20'000)));
}

TEST(DefaultsJson, RefusesWhatIsNoSettingsFile) {
  // The x's alone fill the limit, so the braces, key and quotes put the text over it.
  const std::string oversized = "{\"k\": \"" + std::string(maximumSettingsFileSize, 'x') + "\"}";
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty"},
      {"[1, 2]", "an array"},
      {"\"text\"", "a string"},
      {"{\"a\": 1", "cut short"},
      {"{\"a\": \"\xff\xfe\"}", "not UTF-8"},
      {"{\"a\": \"\xc3\"}", "a cut UTF-8 sequence"},
      {oversized, "over 1 MB"},
  };
  for (const auto& [bytes, what] : cases) EXPECT_FALSE(decodeSettings(bytes)) << what;
}

TEST(DefaultsJson, RefusesToWriteWhatCouldNotBeReadBack) {
  // JSON has no way to write these numbers. They sit inside an array, so looking at the top values
  // alone would miss them.
  for (const double number : {std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(encodeSettings({.values = {{"n", DefaultsValue::array({DefaultsValue::floating(number)})}}}))
        << number;
  EXPECT_FALSE(encodeSettings({.values = {{"big", DefaultsValue::string(std::string(maximumSettingsFileSize, 'x'))}}}));
  // Text kept for other keys counts towards the size limit as well.
  EXPECT_FALSE(encodeSettings({.otherKeys = {{"big", std::string(maximumSettingsFileSize, '1')}}}));
}

}  // namespace
}  // namespace quellmar::platform
