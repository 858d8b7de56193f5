/*
 * Looks up a page's fixed texts: title and subtitle in a table indexed by the page's raw value,
 * the button title in a switch. The returned views point at string literals, so they stay valid
 * for the whole run.
 */
#include "onboarding/OnboardingPage.h"

namespace quellmar::onboarding {

namespace {

struct PageTexts {
  std::string_view title;
  std::string_view subtitle;
};

// Rows must stand in the enum's order: tryIt, raw value 4, reads the fifth. A row too many fails
// to compile, while a missing one leaves empty texts at the end.
constexpr std::array<PageTexts, allOnboardingPages.size()> texts{{
    {"Welcome to Quellmar",
     "Fixes the typos in the text you are writing, in any app. Everything runs on this computer, so your text "
     "never leaves it."},
    {"How Quellmar works", "Keep either way to start a correction, or both. You can change them later in Settings."},
    {"What Quellmar needs",
     "Both must be ready before Quellmar corrects: Accessibility, which you allow here, and the on-device model."},
    {"Which languages do you write in?",
     "Quellmar detects the language of each line, and corrects only the languages you add."},
    {"Try it out", "Quellmar corrects these fields exactly as it does in any other app."},
    {"If it gets something wrong", "Every correction can be undone, and the ones you just made are below."},
}};

}  // namespace

std::string_view title(OnboardingPage page) { return texts[static_cast<std::size_t>(rawValue(page))].title; }

std::string_view subtitle(OnboardingPage page) { return texts[static_cast<std::size_t>(rawValue(page))].subtitle; }

std::string_view buttonTitle(OnboardingPage page) {
  switch (page) {
    case OnboardingPage::welcome: return "Get Started";
    case OnboardingPage::history: return "Finish";
    default: return "Continue";
  }
}

}  // namespace quellmar::onboarding
