#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptedCorrector.h"
#include "app/CorrectionEngine.h"
#include "app/Preferences.h"
#include "desktop/FieldFixture.h"
#include "desktop/OverlayController.h"
#include "desktop/ScriptedOverlayDesktop.h"
#include "history/CorrectionHistory.h"
#include "history/UnknownWords.h"
#include "platform/concurrency/Drive.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/input/fake/FakeGlobalHotKeys.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"

namespace quellmar {

// A correction engine over the fakes: the editor's text field in front, a
// scripted corrector, the overlay on a scripted desktop, the settings in
// memory with English and German on.
struct EngineFixture : desktop::testing::FieldFixture {
  EngineFixture() {
    desktop.clock = &clock;
    auto languages = preferences.languageSettings().get();
    for (auto& [language, settings] : languages)
      settings.isEnabled = language == CorrectionLanguage::english || language == CorrectionLanguage::german;
    preferences.setLanguageSettings(languages);
  }

  // Starts a run and lets it go as far as it gets without the clock.
  platform::Task<void> start() {
    auto task = platform::spawn(io.get_executor(), engine->correct());
    platform::testing::runReady(io);
    return task;
  }
  // Moves the clock on by `by` and lets everything due run.
  void advance(platform::Clock::Duration by) {
    clock.advance(by);
    platform::testing::runReady(io);
  }
  // Runs the task to its end, the clock moving on in 1 ms steps whenever
  // only sleepers are left.
  void finish(const platform::Task<void>& task) {
    for (int turn = 0; turn < 100000 && !task.isFinished(); ++turn) {
      platform::testing::runReady(io);
      if (!task.isFinished() && clock.sleeperCount() > 0) clock.advance(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(task.isFinished()) << "the run made no progress";
  }
  void correct() { finish(start()); }
  void revert() { finish(platform::spawn(io.get_executor(), engine->revert())); }

  // The engine's own lines, in order: the field reader's and writer's left out.
  std::vector<std::string> engineLines() const {
    static const std::vector<std::string_view> prefixes{
        "Could not resolve", "Correcting in", "Cancel", "Corrector failed", "No changes", "Abandoned",
        "Corrected", "Write failed", "Refused to revert", "Revert failed"};
    std::vector<std::string> lines;
    for (const auto& line : logs.messages())
      if (std::ranges::any_of(prefixes, [&](auto prefix) { return line.starts_with(prefix); })) lines.push_back(line);
    return lines;
  }

  bool cancelKeyRegistered() const { return !hotKeys.registered().empty(); }
  void pressCancelKey() {
    const auto key = preferences.cancelKey().get();
    hotKeys.press({key.keyCode, key.modifiers});
  }

  const std::vector<CorrectionHistory::Entry>& entries() const { return history.entries().get(); }
  std::optional<std::u16string> message() const { return engine->lastMessage().get(); }

  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  Preferences preferences{defaults, loginItems, nullptr};
  desktop::testing::ScriptedDesktop desktop;
  OverlayController overlay{desktop, &workspace};
  CorrectionHistory history;
  UnknownWords unknownWords;
  platform::FakeGlobalHotKeys hotKeys;
  std::shared_ptr<ScriptedCorrector> corrector = std::make_shared<ScriptedCorrector>(clock);
  std::shared_ptr<CorrectionEngine> engine = CorrectionEngine::create(
      {io.get_executor(), access, overlay, preferences, history, unknownWords, hotKeys}, corrector);
};

}  // namespace quellmar
