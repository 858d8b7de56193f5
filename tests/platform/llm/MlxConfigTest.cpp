/*
 * Checks how settings are looked up in a model's parsed config.json: merging the text settings,
 * following dotted paths, and reading counts and numbers. Readers come in a required form, which
 * throws an error naming the setting, and an optional form, which returns nothing when it is
 * missing. The error texts are compared whole, so a change of wording has to be made here too.
 */
#include "platform/llm/linux/MlxConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quellmar::platform {
namespace {

using nlohmann::json;
using ::testing::ThrowsMessage;

TEST(MlxConfigTextSettings, TheTextConfigOverridesTheTopLevel) {
  const auto settings = textSettings(json::parse(R"({"hidden_size": 8, "vocab_size": 10,
                                                      "text_config": {"hidden_size": 64}})"));
  // Both levels have a hidden_size and the nested 64 wins over 8. vocab_size is only at the top
  // level and is still found.
  EXPECT_EQ(requiredCount(settings, "hidden_size"), 64u);
  EXPECT_EQ(requiredCount(settings, "vocab_size"), 10u);
  // A config that is no object gives an empty one, so later lookups report a missing setting.
  EXPECT_EQ(textSettings(json::array()), json::object());
}

TEST(MlxConfigSettings, ADottedPathReachesIntoObjectsAndNullCountsAsMissing) {
  const auto settings = json::parse(R"({"rope": {"full": {"theta": 1e6}, "gone": null}, "list": [1, 2]})");
  EXPECT_EQ(requiredNumber(settings, "rope.full.theta"), 1e6f);
  EXPECT_EQ(findSetting(settings, "rope.gone"), nullptr);
  // A path that goes on below a number finds nothing, and neither does an index into an array, as
  // in the next check.
  EXPECT_EQ(findSetting(settings, "rope.full.theta.more"), nullptr);
  EXPECT_EQ(findSetting(settings, "list.0"), nullptr);
  // The path already breaks off at its middle part, and that too counts as missing.
  EXPECT_EQ(optionalNumber(settings, "rope.sliding.theta"), std::nullopt);
  EXPECT_THAT([&] { requiredSetting(settings, "rope.gone"); },
              ThrowsMessage<ModelRuntimeError>("invalidModel: config.json has no setting \"rope.gone\""));
}

TEST(MlxConfigCounts, ACountIsAWholeNumberThatAGgufCountHolds) {
  struct Case {
    const char* value;
    std::function<std::uint32_t(const json&, std::string_view)> read;
    std::optional<std::uint32_t> expected;  // none: the read fails with `message`
    const char* message;
  };
  const auto positive = [](const json& settings, std::string_view path) {
    return requiredPositiveCount(settings, path);
  };
  const char* notWhole = "invalidModel: config.json setting \"n\" is not a whole number";
  const char* notPositive = "invalidModel: config.json setting \"n\" is not a positive whole number";
  // The upper limit is 2147483647, the largest signed 32-bit integer, although the result is
  // unsigned. 18446744073709551615 is 2^64 - 1, which would turn into -1 if it were cast to a
  // signed type unchecked. 4.0 is refused because the JSON parser keeps it as a floating-point
  // number.
  const Case cases[] = {
      {"0", requiredCount, 0, nullptr},
      {"2147483647", requiredCount, 2147483647u, nullptr},
      {"2147483648", requiredCount, std::nullopt, notWhole},
      {"-1", requiredCount, std::nullopt, notWhole},
      {"18446744073709551615", requiredCount, std::nullopt, notWhole},
      {"4.0", requiredCount, std::nullopt, notWhole},
      {"\"4\"", requiredCount, std::nullopt, notWhole},
      {"1", positive, 1, nullptr},
      {"0", positive, std::nullopt, notPositive},
      {"2147483648", positive, std::nullopt, notPositive},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.value);
    const json settings{{"n", json::parse(test.value)}};
    if (test.expected)
      EXPECT_EQ(test.read(settings, "n"), *test.expected);
    else
      EXPECT_THAT([&] { test.read(settings, "n"); }, ThrowsMessage<ModelRuntimeError>(std::string(test.message)));
  }
  EXPECT_EQ(optionalPositiveCount(json::object(), "n"), std::nullopt);
  // A stored 0 is a value and must not be confused with a missing setting, which gives nullopt in
  // the check before.
  EXPECT_EQ(optionalCount(json{{"n", 0}}, "n"), 0u);
}

TEST(MlxConfigNumbers, ANumberIsAnyJsonNumber) {
  EXPECT_EQ(requiredNumber(json{{"x", 3}}, "x"), 3.0f);
  // Text is not converted, even when it spells a number.
  EXPECT_THAT([] { requiredNumber(json{{"x", "3"}}, "x"); },
              ThrowsMessage<ModelRuntimeError>("invalidModel: config.json setting \"x\" is not a number"));
  EXPECT_THAT([] { requiredNumber(json::object(), "x"); },
              ThrowsMessage<ModelRuntimeError>("invalidModel: config.json has no setting \"x\""));
}

}  // namespace
}  // namespace quellmar::platform
