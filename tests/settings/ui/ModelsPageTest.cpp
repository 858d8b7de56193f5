/*
 * Drives the models page of a real settings window with mouse clicks and keys, then checks the
 * rows, the stored settings and the model's folder on disk. Where weights matter, a test first
 * tells the hub how to serve them, shows the window, and only then downloads. Clicks and picks
 * take effect at once and are checked directly, while downloads, loads and removals end later on
 * the event loop, so the tests wait for them with qWaitFor. What a test needs is held still on
 * purpose, by a stalled transfer or a held load, so that a passing state can be looked at.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "SettingsWindowFixture.h"
#include "settings/ModelRow.h"
#include "settings/ModelSettingsView.h"
#include "settings/SettingsNote.h"

namespace quellmar::settings {
namespace {

using platform::FakeHub;
constexpr auto qwen = LocalModel::qwen35_2b;
constexpr auto gemma = LocalModel::gemma4_e2b;

class ModelsPageTest : public SettingsWindowTest {
 protected:
  // Throws through page() if the tab holds another type of page, so a wrong tab ends the test
  // instead of handing out a null page.
  ModelSettingsView& models() { return page<ModelSettingsView>(SettingsTab::models); }
  // Looked up again at each use, so no test keeps a row pointer across a state change.
  ModelRow* row(LocalModel local) { return models().row(local); }
  // Downloads `local` from the page and waits until it is on disk.
  void download(LocalModel local) {
    // Needs the window shown and weights served beforehand. A failed ASSERT returns from this
    // helper alone; the calling test goes on with the failure recorded.
    QTest::mouseClick(row(local)->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(local)->state() == ModelRow::State::ready; }, 20000))
        << "the download never ended";
  }
  // The desktop's home trash keeps the moved items themselves in its files folder.
  std::filesystem::path trash() const { return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files"; }
};

TEST_F(ModelsPageTest, ADownloadShowsItsBarAndStopEndsItLeavingTheChoiceAlone) {
  // Small enough that the part sent before the stall shows on the bar.
  serveWeights(FakeHub::Serving::stallAfterStart, 12'288);
  showWindow(SettingsTab::models);
  EXPECT_TRUE(models().onDeviceRow()->isDefault());
  // The size is told by the page, not measured: the hub serves 12,288 bytes here, yet the row says
  // 3.3 GB.
  EXPECT_EQ(row(gemma)->detail(), QStringLiteral("3.3 GB download · Corrects more than the built-in corrector"));
  EXPECT_EQ(row(gemma)->state(), ModelRow::State::notDownloaded);
  // Not on disk: a click makes nothing the default.
  QTest::mouseClick(row(gemma), Qt::LeftButton, {}, QPoint(30, row(gemma)->height() / 2));
  EXPECT_EQ(preferences().backend().get(), CorrectorBackend::appleOnDevice);

  QTest::mouseClick(row(gemma)->downloadButton(), Qt::LeftButton);
  // Checked without a wait: the row has to change within the click itself, before any byte
  // arrives.
  ASSERT_EQ(row(gemma)->state(), ModelRow::State::downloading);
  EXPECT_TRUE(row(gemma)->progressBar()->isVisible());
  EXPECT_EQ(row(gemma)->progressBar()->width(), 110);
  EXPECT_TRUE(row(gemma)->stopButton()->isVisible());
  EXPECT_FALSE(row(gemma)->downloadButton()->isVisible());
  EXPECT_TRUE(row(gemma)->detail().startsWith(QStringLiteral("3.3 GB download"))) << "the size shows meanwhile";
  // Stalled, the transfer can neither end nor fail, so everything up to the stop is seen in
  // mid-download. The bar gets a wait of its own because progress reaches the row later than the
  // bytes reach the client.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.isStalled(); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return row(gemma)->progressBar()->value() > 0; }, 5000)) << "progress moves the bar";
  photograph("models-downloading");

  QTest::mouseClick(row(gemma)->stopButton(), Qt::LeftButton);
  // No wait here either: the stop counts at once, whatever the transfer still has to wind up.
  EXPECT_EQ(row(gemma)->state(), ModelRow::State::notDownloaded);
  EXPECT_TRUE(model->downloads().get().empty());
  EXPECT_EQ(preferences().backend().get(), CorrectorBackend::appleOnDevice);
  EXPECT_FALSE(model->modelFailures().get().contains(gemma)) << "a stop is no failure";
}

TEST_F(ModelsPageTest, AFailedDownloadSaysSoUntilTheNextOneWhichResumes) {
  serveWeights(FakeHub::Serving::dropHalfwayOnce);
  showWindow(SettingsTab::models);
  QTest::mouseClick(row(qwen)->downloadButton(), Qt::LeftButton);
  // The text is waited for, not the state: notDownloaded is also the state before a first
  // download, so only the text tells a failure from a row never tried.
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(qwen)->detail().startsWith(QStringLiteral("Download failed")); }, 20000));
  // Only the part before the dot changes with the outcome; the description after it stays as it is
  // in the downloaded row below.
  EXPECT_EQ(row(qwen)->detail(), QStringLiteral("Download failed · Smallest, and much less accurate than Gemma"));
  EXPECT_EQ(row(qwen)->state(), ModelRow::State::notDownloaded);
  photograph("models-failed");

  // The same file name and size as before, 400,000 bytes by default, this time without the drop.
  serveWeights();
  download(qwen);
  EXPECT_EQ(row(qwen)->detail(), QStringLiteral("Downloaded · Smallest, and much less accurate than Gemma"));
  EXPECT_TRUE(row(qwen)->removeButton()->isVisible());
  // One request with an HTTP Range header is enough. A value of the form bytes=N- asks for the
  // file from offset N on, not from its start.
  const auto requests = hub.requests();
  EXPECT_TRUE(std::ranges::any_of(requests, [](const FakeHub::Request& r) { return r.range.starts_with("bytes="); }))
      << "the second download resumes the first";
}

TEST_F(ModelsPageTest, SpaceOnAModelOnDiskMakesItTheDefaultAndClearsTheOverride) {
  serveWeights();
  showWindow(SettingsTab::models);
  download(qwen);
  // Gemma is not on disk and need not be: the override only has to exist, so that choosing a
  // default can be seen to end it.
  model->selectModelOverride(ModelChoice::local(gemma));
  // Without this the nullopt check after the key press would pass even if no override had ever
  // been set.
  ASSERT_TRUE(model->modelOverride().get());
  // Held before the key press, since a load let through could end before the loading state is
  // looked at.
  loader.holdLoads();
  row(qwen)->setFocus(Qt::TabFocusReason);
  // A widget has focus only in an active window, and that may take a few turns of the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(qwen)->hasFocus(); }, 3000));
  QTest::keyClick(row(qwen), Qt::Key_Space);
  EXPECT_EQ(model->modelOverride().get(), std::nullopt);
  // The choice is stored under two keys, one for the kind of corrector and one for the model. Both
  // are read back from the file, so a value changed only in memory would fail here.
  EXPECT_EQ(stored("correctorBackend"), platform::DefaultsValue::string("local"));
  EXPECT_EQ(stored("localModel"), platform::DefaultsValue::string("qwen35_2b"));
  EXPECT_TRUE(row(qwen)->isDefault());
  EXPECT_FALSE(models().onDeviceRow()->isDefault());
  // The new default loads: the row says so until the load has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(qwen)->state() == ModelRow::State::loading; }, 3000));
  EXPECT_TRUE(row(qwen)->loadingIndicator()->isVisible());
  photograph("models-loading");
  // Opens the gate that holdLoads() closed; until now the row could not leave the loading state.
  loader.admit(1 << 20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return row(qwen)->state() == ModelRow::State::ready; }, 10000));

  // Up moves to the on-device row; Return makes it the default again.
  QTest::keyClick(row(qwen), Qt::Key_Up);
  ASSERT_TRUE(models().onDeviceRow()->hasFocus());
  // Return chooses a row just as Space did above.
  QTest::keyClick(models().onDeviceRow(), Qt::Key_Return);
  EXPECT_EQ(preferences().backend().get(), CorrectorBackend::appleOnDevice);
  // The accessible state has to follow isDefault(): the rows act as one radio group, so the check
  // mark leaves the qwen row when the on-device row takes it.
  QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(models().onDeviceRow());
  EXPECT_EQ(seen->role(), QAccessible::RadioButton);
  EXPECT_TRUE(seen->state().checked);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(row(qwen))->state().checked);
}

TEST_F(ModelsPageTest, ALoadThatFailsSaysSoUntilTheNextAttempt) {
  serveWeights();
  showWindow(SettingsTab::models);
  download(qwen);
  // Set after the download and before the click: the click makes qwen the default and so starts
  // the load, which then ends in an exception.
  refusable.refuse(true);
  // Clicks the row itself, 30 pixels from its left edge at half its height, and not one of its
  // buttons.
  QTest::mouseClick(row(qwen), Qt::LeftButton, {}, QPoint(30, row(qwen)->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(qwen)->detail().startsWith(QStringLiteral("Could not load")); }, 10000));
  EXPECT_EQ(row(qwen)->detail(), QStringLiteral("Could not load · Smallest, and much less accurate than Gemma"));
  EXPECT_EQ(row(qwen)->state(), ModelRow::State::ready) << "still on disk: it can be chosen again or removed";
  EXPECT_TRUE(row(qwen)->isDefault());
  photograph("models-load-failed");

  // Choosing it again is the next attempt: the failure is forgotten at once.
  refusable.refuse(false);
  // Held so that the text is read while the second load is still pending. That shows the new
  // choice clears the failure, not the load's success.
  loader.holdLoads();
  QTest::mouseClick(row(qwen), Qt::LeftButton, {}, QPoint(30, row(qwen)->height() / 2));
  EXPECT_EQ(row(qwen)->detail(), QStringLiteral("Downloaded · Smallest, and much less accurate than Gemma"));
  loader.admit(1 << 20);
  // The row's text is the same during and after this load, so the wait asks the model for its
  // running loads instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->loading().get().empty(); }, 10000));
  EXPECT_EQ(row(qwen)->detail(), QStringLiteral("Downloaded · Smallest, and much less accurate than Gemma"));
}

TEST_F(ModelsPageTest, TheModelPickedInTheMenuShowsUnderTheRowsWithWhatKeepsItFromCorrecting) {
  // The hub fails: the pick can never arrive.
  serveWeights(FakeHub::Serving::errorStatus);
  showWindow(SettingsTab::models);
  // One pointer serves the whole test: the note is hidden, shown and given new text, never
  // replaced.
  SettingsNote* note = models().inUseNote();
  EXPECT_FALSE(note->isVisible()) << "the default is in force";
  model->selectModelOverride(ModelChoice::local(qwen));
  EXPECT_TRUE(note->isVisible());
  // The note is up as soon as the pick is made; the reason can join it only after the hub's error
  // has come back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->modelFailures().get().contains(qwen); }, 20000));
  // The first two sentences stand for any pick in the menu. The reason and its consequence follow
  // only while something keeps the picked model from correcting, as the on-device pick below
  // shows.
  EXPECT_EQ(note->text(), QStringLiteral("In use now: Qwen3.5 2B, picked in the menu. Choosing a default here ends "
                                         "that. Qwen3.5 2B is not downloaded: the model hub could not be reached. "
                                         "Corrections leave text alone until it is mended."));
  EXPECT_EQ(note->role(), ui::ColorRole::red);
  EXPECT_TRUE(models().onDeviceRow()->isDefault()) << "the default itself is unchanged";
  photograph("models-menu-pick-failed");

  model->selectModelOverride(ModelChoice::appleOnDevice());
  EXPECT_EQ(note->text(), QStringLiteral("In use now: On-device, picked in the menu. Choosing a default here ends that."));
  EXPECT_EQ(note->role(), ui::ColorRole::secondary);
  // On-device is the default already, so no setting changes here. Choosing it still ends the
  // override, and the note goes with it.
  models().makeAppleDefault();
  EXPECT_FALSE(note->isVisible());
}

TEST_F(ModelsPageTest, RemoveAsksFirstThenMovesTheModelToTheTrash) {
  serveWeights();
  showWindow(SettingsTab::models);
  download(gemma);
  // Made the default first, so that the removal has a default to give back to the on-device model.
  models().makeLocalDefault(gemma);
  // Waits out the load this started, so the removal meets a model at rest.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->loading().get().empty(); }, 10000));
  const std::filesystem::path folder = cacheFolder(gemma);
  ASSERT_TRUE(std::filesystem::exists(folder));

  // Cancel keeps everything.
  QTest::mouseClick(row(gemma)->removeButton(), Qt::LeftButton);
  // The click has returned with the question still open. A page that ran the box in a nested
  // exec() would never let the test get this far.
  QMessageBox* ask = messageBox();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->text(), QStringLiteral("Remove Gemma 4 E2B?"));
  EXPECT_EQ(ask->informativeText(),
            QStringLiteral("Its 3.3 GB of weights are moved to the Trash. Other apps sharing the Hugging Face cache lose "
                           "them too, and downloading again is the only way back."));
  photograph("models-remove-question");
  buttonOf(ask, QStringLiteral("Cancel"))->click();
  // Gives a removal started by mistake the time to happen before the folder is looked for.
  settle();
  EXPECT_TRUE(std::filesystem::exists(folder));

  QTest::mouseClick(row(gemma)->removeButton(), Qt::LeftButton);
  // Fetched again, since each click asks with a question of its own.
  ask = messageBox();
  ASSERT_NE(ask, nullptr);
  buttonOf(ask, QStringLiteral("Move to Trash"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(gemma)->state() == ModelRow::State::notDownloaded; }, 10000));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(trash() / folder.filename())) << "in the desktop's Trash, not deleted";
  EXPECT_EQ(preferences().backend().get(), CorrectorBackend::appleOnDevice) << "the default goes back on-device";
  EXPECT_TRUE(models().onDeviceRow()->isDefault());
  // The button must not stay disabled from the removal, or it could not be used after another
  // download.
  EXPECT_TRUE(row(gemma)->removeButton()->isEnabled());
}

TEST_F(ModelsPageTest, AFailedRemovalSaysWhyInASecondAlert) {
  showWindow(SettingsTab::models);
  // Nothing on disk to move: the Trash refuses.
  models().confirmRemove(qwen);
  QMessageBox* ask = messageBox();
  ASSERT_NE(ask, nullptr);
  buttonOf(ask, QStringLiteral("Move to Trash"))->click();
  // The first box may still be visible while the second comes up, so the wait ends only on a box
  // other than the one answered. The old pointer is compared, never followed.
  QMessageBox* failed = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    failed = messageBox();
    return failed && failed != ask;
  }, 10000));
  EXPECT_EQ(failed->text(), QStringLiteral("Could not remove Qwen3.5 2B"));
  // The wording of the reason is left open; the alert only has to give one.
  EXPECT_FALSE(failed->informativeText().isEmpty());
  photograph("models-remove-failed");
  failed->button(QMessageBox::Ok)->click();
  settle();
  EXPECT_EQ(row(qwen)->state(), ModelRow::State::notDownloaded);
  EXPECT_TRUE(row(qwen)->downloadButton()->isEnabled());
}

}  // namespace
}  // namespace quellmar::settings
