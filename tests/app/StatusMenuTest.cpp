/*
 * Checks the status menu as text: a state goes into statusMenuEntries, and outline flattens the
 * resulting entries into lines that are compared with an expected list. The states start from
 * readyState and change only what a case is about. One test covers the order of the whole menu and
 * another the models submenu. The last one calls the functions for the header and the trigger hint
 * directly, without building a menu.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/StatusMenu.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using Kind = StatusMenuEntry::Kind;

// The menu as one line per visible entry: "-" for a separator, "[x]" for a
// checked entry, "(•)" and "( )" for a one-of choice, "(off)" for a
// disabled one, "> " for a submenu's entries.
std::vector<std::string> outline(const std::vector<StatusMenuEntry>& entries, const std::string& indent = "") {
  std::vector<std::string> lines;
  for (const auto& entry : entries) {
    // A hidden entry takes its submenu with it, so a line missing from an outline may still be
    // among the entries.
    if (!entry.visible) continue;
    if (entry.kind == Kind::separator) {
      lines.push_back(indent + "-");
      continue;
    }
    std::string line = indent + text::toUtf8(entry.title);
    // A one-of choice shows its mark either way, while a plain entry shows one only when checked.
    if (entry.exclusive) line += entry.checked ? " (•)" : " ( )";
    else if (entry.checked) line += " [x]";
    // Marks are appended in a fixed order, so an expected line gives the choice first, then (off),
    // then (badge). A disabled label gets no (off), so these outlines do not tell whether a label
    // is enabled.
    if (!entry.enabled && entry.kind != Kind::label) line += " (off)";
    if (entry.badge) line += " (badge)";
    lines.push_back(line);
    // The indent grows by one step per level, so each line of a nested submenu carries the full
    // prefix.
    for (auto& sub : outline(entry.submenu, indent + "> ")) lines.push_back(sub);
  }
  return lines;
}

StatusMenuState readyState() {
  // Members not named here keep their defaults, and the expected menus rely on that: not paused,
  // nothing to undo, no download under way.
  return StatusMenuState{.updatesConfigured = true,
                         .hasUpdater = true,
                         .canCheckForUpdates = true,
                         .header = u"Quellmar is ready",
                         .isReady = true,
                         .triggerHint = u"Double-tap Ctrl to fix"};
}

TEST(StatusMenuTest, TheMenuOfEachStateInOrder) {
  // The default model is on-device and is the chosen one, so it appears in the first line only and
  // the others follow the separator.
  const std::vector<std::string> models = {"Models", "> Use Default Model (On-device) (•)", "> -",
                                           "> Qwen3.5 2B (1.6 GB) ( )", "> Gemma 4 E2B (3.3 GB) ( )"};
  auto menuWith = [&](std::vector<std::string> top, std::vector<std::string> middle, std::vector<std::string> end) {
    std::vector<std::string> all = std::move(top);
    // This block is the same for each state except for Undo, which the undo case patches
    // afterwards.
    all.insert(all.end(), {"-", "Undo (off)", "History…", "-"});
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), end.begin(), end.end());
    return all;
  };
  // No key equivalents: they would be dead in a tray's menu.
  const std::vector<std::string> tail = {"-", "Settings…", "-", "Report a Problem…", "About Quellmar",
                                         "Check for Updates…", "Quit Quellmar"};
  auto withTail = [&](std::vector<std::string> before) {
    before.insert(before.end(), tail.begin(), tail.end());
    return before;
  };

  StatusMenuState notReady = readyState();
  notReady.isReady = false;
  notReady.header = u"Quellmar needs setup";
  // Copied once notReady is complete, so the two differ only in isPaused.
  StatusMenuState pausedNotReady = notReady;
  pausedNotReady.isPaused = true;
  StatusMenuState paused = readyState();
  paused.isPaused = true;
  StatusMenuState triggersOff = readyState();
  triggersOff.triggerHint.reset();
  StatusMenuState updateWaiting = readyState();
  updateWaiting.updateWaiting = true;
  StatusMenuState notConfigured = readyState();
  notConfigured.updatesConfigured = false;
  notConfigured.hasUpdater = false;
  StatusMenuState checking = readyState();
  checking.canCheckForUpdates = false;
  StatusMenuState undoable = readyState();
  undoable.canRevert = true;

  // Pause is off when the app is not ready, but Resume stays on, so a pause can be lifted even
  // then. The trigger hint shows only when the app is ready, not paused and has a hint; otherwise
  // its line is left out, not left blank.
  const struct {
    const char* what;
    StatusMenuState state;
    std::vector<std::string> expected;
  } cases[] = {
      {"ready", readyState(),
       menuWith({"Quellmar is ready", "Double-tap Ctrl to fix"}, models, withTail({"Pause"}))},
      {"not ready", notReady, menuWith({"Quellmar needs setup", "Finish Setup…"}, models, withTail({"Pause (off)"}))},
      {"paused before the permission was lost", pausedNotReady,
       menuWith({"Quellmar needs setup", "Finish Setup…"}, models, withTail({"Resume"}))},
      {"paused", paused, menuWith({"Quellmar is ready"}, models, withTail({"Resume"}))},
      {"both triggers off", triggersOff, menuWith({"Quellmar is ready"}, models, withTail({"Pause"}))},
      {"an update waiting", updateWaiting,
       menuWith({"A new update is available… (badge)", "-", "Quellmar is ready", "Double-tap Ctrl to fix"},
                models, withTail({"Pause"}))},
      {"a check running", checking, [&] {
         auto menu = menuWith({"Quellmar is ready", "Double-tap Ctrl to fix"}, models, withTail({"Pause"}));
         // Matches whole lines. The entry keeps its place while a check runs and is merely
         // disabled.
         std::replace(menu.begin(), menu.end(), std::string("Check for Updates…"),
                      std::string("Check for Updates… (off)"));
         return menu;
       }()},
      {"no update keys", notConfigured, [&] {
         auto menu = menuWith({"Quellmar is ready", "Double-tap Ctrl to fix"}, models, withTail({"Pause"}));
         // Without an updater the entry is gone rather than off, and About is followed directly by
         // Quit.
         std::erase(menu, std::string("Check for Updates…"));
         return menu;
       }()},
      {"something to undo", undoable, [&] {
         auto menu = menuWith({"Quellmar is ready", "Double-tap Ctrl to fix"}, models, withTail({"Pause"}));
         std::replace(menu.begin(), menu.end(), std::string("Undo (off)"), std::string("Undo"));
         return menu;
       }()},
  };
  for (const auto& test : cases) EXPECT_EQ(outline(statusMenuEntries(test.state)), test.expected) << test.what;
}

// One entry for the default, every other model once, one of them chosen.
TEST(StatusMenuTest, TheModelsMenuFollowsTheOverrideTheDefaultTheDownloadAndTheFailures) {
  const auto gemma = ModelChoice::local(LocalModel::gemma4_e2b);
  const auto qwen = ModelChoice::local(LocalModel::qwen35_2b);
  // The default is named in the first line and left out below, so with Gemma as the default only
  // On-device and Qwen are listed. When the override is the default itself, the mark falls on that
  // first line. A failure takes the place of the size in the title: hubUnreachable reads as a
  // failed download, load as a model that could not load.
  const struct {
    const char* what;
    ModelChoice defaultModel;
    std::optional<ModelChoice> modelOverride;
    std::optional<std::pair<LocalModel, double>> download;
    std::map<LocalModel, ModelLoadFailure> failures;
    std::vector<std::string> expected;
  } cases[] = {
      {"an override over a default that downloads", gemma, qwen, std::pair{LocalModel::gemma4_e2b, 0.05}, {},
       {"Use Default Model (Gemma 4 E2B, downloading) ( )", "-", "On-device ( )", "Qwen3.5 2B (1.6 GB) (•)"}},
      {"an override of the default model itself", gemma, gemma, std::nullopt, {},
       {"Use Default Model (Gemma 4 E2B) (•)", "-", "On-device ( )", "Qwen3.5 2B (1.6 GB) ( )"}},
      {"an override whose download failed", ModelChoice::appleOnDevice(), qwen, std::nullopt,
       {{LocalModel::qwen35_2b, ModelLoadFailure::hubUnreachable}, {LocalModel::gemma4_e2b, ModelLoadFailure::load}},
       {"Use Default Model (On-device) ( )", "-", "Qwen3.5 2B, download failed (•)", "Gemma 4 E2B, could not load ( )"}},
  };
  for (const auto& test : cases) {
    StatusMenuState state = readyState();
    state.defaultModel = test.defaultModel;
    state.modelOverride = test.modelOverride;
    state.leadingDownload = test.download;
    state.modelFailures = test.failures;
    const auto entries = statusMenuEntries(state);
    const auto models = std::ranges::find(entries, std::u16string(u"Models"), &StatusMenuEntry::title);
    // Ends the test if there is no such entry, because the iterator is dereferenced below.
    ASSERT_NE(models, entries.end());
    EXPECT_EQ(outline(models->submenu), test.expected) << test.what;
    EXPECT_EQ(models->submenu.front().action, StatusAction::useDefaultModel);
    // Index 0 is the default's entry and 1 the separator, so the other models start at 2.
    for (std::size_t i = 2; i < models->submenu.size(); ++i) {
      EXPECT_EQ(models->submenu[i].action, StatusAction::overrideModel);
      EXPECT_NE(models->submenu[i].choice, test.defaultModel) << test.what << ": the default is listed once";
    }
  }
  StatusMenuState downloading = readyState();
  downloading.leadingDownload = std::pair{LocalModel::gemma4_e2b, 0.05};
  const auto entries = statusMenuEntries(downloading);
  // Found by role, so its wording is free. Visibility is checked apart because an entry can be
  // listed yet hidden.
  const auto stop = std::ranges::find(entries, StatusMenuEntry::Role::stopDownload, &StatusMenuEntry::role);
  ASSERT_NE(stop, entries.end());
  EXPECT_TRUE(stop->visible);
}

// The header is the state: a message said under the icon is not kept there
// to go stale.
TEST(StatusMenuTest, TheHeaderNamesTheDownloadOrTheState) {
  // Percentages are cut, not rounded: 0.999 gives 99%, so a download does not look complete too
  // early. 0.0005 is 0.05%, less than one percent, and reads as starting. The beta label is added
  // to the state's text but left out while a download is named.
  const struct {
    std::optional<std::pair<LocalModel, double>> download;
    std::optional<std::u16string> beta;
    std::u16string expected;
  } cases[] = {
      {std::pair{LocalModel::gemma4_e2b, 0.05}, std::nullopt, u"Downloading Gemma 4 E2B, 5%"},
      {std::pair{LocalModel::qwen35_2b, 0.0005}, u"Beta", u"Downloading Qwen3.5 2B, starting…"},
      {std::pair{LocalModel::qwen35_2b, 0.999}, std::nullopt, u"Downloading Qwen3.5 2B, 99%"},
      {std::nullopt, std::nullopt, u"Quellmar is ready"},
      {std::nullopt, u"Beta", u"Quellmar is ready · Beta"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(statusHeaderText(test.download, u"Quellmar is ready", test.beta), test.expected)
        << text::toUtf8(test.expected);
  EXPECT_EQ(statusTriggerHint(u"Press Ctrl+Shift+F"), u"Press Ctrl+Shift+F to fix");
  // No trigger stays no hint, which is what lets the menu drop the line.
  EXPECT_EQ(statusTriggerHint(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quellmar
