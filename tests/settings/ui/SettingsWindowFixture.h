#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "AccessibleTree.h"
#include "app/AppModel.h"
#include "app/UpdateController.h"
#include "desktop/ScriptedOverlayDesktop.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/BlockingPool.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/hub/FakeHub.h"
#include "platform/input/fake/FakeGlobalHotKeys.h"
#include "platform/input/fake/FakeKeyboardMap.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "pipeline/system/LocalModelTestRuntime.h"
#include "platform/llm/fake/FakeTokenizer.h"
#include "platform/loginitem/linux/AutostartLoginItem.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/updates/fake/FakeUpdater.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace quellmar::settings {

// Takes the consent dialog's place.
struct SilentConsent final : AccessibilityConsent {
  void present(std::function<void()>) override {}
};

// The gated loader's loads, failing once told to, as weights on disk that
// the runtime refuses would.
class RefusableLoader final : public platform::ModelLoader {
 public:
  explicit RefusableLoader(GatedLoader& gate) : gate_(gate) {}

  std::shared_ptr<const platform::ModelContainer> load(platform::Downloader& downloader,
                                                       const platform::TokenizerLoader& tokenizers,
                                                       const platform::ModelConfiguration& configuration,
                                                       bool useLatest, const platform::ProgressHandler& progress,
                                                       std::stop_token stop) override {
    auto loaded = gate_.load(downloader, tokenizers, configuration, useLatest, progress, stop);
    if (refuses_) throw std::runtime_error("the weights would not load");
    return loaded;
  }
  void refuse(bool refuses) { refuses_ = refuses; }

 private:
  GatedLoader& gate_;
  std::atomic<bool> refuses_ = false;
};

// A settings window over a real application model: real settings (a JSON
// file and an autostart folder of the test's own), the fake accessibility
// bus, on-device model, input and workspace, the loopback hub over a fresh
// hub cache with the fake model runtime, the fake spell checker and updater,
// and a US keyboard; everything on Qt's loop. Trusted, with the on-device
// model available, unless a test says otherwise.
class SettingsWindowTest : public ::testing::Test {
 protected:
  // The model runs in `session` (an X11 session unless a test says).
  explicit SettingsWindowTest(platform::SessionCapabilities session = platform::SessionCapabilities::x11());
  ~SettingsWindowTest() override;

  // Shows the window on `tab` and waits until it is on the screen.
  void showWindow(std::optional<SettingsTab> tab = std::nullopt);
  SettingsWindow& window() const { return *controller->window(); }
  template <class Page>
  Page& page(SettingsTab tab) const {
    auto* shown = dynamic_cast<Page*>(window().page(tab));
    if (!shown) throw std::runtime_error("no such page built");
    return *shown;
  }
  Preferences& preferences() const { return model->preferences(); }
  // Changes the trust as the bus would and waits until the model has it.
  void setTrusted(bool trusted);
  void setAvailability(platform::SystemLanguageModel::Availability availability);
  // Lets queued layout, refits and posted work happen.
  static void settle();
  // The stored value of `key`, read back from the settings file.
  std::optional<platform::DefaultsValue> stored(std::string_view key) const;
  // Serves weights of `size` bytes for every model; `serving` tells how.
  void serveWeights(platform::FakeHub::Serving serving = platform::FakeHub::Serving::normally,
                    std::size_t size = 400'000);

  // Saves a screenshot of the window in both looks.
  void photograph(std::string_view state);
  // The message box open now, once it is shown (within three seconds).
  static QMessageBox* messageBox();
  static QAbstractButton* buttonOf(QMessageBox* box, const QString& text);

  TemporaryFolder home;
  TemporaryFolder cache;
  platform::FakeHub hub;
  ScopedEnvironment endpoint{"HF_ENDPOINT", hub.endpoint()};
  ScopedEnvironment cacheRoot{"HF_HUB_CACHE", cache.path().string()};
  ScopedEnvironment noToken{"HF_TOKEN", std::nullopt};
  platform::QtEventLoop loop;
  platform::TestClock clock;
  platform::SystemClock wallClock;
  platform::FakeAccessibility accessibility;
  std::shared_ptr<platform::ScriptedOnDeviceModel> onDevice = std::make_shared<platform::ScriptedOnDeviceModel>(clock);
  platform::JsonFileDefaults defaults{home.path() / "settings.json"};
  platform::AutostartLoginItem loginItems;
  // The letters and digits, and the keys the recorders are tried with.
  platform::FakeKeyboardMap layout{[] {
    platform::FakeKeyboardMap::Layout keys = platform::FakeKeyboardMap::qwerty();
    for (const std::uint32_t named : {49u, 53u, 96u, 122u}) keys[named] = "";
    return keys;
  }()};
  platform::FakeWorkspace workspace;
  platform::FakePasteboard pasteboard;
  platform::FakeGlobalHotKeys hotKeys;
  platform::FakeRawInputMonitor rawInput;
  platform::FakeSyntheticKeys keys;
  desktop::testing::ScriptedDesktop overlayDesktop;
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride useFake{spell};
  SilentConsent consent;
  // Lets every load through unless a test holds them.
  GatedLoader loader{[](const auto& conversation, const auto&) { return conversation.back().content; }};
  RefusableLoader refusable{loader};
  platform::FakeTokenizerLoader tokenizers;
  platform::WorkPool pool{platform::EventLoopExecutor(loop), 2};
  std::shared_ptr<AppModel> model;
  platform::FakeUpdater* updater = nullptr;
  std::unique_ptr<UpdateController> updates;
  int onboardingShown = 0;
  std::unique_ptr<SettingsWindowController> controller;
};

using testing::AccessibleNode;
using testing::accessibleTree;

// The widgets of `root`'s window that Tab stops at, in chain order.
std::vector<QWidget*> tabStops(QWidget* root);

}  // namespace quellmar::settings
