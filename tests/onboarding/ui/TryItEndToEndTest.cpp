// The try-out on the real core: the application model over the session's
// accessibility bus (our own editors read in-process), the X11 workspace,
// the real dictionaries and the embedded on-device model.
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextCursor>

#include "OnboardingFixture.h"
#include "Screenshot.h"
#include "app/AppModel.h"
#include "app/root/CorrectorRuntime.h"
#include "app/ui/StatusItemController.h"
#include "app/StatusItemModel.h"
#include "desktop/ui/OverlayPanel.h"
#include "onboarding/EntryBox.h"
#include "onboarding/HistoryPage.h"
#include "onboarding/SampleField.h"
#include "onboarding/TryItPage.h"
#include "pipeline/SharedOnDeviceModel.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/input/fake/FakeGlobalHotKeys.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace quellmar::onboarding {
namespace {

using namespace std::chrono_literals;

// Holds the flaws the corrector is to mend, and must equal the text the page itself puts in the
// field: the test compares against it after "Again" and in the history, so a new sample on the
// page needs the same change here.
const QString wholeSample = QStringLiteral("i  think its ready , lets see if this works");
// Only "teh numbers" gets selected; the lower-case starts are left as flaws outside the selection,
// which show whether a correction strayed.
const QString selectionSample = QStringLiteral("thanks for the update. i will check teh numbers and come back to you");

// Sets the accessibility switch for the whole session, not just for this process, so whoever turns
// it off has to turn it on again. With --print-reply, dbus-send waits for the answer, and its exit
// code tells whether the bus took the value.
bool setBusSwitch(bool on) {
  return QProcess::execute("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                         "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                                         "string:IsEnabled", on ? "variant:boolean:true" : "variant:boolean:false"}) == 0;
}

// Throws rather than asserts because it initialises fixture members, where a gtest ASSERT cannot
// return. The exception stops the fixture before any test body runs, with `what` and the error as
// its text.
template <class T>
T made(std::expected<T, std::string> result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.error());
  return std::move(*result);
}

class TryItEndToEndTest : public ::testing::Test {
 protected:
  // Runs after the members below are initialised, so the model gets a live workspace and
  // accessibility bus. The controller comes second because its sources are taken from the model.
  TryItEndToEndTest() {
    model = AppModel::create({main,
                              clock,
                              defaults,
                              loginItems,
                              *accessibility,
                              *workspace,
                              pasteboard,
                              hotKeys,
                              rawInput,
                              keys,
                              nullptr,
                              overlayDesktop,
                              sharedOnDeviceModel(),
                              platform::WorkPool::shared(),
                              CorrectorRuntime::shared().localModelRuntime(),
                              consent,
                              {std::nullopt, std::nullopt, {}},
                              [](const std::filesystem::path&) -> std::expected<void, std::string> { return {}; },
                              getpid(),
                              nullptr,
                              {}});
    // The window's trigger holds the model weakly: the controller does not prolong the model's
    // life, and a trigger after the model is gone does nothing.
    std::weak_ptr<AppModel> weak = model;
    controller = std::make_unique<OnboardingWindowController>(OnboardingSources{
        model->preferences(), model->permissions(), model->history(), model->isPaused(),
        [weak] {
          if (const auto app = weak.lock()) app->trigger();
        },
        defaults, main, nullptr, {}});
  }
  ~TryItEndToEndTest() override {
    // Comes first and without condition, since a test that switched the bus off may have left
    // early at a failed ASSERT, and the next test needs the bus.
    setBusSwitch(true);
    // The window goes before the model whose preferences, permissions and history it was given.
    controller.reset();
    model.reset();
    // Turns the event loop once more so work still queued can finish while the loop, the executor
    // and the fakes exist.
    QTest::qWait(50);
  }

  void showTryIt() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->permissions().isReady(); }, 5000)) << "trusted, model ready";
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window(), 5000));
    // Jumps straight to the try-out by naming the page instead of walking through the pages before
    // it.
    controller->window()->goBack(OnboardingPage::tryIt);
    QTest::qWait(50);
  }
  // Call it only while the try-out is the window's content; for another page the cast gives null.
  // It looks the page up at each call.
  TryItPage& page() const { return *dynamic_cast<TryItPage*>(controller->window()->pageContent()); }
  // Also true at once when no run has started, so the tests first wait for the field to change and
  // then call this for the run's end.
  bool waitForRun() {
    return QTest::qWaitFor([&] { return !model->engine().isRunning().get(); }, 30000);
  }

  // Declaration order matters from here on: the executor needs the loop, and the accessibility bus
  // needs the workspace. Destruction runs the other way round.
  platform::QtEventLoop loop;
  asio::any_io_executor main = platform::EventLoopExecutor(loop);
  platform::SystemClock clock;
  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  std::unique_ptr<platform::Workspace> workspace = made(platform::makeX11Workspace(), "no X11 workspace");
  std::unique_ptr<platform::Accessibility> accessibility =
      made(platform::AtspiAccessibility::create(*workspace), "no accessibility bus");
  platform::FakePasteboard pasteboard;
  platform::FakeGlobalHotKeys hotKeys;
  platform::FakeRawInputMonitor rawInput;
  platform::FakeSyntheticKeys keys;
  QtOverlayDesktop overlayDesktop;
  RecordingConsent consent;
  std::shared_ptr<AppModel> model;
  std::unique_ptr<OnboardingWindowController> controller;
};

TEST_F(TryItEndToEndTest, FixCorrectsTheWholeFieldAndATriggerOnlyTheSelectedWords) {
  showTryIt();
  SampleField& whole = *page().wholeField();
  // The click goes through the controller's trigger closure to the model, as on the real page; the
  // result comes back later, while the wait below turns the event loop.
  whole.fixButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return whole.hasChanged(); }, 30000))
      << "the correction never wrote; the engine said: "
      << QString::fromStdU16String(model->engine().lastMessage().get().value_or(u"")).toStdString();
  // A written field does not prove that the run is over, so its end is awaited before the next
  // trigger.
  ASSERT_TRUE(waitForRun());
  const QString corrected = whole.editor()->toPlainText();
  EXPECT_EQ(corrected, "I think it's ready, let's see if this works")
      << "the capital I, the doubled blank, the blank before the comma and both apostrophes mended";
  EXPECT_EQ(whole.statusText(), "Quellmar corrected the whole field.");
  EXPECT_TRUE(whole.againButton()->isVisible());
  QTest::qWait(600);  // the overlay's settled pulse has gone
  quellmar::testing::saveScreenshot(controller->window(), "try-corrected");

  // The hot key, with "teh numbers" selected in the second field.
  SampleField& selection = *page().selectionField();
  QPlainTextEdit* editor = selection.editor();
  editor->setFocus();
  QTextCursor cursor = editor->textCursor();
  // Finds the words at 36; they are 11 characters long, so the selection runs from 36 to 47.
  const int start = static_cast<int>(selectionSample.indexOf("teh numbers"));
  cursor.setPosition(start);
  // KeepAnchor leaves the anchor at 36 and moves only the position, which is what makes a
  // selection.
  cursor.setPosition(start + 11, QTextCursor::KeepAnchor);
  // textCursor() gave a copy, so the editor selects nothing until the cursor is set back.
  editor->setTextCursor(cursor);
  QTest::qWait(50);
  ASSERT_TRUE(hotKeys.press({49, 6400})) << "the default shortcut is armed";
  ASSERT_TRUE(QTest::qWaitFor([&] { return selection.hasChanged(); }, 30000));
  ASSERT_TRUE(waitForRun());
  // The lower-case "thanks" and "i" must survive: a run over the whole field would be expected to
  // touch them, as it did the "i" in the first sample.
  EXPECT_EQ(editor->toPlainText(),
            "thanks for the update. i will check the numbers and come back to you") << "only the selection changed";
  EXPECT_EQ(selection.statusText(), "Quellmar corrected only the words you selected.");

  // "Again" puts the sample back and focuses the editor.
  whole.againButton()->click();
  QTest::qWait(50);
  EXPECT_EQ(whole.editor()->toPlainText(), wholeSample);
  EXPECT_TRUE(whole.editor()->hasFocus());

  // Both corrections are on the history page, the newest first.
  controller->window()->advance();
  QTest::qWait(50);
  auto* history = dynamic_cast<HistoryPage*>(controller->window()->pageContent());
  ASSERT_NE(history, nullptr);
  // Two runs give two entries; putting the sample back must not add a third. An entry's
  // description holds the text before the correction, its name the text after it.
  const auto boxes = history->recentSection()->findChildren<EntryBox*>();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0]->accessibleDescription(), selectionSample);
  EXPECT_EQ(boxes[1]->accessibleDescription(), wholeSample);
  EXPECT_EQ(boxes[1]->accessibleName(), corrected);
  quellmar::testing::saveScreenshot(controller->window(), "history-after-try");
}

TEST_F(TryItEndToEndTest, ARefusedTryLeavesTheFieldAndSaysWhyUnderTheStatusItem) {
  StatusItemController statusItem(statusItemModel(model, {main, [] {}, [](const std::string&) {}}), main, clock);
  showTryIt();
  // The tray icon reports the corner (0, 0) until it has been placed, and the picture at the end
  // is cut out around its real position.
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusItem.tray().geometry().topLeft() != QPoint(0, 0); }, 5000));
  ASSERT_TRUE(setBusSwitch(false));
  // Waits until the model has noticed the switch; a click before that could start an ordinary
  // correction.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->permissions().isAccessibilityTrusted().get(); }, 5000));
  SampleField& whole = *page().wholeField();
  // Read before the click, so the later comparison shows that the refusal left the field's own
  // label alone.
  const QString instruction = whole.statusText();
  whole.fixButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->engine().lastMessage().get().has_value(); }, 5000));
  EXPECT_EQ(model->engine().lastMessage().get(), u"Quellmar cannot read text until you allow Accessibility.");
  EXPECT_EQ(whole.editor()->toPlainText(), wholeSample);
  EXPECT_EQ(whole.statusText(), instruction);
  EXPECT_FALSE(whole.hasChanged());
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusItem.messages().isVisible(); }, 5000));
  // Visible does not yet mean painted, so the message gets a moment before the picture.
  QTest::qWait(100);
  // The tray's corner with the message under the icon.
  const QRect around = statusItem.tray().geometry().united(statusItem.messages().window()->frameGeometry());
  // Adds 40 pixels on the left, 8 on the right and 12 below, then clips to the screen, as the icon
  // may sit at its edge.
  quellmar::testing::saveScreenArea(around.adjusted(-40, 0, 8, 12) & QGuiApplication::primaryScreen()->geometry(),
                                    "try-refused-message");
  quellmar::testing::saveScreenshot(controller->window(), "try-refused");
}

// Checks the pause on the real model: setPaused reaches the buttons through the isPaused source
// given to the controller. The short waits let that news arrive before the buttons are read.
TEST_F(TryItEndToEndTest, FixIsDisabledWhilePaused) {
  showTryIt();
  model->setPaused(true);
  QTest::qWait(20);
  EXPECT_FALSE(page().wholeField()->fixButton()->isEnabled());
  EXPECT_FALSE(page().selectionField()->fixButton()->isEnabled());
  model->setPaused(false);
  QTest::qWait(20);
  EXPECT_TRUE(page().wholeField()->fixButton()->isEnabled());
}

}  // namespace
}  // namespace quellmar::onboarding
