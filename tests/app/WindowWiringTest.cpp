/*
 * Checks that the callbacks wired into a model reach the right window, and that the wiring keeps
 * neither the model nor a window controller alive. Recorders stand in for the three controllers
 * and write to one shared ShowLog, so the order across windows can be compared. The fixture fills
 * in the recorders and then calls wireWindowCallbacks(); each test fires callbacks and reads the
 * log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/WindowWiring.h"
#include "pipeline/ModelChoice.h"

namespace quellmar {
namespace {

using ::testing::ElementsAre;

// Records every showing, as the three window controllers would receive them.
struct ShowLog {
  std::vector<std::string> shown;
};
struct RecordingOnboarding {
  ShowLog& log;
  void show() { log.shown.push_back("setup"); }
};
struct RecordingSettings {
  ShowLog& log;
  std::optional<SettingsTab> lastTab;
  // Without a tab the last one is shown again, so lastTab must be set before the first such call;
  // the fixture starts it with general.
  void show(std::optional<SettingsTab> tab) {
    if (tab) lastTab = tab;
    log.shown.push_back("settings " + std::string(rawValue(*lastTab)));
  }
};
struct RecordingHistory {
  ShowLog& log;
  void show() { log.shown.push_back("history"); }
};

// The model's side of the wiring: the three callbacks and the model choice.
struct RecordingModel {
  std::function<void()> onShowOnboarding;
  std::function<void(std::optional<SettingsTab>)> onShowSettings;
  std::function<void()> onShowHistory;
  ModelChoice choice = ModelChoice::appleOnDevice();
  ModelChoice modelChoice() const { return choice; }
};

class WindowWiringTest : public ::testing::Test {
 protected:
  WindowWiringTest() {
    windows.onboarding = std::make_shared<RecordingOnboarding>(RecordingOnboarding{log});
    windows.settings = std::make_shared<RecordingSettings>(RecordingSettings{log, SettingsTab::general});
    windows.historyWindow = std::make_shared<RecordingHistory>(RecordingHistory{log});
    wireWindowCallbacks(*model, windows);
  }

  ShowLog log;
  std::shared_ptr<RecordingModel> model = std::make_shared<RecordingModel>();
  WindowControllers<RecordingOnboarding, RecordingSettings, RecordingHistory> windows;
};

TEST_F(WindowWiringTest, EachCallbackShowsItsWindow) {
  model->onShowOnboarding();
  model->onShowSettings(SettingsTab::about);
  model->onShowSettings(std::nullopt);
  model->onShowHistory();
  EXPECT_THAT(log.shown, ElementsAre("setup", "settings about", "settings about", "history"));
}

TEST_F(WindowWiringTest, TheHistoryWindowOpensTheCorrectionsTabWhateverTabWasLast) {
  // Leaves apps as the last tab, so a call that passed no tab would log "settings apps" again.
  model->onShowSettings(SettingsTab::apps);
  openCorrectionsSettings(std::weak_ptr(model))();
  EXPECT_THAT(log.shown, ElementsAre("settings apps", "settings corrections"));
}

TEST_F(WindowWiringTest, TheHistoryWindowNamesTheModelChoiceOrUnknown) {
  const auto describe = describeModel(std::weak_ptr(model));
  EXPECT_EQ(describe(), "On-device");
  model->choice = ModelChoice::local(LocalModel::gemma4_e2b);
  EXPECT_EQ(describe(), "Gemma 4 E2B");
  // Made while the model lives and called after it is gone, when it must do nothing.
  const auto settingsOfGoneModel = openCorrectionsSettings(std::weak_ptr(model));
  model.reset();
  EXPECT_EQ(describe(), "unknown");
  settingsOfGoneModel();
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(WindowWiringTest, TheCallbacksKeepNoControllerAlive) {
  const std::weak_ptr<RecordingSettings> settings = windows.settings;
  windows.settings.reset();
  // The fixture held the only other strong reference, so an expired pointer here shows that no
  // callback kept one.
  EXPECT_TRUE(settings.expired());
  model->onShowSettings(SettingsTab::general);
  EXPECT_TRUE(log.shown.empty());
}

}  // namespace
}  // namespace quellmar
