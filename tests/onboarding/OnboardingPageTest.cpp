/*
 * Checks that page numbers, the page list and the steps forward and back agree, and which title
 * the button carries on three of the pages.
 */
#include <gtest/gtest.h>

#include "onboarding/OnboardingPage.h"

namespace quellmar::onboarding {
namespace {

TEST(OnboardingPageTest, TheWalkGoesThroughTheSixPagesInOrder) {
  ASSERT_EQ(allOnboardingPages.size(), 6u);
  for (int raw = 0; raw < 6; ++raw) {
    const OnboardingPage page = allOnboardingPages[static_cast<std::size_t>(raw)];
    EXPECT_EQ(rawValue(page), raw);
    EXPECT_EQ(onboardingPage(raw), page);
    // The loop covers both ends too: page 5 has no next because 6 is no page, and page 0 has no
    // previous.
    EXPECT_EQ(next(page), onboardingPage(raw + 1));
    EXPECT_EQ(previous(page), onboardingPage(raw - 1));
  }
  EXPECT_EQ(onboardingPage(-1), std::nullopt);
  EXPECT_EQ(onboardingPage(6), std::nullopt);
  EXPECT_EQ(next(OnboardingPage::history), std::nullopt);
  EXPECT_EQ(previous(OnboardingPage::welcome), std::nullopt);
  EXPECT_EQ(buttonTitle(OnboardingPage::welcome), "Get Started");
  EXPECT_EQ(buttonTitle(OnboardingPage::tryIt), "Continue");
  EXPECT_EQ(buttonTitle(OnboardingPage::history), "Finish");
}

}  // namespace
}  // namespace quellmar::onboarding
