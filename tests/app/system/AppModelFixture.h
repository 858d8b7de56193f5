#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppModel.h"
#include "desktop/ScriptedOverlayDesktop.h"
#include "pipeline/system/LocalModelTestRuntime.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/input/fake/FakeGlobalHotKeys.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/workspace/fake/FakeWorkspace.h"

namespace quellmar {

// The consent dialog, never answered.
struct SilentConsent final : AccessibilityConsent {
  void present(std::function<void()>) override {}
};

// A trash that moves what it is given into a folder of the test, or refuses.
struct RecordingTrash {
  std::expected<void, std::string> operator()(const std::filesystem::path& item) {
    if (refusal) return std::unexpected(*refusal);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::rename(item, folder / std::to_string(moved.size()), error);
    if (error) return std::unexpected(error.message());
    moved.push_back(item);
    return {};
  }
  std::filesystem::path folder;
  std::optional<std::string> refusal;
  std::vector<std::filesystem::path> moved;
};

// An app model over the fakes and the loopback hub: trusted, the on-device
// model available, the settings in memory (`stored` before making it),
// everything on the test's loop and clock.
struct AppModelBench : LocalModelTestRuntime {
  AppModelBench() { trash.folder = cache.path() / "Trash"; }

  // The session the model runs in (`session` before making it).
  platform::SessionCapabilities session = platform::SessionCapabilities::x11();
  // The desktop's shortcut setting (`desktopShortcut` before making it).
  platform::DesktopShortcutSetting* desktopShortcut = nullptr;

  std::shared_ptr<AppModel> make() {
    model = AppModel::create({io.get_executor(),
                              clock,
                              defaults,
                              loginItems,
                              accessibility,
                              workspace,
                              pasteboard,
                              hotKeys,
                              rawInput,
                              keys,
                              nullptr,
                              overlayDesktop,
                              onDevice,
                              pool,
                              otherLoader ? runtime(*otherLoader, tokenizers) : runtime(),
                              consent,
                              {std::nullopt, std::nullopt, {}},
                              [this](const std::filesystem::path& item) { return trash(item); },
                              100,
                              nullptr,
                              {},
                              [this](const LanguageSet& languages) { onDeviceLanguages.push_back(languages); },
                              session,
                              desktopShortcut});
    settle();
    return model;
  }

  // Runs what is due now, posts of other threads included.
  void settle() {
    for (int turn = 0; turn < 50; ++turn) {
      platform::testing::runReady(io);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Until `done`, the clock moving on 10 ms a turn; bounded.
  template <class Done>
  void waitUntil(Done done, const char* what) {
    for (int turn = 0; turn < 3000 && !done(); ++turn) {
      platform::testing::runReady(io);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (turn % 10 == 9) clock.advance(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(done()) << what;
  }
  template <class T>
  void await(const platform::Task<T>& task) {
    waitUntil([&] { return task.isFinished(); }, "the task never ended");
  }
  // Stops whatever still downloads or loads and lets the model go; run
  // before the hub and the loader go.
  void windDown() {
    if (!model) return;
    for (const auto m : allCases<LocalModel>()) model->cancelDownload(m);
    auto router = std::dynamic_pointer_cast<RoutingCorrector>(model->engine().corrector().get());
    model.reset();
    if (router) await(platform::spawn(io.get_executor(), router->stopLocalLoading()));
  }

  std::size_t count(std::string_view line) const {
    const auto all = messages();
    return std::ranges::count(all, line);
  }
  std::vector<std::string> linesStartingWith(std::string_view prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : messages())
      if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
  }

  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  platform::FakePasteboard pasteboard;
  platform::FakeGlobalHotKeys hotKeys;
  platform::FakeRawInputMonitor rawInput;
  platform::FakeSyntheticKeys keys;
  desktop::testing::ScriptedDesktop overlayDesktop;
  std::shared_ptr<platform::ScriptedOnDeviceModel> onDevice = std::make_shared<platform::ScriptedOnDeviceModel>(clock);
  // What the on-device model was told it corrects, in order.
  std::vector<LanguageSet> onDeviceLanguages;
  SilentConsent consent;
  RecordingTrash trash;
  // Loads models instead of the gated fake runtime.
  platform::ModelLoader* otherLoader = nullptr;
  platform::WorkPool pool{io.get_executor(), 1};
  std::shared_ptr<AppModel> model;
};

}  // namespace quellmar
