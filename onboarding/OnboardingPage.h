#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quellmar::onboarding {

// The setup window's pages, in the order of the walk; the raw value is the
// page's position.
enum class OnboardingPage { welcome, triggers, permissions, languages, tryIt, history };

inline constexpr std::array allOnboardingPages{
    OnboardingPage::welcome,   OnboardingPage::triggers, OnboardingPage::permissions,
    OnboardingPage::languages, OnboardingPage::tryIt,    OnboardingPage::history,
};

constexpr int rawValue(OnboardingPage page) { return static_cast<int>(page); }

// The page at `raw`; none outside 0 to 5.
constexpr std::optional<OnboardingPage> onboardingPage(int raw) {
  if (raw < 0 || raw >= static_cast<int>(allOnboardingPages.size())) return std::nullopt;
  return allOnboardingPages[static_cast<std::size_t>(raw)];
}

constexpr std::optional<OnboardingPage> next(OnboardingPage page) { return onboardingPage(rawValue(page) + 1); }
constexpr std::optional<OnboardingPage> previous(OnboardingPage page) { return onboardingPage(rawValue(page) - 1); }

std::string_view title(OnboardingPage page);
std::string_view subtitle(OnboardingPage page);
// "Get Started" on the welcome page, "Finish" on the last, else "Continue".
std::string_view buttonTitle(OnboardingPage page);

}  // namespace quellmar::onboarding
