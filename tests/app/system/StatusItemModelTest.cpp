/*
 * Checks what the status item shows for each state and where its menu choices lead. statusIcon is
 * tested alone as a function of a status, while the fixture's tests go through a view joined to an
 * app model. State runs from the model into the view's icon and menu, choices run back through
 * perform, and the view's two callbacks end in quits and opened. A fixture test has to call
 * makeView first, since only then does the view have a model behind it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppModelFixture.h"
#include "app/StatusItemModel.h"
#include "platform/bundle/BuildInfo.h"

namespace quellmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The row for 0.42 covers both uses of the fraction: the title rounds it into "42%", and the ring
// gets 0.42 itself. The other rows expect no ring at all, which is nullopt and not 0.
TEST(StatusIconTest, EachStatusHasItsSymbolTitleAndRing) {
  const struct {
    AppStatus status;
    const char* symbol;
    std::u16string title;
    std::optional<double> ring;
  } cases[] = {
      {{AppStatus::Kind::ready}, "MenuBarIcon", u"Quellmar is ready", std::nullopt},
      {{AppStatus::Kind::correcting}, "sparkles", u"Quellmar is correcting", std::nullopt},
      {{AppStatus::Kind::paused}, "pause.circle", u"Quellmar is paused", std::nullopt},
      {{AppStatus::Kind::needsSetup}, "exclamationmark.triangle.fill", u"Quellmar needs setup", std::nullopt},
      {AppStatus::downloading(0.42), "arrow.down.circle", u"Downloading model, 42%", 0.42},
  };
  for (const auto& test : cases) {
    // The flag is passed as true for each status, so updateWaiting must come through whatever the
    // symbol is.
    const StatusIconState icon = statusIcon(test.status, true);
    EXPECT_EQ(icon.symbol, test.symbol);
    EXPECT_EQ(icon.title, test.title) << test.symbol;
    EXPECT_EQ(icon.downloadProgress, test.ring) << test.symbol;
    EXPECT_TRUE(icon.updateWaiting);
  }
}

// The status item's view of an app model over the fakes. A test build has
// no update keys, so the model has no update checks: the menu's update
// entries are tested on the menu itself.
class StatusItemModelTest : public ::testing::Test, protected AppModelBench {
 protected:
  // make() comes before the view, which is built from the model. Both callbacks capture the
  // fixture, so the tests read their effects from its members.
  void makeView() {
    make();
    view = statusItemModel(model, {io.get_executor(), [this] { ++quits; },
                                   [this](const std::string& url) { opened.push_back(url); }});
  }

  StatusItemModel view;
  int quits = 0;
  std::vector<std::string> opened;
};

TEST_F(StatusItemModelTest, TheIconAndMenuFollowTheModel) {
  makeView();
  int changes = 0;
  // Declared after changes, so the watches are destroyed before the counter that their callback
  // refers to.
  const auto watches = view.observe([&] { ++changes; });
  EXPECT_EQ(view.icon().symbol, "MenuBarIcon");
  EXPECT_FALSE(view.icon().updateWaiting);
  EXPECT_FALSE(view.menu().hasUpdater);
  EXPECT_TRUE(view.menu().isReady);
  model->setPaused(true);
  EXPECT_EQ(view.icon().symbol, "pause.circle");
  EXPECT_TRUE(view.menu().isPaused);
  EXPECT_EQ(view.menu().header, u"Quellmar is paused");
  model->engine().report(u"Nothing to fix.", "No changes for 9 characters");
  EXPECT_EQ(view.menu().header, u"Quellmar is paused") << "the header is the state, not the last message";
  // How often a pause notifies is left open. The count so far is kept, and the override below only
  // has to raise it.
  const int afterPause = changes;
  EXPECT_GE(afterPause, 1);
  model->selectModelOverride(ModelChoice::local(LocalModel::gemma4_e2b));
  EXPECT_GT(changes, afterPause) << "the override is followed too";
  EXPECT_EQ(view.menu().modelOverride, ModelChoice::local(LocalModel::gemma4_e2b));
  settle();
}

TEST_F(StatusItemModelTest, MenuChoicesReachTheModelTheWindowsAndTheQuitPath) {
  makeView();
  std::vector<std::string> windows;
  // An opened window is noted as a string: "settings about" with a tab, plain "settings" without
  // one. The expected list thus shows that About is a tab of the settings and that the order is
  // kept.
  model->onShowSettings = [&](std::optional<SettingsTab> tab) {
    windows.push_back(tab ? "settings " + std::string(rawValue(*tab)) : "settings");
  };
  model->onShowHistory = [&] { windows.push_back("history"); };
  model->onShowOnboarding = [&] { windows.push_back("setup"); };
  view.perform(StatusAction::showAbout, std::nullopt);
  view.perform(StatusAction::showSettings, std::nullopt);
  view.perform(StatusAction::showHistory, std::nullopt);
  view.perform(StatusAction::showOnboarding, std::nullopt);
  EXPECT_THAT(windows, ElementsAre("settings about", "settings", "history", "setup"));

  view.perform(StatusAction::togglePause, std::nullopt);
  EXPECT_TRUE(model->isPaused().get());
  view.perform(StatusAction::togglePause, std::nullopt);
  EXPECT_FALSE(model->isPaused().get());

  view.perform(StatusAction::overrideModel, ModelChoice::appleOnDevice());
  EXPECT_EQ(model->modelOverride().get(), ModelChoice::appleOnDevice());
  // Going back to the default clears the override to nullopt rather than storing the default as a
  // choice.
  view.perform(StatusAction::useDefaultModel, std::nullopt);
  EXPECT_EQ(model->modelOverride().get(), std::nullopt);

  view.perform(StatusAction::reportProblem, std::nullopt);
  // Asserted, because front() on an empty vector is undefined. Only the start of the address and
  // one piece of its text are checked, so the rest of the report can change freely.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_THAT(opened.front(), ::testing::StartsWith(platform::build_info::newIssueAddress));
  EXPECT_THAT(opened.front(), ::testing::HasSubstr("On-device"));

  view.perform(StatusAction::quit, std::nullopt);
  EXPECT_EQ(quits, 1);
  settle();
}

TEST_F(StatusItemModelTest, WithoutUpdateKeysTheUpdateChoiceDoesNothing) {
  makeView();
  EXPECT_EQ(model->updates(), nullptr);
  EXPECT_FALSE(view.menu().updatesConfigured);
  // Nothing is expected after this call: the test passes if it returns although updates() is null.
  view.perform(StatusAction::checkForUpdates, std::nullopt);
}

TEST_F(StatusItemModelTest, OnceTheModelIsGoneTheItemShowsReadyAndDoesNothing) {
  makeView();
  // The view stays in use after the fixture lets go of the model. The ready symbol alone would
  // also fit a living model, so the empty list of watches and the quit that leaves quits at 0 are
  // what show that the view has nothing behind it.
  model.reset();
  EXPECT_EQ(view.icon().symbol, "MenuBarIcon");
  EXPECT_EQ(view.lastMessage(), std::nullopt);
  EXPECT_THAT(view.observe([] {}), IsEmpty());
  view.perform(StatusAction::quit, std::nullopt);
  EXPECT_EQ(quits, 0);
}

}  // namespace
}  // namespace quellmar
