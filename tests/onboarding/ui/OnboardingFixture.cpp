/*
 * Builds the setup window's surroundings for a test and moves it about as a user would. The
 * members are created in the order the class declares them, and the private helpers here run in
 * the middle of that, so each may use only members declared before the one it fills. Afterwards a
 * test shows the window, walks to a page and changes settings or permissions. Each of these steps
 * ends by running the event loop, so that the page has caught up before anything is checked.
 */
#include "OnboardingFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>

#include "Appearance.h"
#include "Screenshot.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace quellmar::onboarding {

// Throws because it runs as a member's initializer, where a test assertion could not stop the
// construction. Being static, it cannot touch members that do not exist yet.
std::unique_ptr<platform::Workspace> OnboardingTest::sessionWorkspace() {
  auto made = platform::makeX11Workspace();
  if (!made) throw std::runtime_error("no X11 workspace: " + made.error());
  return std::move(*made);
}

OnboardingTest::OnboardingTest() : OnboardingTest(Options{}) {}

OnboardingTest::OnboardingTest(Options options) : options_(std::move(options)) {
  spell.setLanguages({"en_US", "de_DE", "fr", "es_ES", "it_IT", "pt_PT"});
  // Joins the setting to the history. Without it a new retention would be stored while the history
  // kept its old entries.
  preferences.onHistoryRetentionChanged = [this] { history.setRetention(preferences.historyRetention().get()); };
  settle();
}

// The window is hidden while the models it shows still exist. It is null in a test that never
// showed it.
OnboardingTest::~OnboardingTest() {
  if (controller.window()) controller.window()->hide();
  testing::useAppearance(testing::Appearance::light);
}

PermissionsModel::Services OnboardingTest::permissionServices() {
  // Fills two members declared before the permissions model, so they exist by now and outlive the
  // model that refers to them.
  if (options_.onTheBus) {
    auto made = platform::AtspiAccessibility::create(*workspace);
    if (!made) throw std::runtime_error("no accessibility bus: " + made.error());
    busAccessibility = std::move(*made);
    consentDialog = std::make_unique<AccessibilityConsentDialog>();
  }
  return {main,
          clock,
          busAccessibility ? *busAccessibility : static_cast<platform::Accessibility&>(accessibility),
          platform::SystemLanguageModel(onDevice, platform::SystemLanguageModel::UseCase::general,
                                        platform::SystemLanguageModel::Guardrails::permissiveContentTransformations),
          defaults,
          consentDialog ? *consentDialog : static_cast<AccessibilityConsent&>(consent),
          {std::nullopt, std::nullopt, {}}};
}

OnboardingSources OnboardingTest::sources() {
  return {preferences,
          permissions,
          history,
          paused,
          [this] { ++triggers; },
          defaults,
          main,
          options_.layout,
          [this]() -> asio::awaitable<bool> {
            // A zero delay skips the clock altogether. Otherwise the question would add a sleeper
            // and upset tests that count them. Both values are read when the question is asked, so
            // a test may set them after construction.
            if (serviceAnswerDelay > platform::Clock::Duration{}) co_await clock.sleepFor(serviceAnswerDelay);
            co_return hasAccessibilityService;
          },
          options_.session,
          options_.shellExtension,
          options_.desktopShortcut,
          options_.catchCommandTriggers};
}

void OnboardingTest::showWindow() {
  controller.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view(), 5000));
  // Key events and focus checks need an active window, not just a visible one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view(), 5000));
  settle();
}

void OnboardingTest::walkTo(OnboardingPage page) {
  while (view().page() != page) {
    const bool forward = rawValue(view().page()) < rawValue(page);
    // "Set up later" shows while the permissions page is blocked, so it is taken there in place of
    // the disabled main button.
    QPushButton* button = forward ? (footer().setUpLater()->isVisible() ? static_cast<QPushButton*>(footer().setUpLater())
                                                                        : &mainButton())
                                  : static_cast<QPushButton*>(footer().back());
    // A disabled button ignores click(), and without this stop the loop would never end.
    ASSERT_TRUE(button->isEnabled()) << "blocked on page " << rawValue(view().page());
    button->click();
    settle();
  }
}

void OnboardingTest::settle(int milliseconds) {
  QCoreApplication::processEvents();
  QTest::qWait(milliseconds);
}

void OnboardingTest::tick(platform::Clock::Duration by) {
  // Lets work just started reach its sleep on the clock first. A sleep begun after the advance
  // would not count it.
  settle(5);
  clock.advance(by);
  settle();
}

void OnboardingTest::photograph(std::string_view state) {
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    settle(60);
    testing::saveScreenshot(&view(), state);
  }
  testing::useAppearance(testing::Appearance::light);
  settle();
}

void OnboardingTest::trust(bool trusted) {
  accessibility.setTrusted(trusted);
  // Asks again right away. The model's own poll sleeps on the test clock and would not wake by
  // itself.
  permissions.refresh();
  settle();
}

void OnboardingTest::setAvailability(platform::SystemLanguageModel::Availability availability) {
  onDevice->setAvailability(availability);
  permissions.refresh();
  settle();
}

}  // namespace quellmar::onboarding
