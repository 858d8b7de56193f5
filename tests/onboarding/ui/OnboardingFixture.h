#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <string_view>

#include "app/AccessibilityConsent.h"
#include "app/ui/AccessibilityConsentDialog.h"
#include "app/PermissionsModel.h"
#include "app/Preferences.h"
#include "history/CorrectionHistory.h"
#include "onboarding/OnboardingFooter.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowController.h"
#include "onboarding/ProminentButton.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/session/SessionCapabilities.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/workspace/Workspace.h"

namespace quellmar::onboarding {

// The consent dialog, answered by the test.
struct RecordingConsent final : AccessibilityConsent {
  void present(std::function<void()> onAllow) override {
    ++shown;
    allowing = std::move(onAllow);
  }
  void allow() const {
    if (allowing) allowing();
  }
  int shown = 0;
  std::function<void()> allowing;
};

struct OnboardingOptions {
  // Writes settings before the store reads them.
  std::function<void(platform::InMemoryDefaults&)> seed;
  // Trust from the session's accessibility bus and the real consent
  // dialog, instead of the fakes.
  bool onTheBus = false;
  // The session the window tells about.
  platform::SessionCapabilities session = platform::SessionCapabilities::x11();
  // The GNOME Shell extension the window offers; none: not offered.
  std::optional<ShellExtensionOffer> shellExtension;
  // Names the keys; none: no keyboard.
  const platform::KeyboardMap* layout = nullptr;
  // GNOME's keyboard settings and the catcher of `quellmar --correct`.
  platform::DesktopShortcutSetting* desktopShortcut = nullptr;
  std::function<platform::Subscription(std::function<void()>)> catchCommandTriggers;
};

// A setup window over the real settings store, permissions model and
// history, on fake trust, a scripted on-device model, a fake spell checker
// with every dictionary but Dutch, and the session's real window manager;
// the test's clock drives every poll.
class OnboardingTest : public ::testing::Test {
 protected:
  using Options = OnboardingOptions;
  OnboardingTest();
  explicit OnboardingTest(Options options);
  ~OnboardingTest() override;

  // Shows the window and waits until it is on the screen, active.
  void showWindow();
  OnboardingView& view() const { return *controller.window(); }
  OnboardingFooter& footer() const { return *view().footer(); }
  ProminentButton& mainButton() const { return *footer().mainButton(); }
  // The page's content as `Page`; fails the test when it is another.
  template <class Page>
  Page& content() const {
    auto* page = dynamic_cast<Page*>(view().pageContent());
    if (!page) throw std::logic_error("the window shows another page");
    return *page;
  }
  // Walks to `page` with the main button and "Set up later", as a user does.
  void walkTo(OnboardingPage page);
  // Lets Qt and the main executor run what is due.
  void settle(int milliseconds = 20);
  // Moves the test clock on and lets what woke run.
  void tick(platform::Clock::Duration by);
  // Screenshots of the window in both desktop looks.
  void photograph(std::string_view state);

  void trust(bool trusted);
  void setAvailability(platform::SystemLanguageModel::Availability availability);

  platform::QtEventLoop loop;
  asio::any_io_executor main = platform::EventLoopExecutor(loop);
  platform::TestClock clock;
  Options options_;
  platform::InMemoryDefaults defaults;
  bool seeded_ = (options_.seed ? options_.seed(defaults) : void(), true);
  platform::FakeLoginItemService loginItems;
  platform::FakeAccessibility accessibility;
  std::shared_ptr<platform::ScriptedOnDeviceModel> onDevice = std::make_shared<platform::ScriptedOnDeviceModel>(clock);
  RecordingConsent consent;
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride useFake{spell};
  std::unique_ptr<platform::Workspace> workspace = sessionWorkspace();
  std::unique_ptr<platform::Accessibility> busAccessibility;
  std::unique_ptr<AccessibilityConsentDialog> consentDialog;
  Preferences preferences{defaults, loginItems, nullptr};
  PermissionsModel permissions{permissionServices()};
  CorrectionHistory history;
  platform::Observable<bool> paused{false};
  int triggers = 0;
  bool hasAccessibilityService = true;
  // How long the question for the service takes, on the test's clock.
  platform::Clock::Duration serviceAnswerDelay{};
  OnboardingWindowController controller{sources()};

 private:
  static std::unique_ptr<platform::Workspace> sessionWorkspace();
  PermissionsModel::Services permissionServices();
  OnboardingSources sources();
};

}  // namespace quellmar::onboarding
