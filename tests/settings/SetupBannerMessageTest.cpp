/*
 * Tests which message setupBannerMessage picks from the Accessibility permission and the model's
 * availability. One parameterised test compares the whole optional result for each case in the
 * table.
 */
#include "settings/SetupBanner.h"

#include <gtest/gtest.h>

namespace quellmar::settings {
namespace {

using Availability = platform::SystemLanguageModel::Availability;
using Reason = Availability::UnavailableReason;

// Both untrusted cases expect this same text, so the model's state must not change it.
constexpr std::u16string_view accessibilityText =
    u"Quellmar cannot read or write text until you allow Accessibility. Nothing on this page has any effect until then.";

struct BannerCase {
  const char* name;
  bool trusted;
  Availability availability;
  // nullopt means no banner. The comparison covers the flag as well as the text: true with the
  // Accessibility message, false with the model's.
  std::optional<SetupBannerMessage> expected;
};

class SetupBannerMessageTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(SetupBannerMessageTest, SaysWhatIsMissingFirst) {
  // Every case passes the same model sentence, so the untrusted cases also show that it is left
  // out.
  const BannerCase& c = GetParam();
  EXPECT_EQ(setupBannerMessage(c.trusted, c.availability, u"The on-device model is switched off."),
            c.expected);
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupBannerMessageTest,
    ::testing::Values(
        BannerCase{"UntrustedHidesTheModel", false, Availability::unavailable(Reason::appleIntelligenceNotEnabled),
                   SetupBannerMessage{std::u16string(accessibilityText), true}},
        BannerCase{"UntrustedWithTheModelReady", false, Availability::available(),
                   SetupBannerMessage{std::u16string(accessibilityText), true}},
        BannerCase{"ModelUnavailable", true, Availability::unavailable(Reason::appleIntelligenceNotEnabled),
                   SetupBannerMessage{u"Quellmar's built-in corrector is not ready. The on-device model is switched off.",
                                      false}},
        BannerCase{"NothingMissing", true, Availability::available(), std::nullopt}),
    [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellmar::settings
