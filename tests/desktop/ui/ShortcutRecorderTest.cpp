/*
 * Records shortcuts with two recorder widgets and checks their texts, hint, reset button and
 * stored values. A recorder reads and writes its shortcut through a pair of functions, which here
 * use fields of Page. Keys are sent either to the window, where the shared ShortcutListener
 * catches them and passes them to its current owner, or straight to handleKey(). A test that
 * changes a stored shortcut itself calls refresh() so that the recorder takes it up.
 */
#include "desktop/ui/ShortcutRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "Appearance.h"
#include "Screenshot.h"
#include "desktop/ui/ShortcutListener.h"
#include "platform/input/fake/FakeKeyboardMap.h"

namespace quellmar {
namespace {

using platform::FakeKeyboardMap;
using Allow = ShortcutRecorder::AllowUnmodifiedKeys;

// Key 49 is Space in Page's keyboard, and 6400 is 0x1900: 0x1000 for Ctrl, 0x800 for Alt and 0x100
// for Super.
constexpr Shortcut defaultShortcut{49, 6400};
constexpr Shortcut escape{53, 0};

// A key press as Qt delivers it from the X server: the keycode is native.
QKeyEvent press(std::uint32_t virtualKeyCode, Qt::KeyboardModifiers modifiers, int key = Qt::Key_A) {
  // The native keycode decides, not Qt's key: press(9, ...) carries Key_A by default and is still
  // recorded as V.
  return QKeyEvent(QEvent::KeyPress, key, modifiers, FakeKeyboardMap::nativeKeycodeOf(virtualKeyCode), 0, 0);
}

// Two recorders in a window, as the settings' General page has them.
struct Page {
  explicit Page(FakeKeyboardMap::Layout layout = FakeKeyboardMap::qwerty()) : keyboard([&] {
    auto keys = layout;
    keys[49] = " ";
    keys[53] = "\x1b";
    return keys;
  }()) {
    auto* column = new QVBoxLayout(&window);
    shortcut = new ShortcutRecorder({[this] { return correction; }, [this](const Shortcut& s) { correction = s; }},
                                    Allow::no, defaultShortcut, &keyboard);
    cancel = new ShortcutRecorder({[this] { return cancelKey; }, [this](const Shortcut& s) { cancelKey = s; }},
                                  Allow::yes, escape, &keyboard);
    column->addWidget(shortcut);
    column->addWidget(cancel);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The listener is shared by the whole process, so a test that ends while recording must not
  // leave it running for the next page.
  ~Page() { ShortcutListener::shared().stop(); }

  // The first button shows the shortcut and the last one resets it, so this and resetShown()
  // depend on the order in which findChildren() returns them.
  static QString buttonText(ShortcutRecorder* recorder) {
    return recorder->findChildren<QPushButton*>().front()->text();
  }
  static bool resetShown(ShortcutRecorder* recorder) {
    return recorder->findChildren<QPushButton*>().back()->isVisible();
  }
  static bool hintShown(ShortcutRecorder* recorder) { return recorder->findChild<QLabel*>()->isVisible(); }

  // Declared before the window, so the recorders in it are destroyed while the keyboard and both
  // shortcuts still exist.
  FakeKeyboardMap keyboard;
  Shortcut correction = defaultShortcut;
  Shortcut cancelKey = escape;
  QWidget window;
  ShortcutRecorder* shortcut;
  ShortcutRecorder* cancel;
};

TEST(ShortcutRecorder, TheLongestShortcutKeepsRoomFromTheButtonsBorder) {
  Page page;
  QPushButton* button = page.shortcut->findChildren<QPushButton*>().front();
  ASSERT_EQ(button->text(), "Ctrl+Alt+Super+Space");
  EXPECT_GE(button->width() - button->fontMetrics().horizontalAdvance(button->text()), 24);
  page.shortcut->toggleRecording();
  EXPECT_GE(button->width(), 110) << "a short text keeps the button's width";
}

TEST(ShortcutRecorder, RecordsAModifiedKeyAndRefusesABareOne) {
  Page page;
  EXPECT_EQ(Page::buttonText(page.shortcut), "Ctrl+Alt+Super+Space");
  page.shortcut->toggleRecording();
  EXPECT_EQ(Page::buttonText(page.shortcut), "Press keys…");
  EXPECT_TRUE(Page::hintShown(page.shortcut));

  // Sent to the application: the listener swallows and routes it.
  auto bare = press(0, Qt::NoModifier);
  QCoreApplication::sendEvent(&page.window, &bare);
  EXPECT_TRUE(page.shortcut->isRecording()) << "a bare key is refused";
  auto shiftAlone = press(56, Qt::ShiftModifier, Qt::Key_Shift);
  QCoreApplication::sendEvent(&page.window, &shiftAlone);
  EXPECT_TRUE(page.shortcut->isRecording()) << "modifiers alone record nothing";

  // The keypad flag must leave no trace: the result is 0x1000 | 0x200 | 0x100 for Ctrl, Shift and
  // Super, and nothing else.
  auto chord = press(9, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier);
  QCoreApplication::sendEvent(&page.window, &chord);
  EXPECT_FALSE(page.shortcut->isRecording());
  EXPECT_EQ(page.correction, (Shortcut{9, 0x1000 | 0x200 | 0x100}));
  EXPECT_EQ(Page::buttonText(page.shortcut), "Ctrl+Shift+Super+V");
  EXPECT_TRUE(Page::resetShown(page.shortcut));
  EXPECT_FALSE(ShortcutListener::shared().isMonitoring());
}

TEST(ShortcutRecorder, EscapeCancelsOrIsRecordedAsTheHostAllows) {
  Page page;
  page.shortcut->startRecording();
  EXPECT_TRUE(Page::hintShown(page.shortcut));
  EXPECT_EQ(page.shortcut->findChild<QLabel*>()->text(), "Esc to cancel");
  page.shortcut->handleKey(press(53, Qt::NoModifier, Qt::Key_Escape));
  EXPECT_FALSE(page.shortcut->isRecording());
  EXPECT_EQ(page.correction, defaultShortcut);

  // Starts from a value other than escape, otherwise the check after the key press would pass with
  // nothing recorded.
  page.cancelKey = {0, 0x100};
  page.cancel->refresh();
  page.cancel->startRecording();
  EXPECT_EQ(page.cancel->findChild<QLabel*>()->text(), "click again to cancel");
  // This recorder allows bare keys, so Esc is a shortcut here and cannot cancel; the hint offers a
  // second click for that.
  page.cancel->handleKey(press(53, Qt::NoModifier, Qt::Key_Escape));
  EXPECT_EQ(page.cancelKey, escape);
  EXPECT_FALSE(Page::resetShown(page.cancel));
}

TEST(ShortcutRecorder, ASecondRecorderTakesTheListenerOver) {
  Page page;
  page.shortcut->startRecording();
  page.cancel->startRecording();
  EXPECT_FALSE(page.shortcut->isRecording());
  EXPECT_EQ(Page::buttonText(page.shortcut), "Ctrl+Alt+Super+Space");
  EXPECT_EQ(ShortcutListener::shared().owner(), page.cancel->token());

  // The first one leaving the screen releases nothing of the other's.
  page.shortcut->hide();
  EXPECT_EQ(ShortcutListener::shared().owner(), page.cancel->token());
  auto key = press(0, Qt::NoModifier);
  QCoreApplication::sendEvent(&page.window, &key);
  // The bare A lands in the recorder that owns the listener, which allows it, and the first one's
  // value stays as it was.
  EXPECT_EQ(page.cancelKey, (Shortcut{0, 0}));
  EXPECT_EQ(page.correction, defaultShortcut);

  // Leaving the screen while recording ends its own recording.
  page.cancel->startRecording();
  page.cancel->hide();
  EXPECT_FALSE(page.cancel->isRecording());
  EXPECT_FALSE(ShortcutListener::shared().owner());
}

TEST(ShortcutRecorder, ResetOnlyWhenDifferentAndIdle) {
  Page page;
  EXPECT_FALSE(Page::resetShown(page.shortcut));
  page.correction = {0, 0x100};
  page.shortcut->refresh();
  EXPECT_TRUE(Page::resetShown(page.shortcut));
  page.shortcut->startRecording();
  EXPECT_FALSE(Page::resetShown(page.shortcut));
  // Ends the recording without a key. The value still differs from the default, so the reset
  // button is there again to be clicked.
  page.shortcut->toggleRecording();
  QTest::mouseClick(page.shortcut->findChildren<QPushButton*>().back(), Qt::LeftButton);
  EXPECT_EQ(page.correction, defaultShortcut);
  EXPECT_FALSE(Page::resetShown(page.shortcut));
}

TEST(ShortcutRecorder, FollowsTheLayout) {
  Page page;
  page.correction = {0, 0x100};
  page.shortcut->refresh();
  EXPECT_EQ(Page::buttonText(page.shortcut), "Super+A");
  auto azerty = FakeKeyboardMap::azerty();
  page.keyboard.setLayout(azerty);
  // The shortcut stores key 0 and not a letter, so the same value turns from A to Q. No refresh()
  // is called: the recorder has to notice the new layout by itself.
  EXPECT_EQ(Page::buttonText(page.shortcut), "Super+Q");
}

TEST(ShortcutRecorder, Screenshots) {
  for (const auto appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    Page page;
    testing::saveScreenshot(&page.window, "recorder-idle");
    page.shortcut->startRecording();
    testing::saveScreenshot(&page.window, "recorder-recording");
    page.shortcut->toggleRecording();
    page.correction = {0, 0x100 | 0x800};
    page.shortcut->refresh();
    testing::saveScreenshot(&page.window, "recorder-reset");
  }
  // Puts the light appearance back for tests that run afterwards.
  testing::useAppearance(testing::Appearance::light);
}

}  // namespace
}  // namespace quellmar
