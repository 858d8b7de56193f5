/*
 * Follows the setup window as a whole: opening, walking, blocking, finishing, closing and
 * reopening it, and its behaviour on a small screen and under a real pointer. The tests act
 * through buttons, keys and settings, and read the result from the footer, the current page, the
 * stored completion flag and the permissions poll. The poll sleeps on the test clock, so the
 * number of sleepers tells whether it runs. Size and position depend on the session's window
 * manager, which answers late, and so these tests wait for it.
 */
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include "OnboardingFixture.h"
#include "onboarding/AppIconMark.h"
#include "onboarding/LanguagesPage.h"
#include "onboarding/OnboardingDots.h"
#include "onboarding/PageColumn.h"
#include "onboarding/SampleField.h"
#include "onboarding/TriggersPage.h"
#include "onboarding/TryItPage.h"

namespace quellmar::onboarding {
namespace {

using namespace std::chrono_literals;
using Availability = platform::SystemLanguageModel::Availability;

// Nothing for a hidden label, whatever text it still holds. A test can then check in one step that
// a message is both shown and right.
std::optional<QString> shownMessage(const OnboardingFooter& footer) {
  if (!footer.message()->isVisible()) return std::nullopt;
  return footer.message()->text();
}

// Relies on the scroll area's widget being the PageColumn, which holds the title, the icon and the
// page's content.
PageColumn& column(const OnboardingView& view) { return *static_cast<PageColumn*>(view.scrollArea()->widget()); }

TEST_F(OnboardingTest, ASecondShowMakesNothingNewAndStartsNoSecondPoll) {
  // The controller makes its window on the first show, so before that there is none to ask.
  EXPECT_EQ(controller.window(), nullptr);
  showWindow();
  OnboardingView* window = controller.window();
  EXPECT_TRUE(permissions.isPolling().get());
  const auto sleepers = clock.sleeperCount();
  EXPECT_EQ(sleepers, 1u) << "the permissions poll, and nothing else on the welcome page";

  const QRect area = window->screen()->availableGeometry();
  // Within 60 of the middle, across and down added up. The move below adds 200 and 120, 320 in
  // all, which leaves this range from wherever in it the window began.
  const auto centred = [&] { return (window->geometry().center() - area.center()).manhattanLength() <= 60; };
  window->move(window->pos() + QPoint(200, 120));
  // The window manager carries out the move in its own time. Reading the position at once could
  // give the old one, and the comparison below would then prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !centred(); }, 5000));
  settle(300);
  const QPoint moved = window->pos();
  controller.show();
  settle(300);
  EXPECT_EQ(controller.window(), window);
  EXPECT_EQ(clock.sleeperCount(), sleepers);
  EXPECT_EQ(window->pos(), moved) << "a window the user moved is not moved back";
  EXPECT_EQ(window->windowTitle(), "Set Up Quellmar");
  EXPECT_EQ(window->size(), OnboardingView::preferredSize);
}

TEST_F(OnboardingTest, EachPageHasItsTitleButtonAndStepAndTheWelcomePageItsIcon) {
  showWindow();
  const struct {
    OnboardingPage page;
    const char* title;
    const char* button;
    const char* step;
  } pages[] = {
      {OnboardingPage::welcome, "Welcome to Quellmar", "Get Started", "Step 1 of 6"},
      {OnboardingPage::triggers, "How Quellmar works", "Continue", "Step 2 of 6"},
      {OnboardingPage::permissions, "What Quellmar needs", "Continue", "Step 3 of 6"},
      {OnboardingPage::languages, "Which languages do you write in?", "Continue", "Step 4 of 6"},
      {OnboardingPage::tryIt, "Try it out", "Continue", "Step 5 of 6"},
      {OnboardingPage::history, "If it gets something wrong", "Finish", "Step 6 of 6"},
  };
  // The table is in page order, so each walk is a single press of the main button.
  for (const auto& expected : pages) {
    walkTo(expected.page);
    const PageColumn& shown = column(view());
    EXPECT_EQ(shown.title()->text(), expected.title);
    EXPECT_EQ(mainButton().text(), expected.button);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(footer().dots())->text(QAccessible::Name), expected.step);
    // Only the first page has nowhere to go back to.
    EXPECT_EQ(footer().back()->isVisible(), expected.page != OnboardingPage::welcome);
    const bool welcome = expected.page == OnboardingPage::welcome;
    EXPECT_EQ(shown.showsIcon(), welcome);
    // The icon's top at 76 (its glow reaches above it), else the title at 30.
    EXPECT_EQ(welcome ? shown.iconArea().top() + static_cast<int>(AppIconMark::glow) : shown.title()->y(),
              welcome ? 76 : 30);
    // The welcome page consists of the column's own title and icon. Code that asks for its content
    // gets null.
    EXPECT_EQ(welcome, view().pageContent() == nullptr);
    // Longer than the slide's 200 ms, so the pictures show the dots at rest.
    settle(250);  // the dots have slid over
    photograph(std::string("page-") + std::to_string(rawValue(expected.page) + 1));
  }
}

TEST_F(OnboardingTest, TheDotsAreSeventyThreeWideAndSlideOverInAFifthOfASecond) {
  showWindow();
  OnboardingDots& dots = *footer().dots();
  // One long mark of 18 and five short ones of 5 make 43, which leaves 30 of the 73 for the space
  // between the six.
  EXPECT_EQ(dots.width(), 73);
  EXPECT_EQ(dots.markWidth(OnboardingPage::welcome), 18);
  EXPECT_EQ(dots.markWidth(OnboardingPage::triggers), 5);
  EXPECT_EQ(dots.accessibleName(), "Step 1 of 6");
  mainButton().click();
  // Checked straight after the click, with no settle between, as running the event loop would let
  // the slide move on.
  ASSERT_TRUE(dots.isAnimating());
  EXPECT_EQ(dots.animation()->duration(), 200);
  // Sets the slide to a known point rather than waiting for it. Half of the way from 5 to 18 is 5
  // + 6.5 = 11.5, and the shrinking mark meets it there. The two add up to 23 throughout, as at
  // rest, so the row keeps its width.
  dots.animation()->setCurrentTime(100);  // halfway, where ease-in-out is at half too
  EXPECT_DOUBLE_EQ(dots.markWidth(OnboardingPage::triggers), 11.5);
  EXPECT_DOUBLE_EQ(dots.markWidth(OnboardingPage::welcome), 11.5) << "one grows as the other shrinks";
  EXPECT_EQ(dots.markWidth(OnboardingPage::permissions), 5);
  // The name changes at the start of the slide, so a screen reader does not wait for the picture.
  EXPECT_EQ(dots.accessibleName(), "Step 2 of 6");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dots.isAnimating(); }, 2000));
  EXPECT_EQ(dots.markWidth(OnboardingPage::triggers), 18);
  EXPECT_EQ(dots.markWidth(OnboardingPage::welcome), 5);
}

// How each rule blocks its page, and what lifts it.
TEST_F(OnboardingTest, ABlockedPageShowsItsMessageUntilItsRuleLiftsAtOnce) {
  const struct {
    OnboardingPage page;
    const char* message;
    const char* state;
    // How to bring the rule into force and how to end it again, both through the settings or
    // permissions and not through the page.
    std::function<void()> block;
    std::function<void()> lift;
  } rules[] = {
      {OnboardingPage::triggers, "Keep at least one way to start a correction.", "triggers-blocked",
       [this] {
         // Either trigger alone satisfies the rule, so both go off to block, and turning one on
         // lifts it.
         preferences.setDoubleTapEnabled(false);
         preferences.setHotKeyEnabled(false);
       },
       [this] { preferences.setHotKeyEnabled(true); }},
      {OnboardingPage::permissions, "Quellmar stays inactive until both are ready.", "permissions-blocked",
       [this] { trust(false); }, [this] { trust(true); }},
  };
  showWindow();
  // A rule has to be lifted before the next round, since walkTo cannot pass a blocked triggers
  // page.
  for (const auto& rule : rules) {
    walkTo(rule.page);
    EXPECT_FALSE(shownMessage(footer())) << rule.state;
    rule.block();
    settle();
    EXPECT_EQ(shownMessage(footer()), rule.message);
    EXPECT_FALSE(mainButton().isEnabled());
    EXPECT_TRUE(mainButton().isSubdued());
    // Permissions can be put off; a missing trigger cannot, so that page offers no way round.
    EXPECT_EQ(footer().setUpLater()->isVisible(), rule.page == OnboardingPage::permissions);
    photograph(rule.state);
    // A click on the disabled button must do nothing, which the unchanged page shows.
    mainButton().click();
    EXPECT_EQ(view().page(), rule.page) << "a blocked page keeps the user";
    rule.lift();
    settle();
    EXPECT_FALSE(shownMessage(footer())) << rule.state;
    EXPECT_TRUE(mainButton().isEnabled());
    EXPECT_FALSE(footer().setUpLater()->isVisible());
  }
}

TEST_F(OnboardingTest, AMissingModelAloneBlocksThePermissionsPageToo) {
  showWindow();
  walkTo(OnboardingPage::permissions);
  // The trust stays granted here, so the message can only come from the model.
  setAvailability(Availability::unavailable(Availability::UnavailableReason::other));
  EXPECT_EQ(shownMessage(footer()), "Quellmar stays inactive until both are ready.");
  setAvailability(Availability::available());
  EXPECT_FALSE(shownMessage(footer()));
}

TEST_F(OnboardingTest, SetUpLaterGoesOnToTheLanguagesWithoutThePermissions) {
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  ASSERT_TRUE(footer().setUpLater()->isVisible());
  footer().setUpLater()->click();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::languages);
  EXPECT_FALSE(footer().setUpLater()->isVisible());
  // Going back is allowed although the permissions are still missing; only the way forward is held
  // up.
  footer().back()->click();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::permissions);
}

TEST_F(OnboardingTest, FinishStoresTheFlagStopsThePollAndHidesAndReopensOnTheLastPage) {
  showWindow();
  walkTo(OnboardingPage::history);
  // Reaching the last page is not finishing. The flag is written by the button alone.
  EXPECT_FALSE(defaults.object(OnboardingView::completedKey));
  mainButton().click();
  settle();
  EXPECT_EQ(defaults.object(OnboardingView::completedKey), platform::DefaultsValue::boolean(true));
  EXPECT_FALSE(permissions.isPolling().get());
  EXPECT_FALSE(view().isVisible());
  // The poll's sleep is gone, not merely left to run out on the clock, so a hidden window keeps
  // nothing waiting.
  EXPECT_EQ(clock.sleeperCount(), 0u);

  controller.show();
  settle();
  EXPECT_TRUE(view().isVisible());
  // Hiding keeps the window and its page, so a later show goes on from there and starts the poll
  // again.
  EXPECT_EQ(view().page(), OnboardingPage::history);
  EXPECT_EQ(mainButton().text(), "Finish");
  EXPECT_TRUE(permissions.isPolling().get());
}

TEST_F(OnboardingTest, ClosingStoresNothingAndReopeningOnThePermissionsPagePollsAgain) {
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  view().close();
  settle();
  // Closing ends the poll just as finishing does, but leaves no flag, so the setup still counts as
  // unfinished.
  EXPECT_FALSE(defaults.object(OnboardingView::completedKey));
  EXPECT_FALSE(permissions.isPolling().get());

  controller.show();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::permissions);
  EXPECT_TRUE(permissions.isPolling().get());
}

TEST_F(OnboardingTest, EscapeClosesTheWindowUnlessAControlTakesIt) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  // An open list takes the Escape that closes it.
  QComboBox* picker = content<TriggersPage>().modifierPicker();
  picker->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->view()->isVisible(); }, 3000));
  // Sent to the list's own view, which is where a user's key would go while it is open.
  QTest::keyClick(picker->view(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(view().isVisible()) << "only the list closed";
  EXPECT_FALSE(picker->view()->isVisible());

  // Closing the list may leave no widget with the focus, and the key then goes to the window
  // itself.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(view().isVisible());
  EXPECT_FALSE(defaults.object(OnboardingView::completedKey)) << "as closing it: nothing stored";
  EXPECT_FALSE(permissions.isPolling().get());
}

// A trigger refused for want of a permission shows the setup: on the page
// that mends it, not where the user left the setup.
TEST_F(OnboardingTest, ShownWhileAPermissionIsMissingTheSetupTurnsToThePermissionsPage) {
  trust(false);
  showWindow();
  // The walk gets past the permissions page by "Set up later", so the setup is left on a later
  // page with the trust still missing.
  walkTo(OnboardingPage::history);
  view().close();
  settle();
  controller.show();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::permissions) << "left on the last page";
  photograph("after-a-trigger-without-accessibility");

  walkTo(OnboardingPage::triggers);
  // show() on a visible window decides again which page to turn to. Here the page comes before the
  // permissions and the flag is not set, so it stays.
  controller.show();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::triggers) << "a first walk not yet at the permissions goes on";
  // The same page and the same missing trust as just before; the flag alone now makes the window
  // turn to the permissions.
  defaults.set(OnboardingView::completedKey, platform::DefaultsValue::boolean(true));
  controller.show();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::permissions) << "a finished setup";

  // With the trust back the flag is still set, but no page is forced and the last one stays.
  trust(true);
  walkTo(OnboardingPage::history);
  controller.show();
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::history) << "nothing is missing";
}

TEST_F(OnboardingTest, ReturnPressesTheFocusedButtonElseTheMainButtonOnlyWhileEnabledAndNeverFromASampleEditor) {
  showWindow();
  view().setFocus();  // no button has the focus
  QTest::keyClick(&view(), Qt::Key_Return);
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::triggers);

  preferences.setDoubleTapEnabled(false);
  preferences.setHotKeyEnabled(false);
  settle();
  // The keypad's Enter is another key than Return in Qt and has to work as well.
  QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
  settle();
  // The key must respect the same block as a click on the main button.
  EXPECT_EQ(view().page(), OnboardingPage::triggers) << "blocked";
  preferences.setDoubleTapEnabled(true);
  settle();
  QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::permissions);

  walkTo(OnboardingPage::tryIt);
  QPlainTextEdit* editor = content<TryItPage>().wholeField()->editor();
  editor->setFocus();
  settle();
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::tryIt);
  // The page staying put is not enough, as a lost key would do the same; the line break shows
  // where it went.
  EXPECT_TRUE(editor->toPlainText().contains(QLatin1Char('\n'))) << "the editor took the Return";
  QPushButton* fix = content<TryItPage>().wholeField()->fixButton();
  fix->setFocus();
  // The fixture counts triggers in place of starting a correction, so one more means the button
  // was really pressed.
  const int before = triggers;
  QTest::keyClick(fix, Qt::Key_Return);
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::tryIt) << "the focused button took the Return";
  EXPECT_EQ(triggers, before + 1);

  // From the samples page Back leads to the languages and Continue to the history, so the page
  // reached tells which button took the key.
  footer().back()->setFocus();
  QTest::keyClick(footer().back(), Qt::Key_Return);
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::languages) << "Back, not Continue";
  walkTo(OnboardingPage::triggers);
  content<TriggersPage>().modifierPicker()->setFocus();
  QTest::keyClick(content<TriggersPage>().modifierPicker(), Qt::Key_Return);
  settle();
  EXPECT_EQ(view().page(), OnboardingPage::permissions) << "a picker is no button: the main button";
}

// 1366 by 768 at 150 %: 512 points high, less than the window's 560. The
// footer leaves the pages the room it can spare: none is cut behind a
// scroll bar while the space under the main button stays empty.
TEST_F(OnboardingTest, SmallScreenCapsTheWindowAndItsPagesFitOrScrollWhileTheFooterStaysInReach) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Runs only in a session with a low screen; on a taller one the window has its full height and
  // there is nothing to check.
  if (area.height() > 700) GTEST_SKIP() << "needs the small screen";
  showWindow();
  // The frame counts the title bar too, so the whole window has to fit and not only its content.
  EXPECT_LE(view().frameGeometry().height(), area.height());
  EXPECT_LT(view().height(), OnboardingView::preferredSize.height());
  QScrollBar* bar = view().scrollArea()->verticalScrollBar();
  for (const OnboardingPage page : allOnboardingPages) {
    walkTo(page);
    settle(100);
    EXPECT_TRUE(footer().isCompact());
    // A scroll bar whose maximum is 0 has nothing to scroll, so the page fits whole.
    EXPECT_EQ(bar->maximum(), 0) << "page " << rawValue(page) << " is cut";
    const QRect footerArea = footer().geometry();
    // QRect's bottom is the last row inside it, hence height minus 1: in a window 480 high it may
    // be 479 at most.
    EXPECT_LE(footerArea.bottom(), view().height() - 1) << "the footer is whole";
    EXPECT_EQ(footerArea.height(), footer().sizeHint().height());
    photograph("small-screen-page-" + std::to_string(rawValue(page) + 1));
  }

  // Seven languages, each without its dictionary, make a page taller than the window.
  spell.setLanguages({});
  walkTo(OnboardingPage::languages);
  // A click toggles, so only boxes not yet ticked are clicked. A missing dictionary shows its
  // warning only under a ticked language, and the warnings make the page tall.
  for (const CorrectionLanguage language : allCases<CorrectionLanguage>())
    if (!content<LanguagesPage>().box(language)->isChecked()) content<LanguagesPage>().box(language)->click();
  settle(100);
  // If the page fitted after all, the check of the scrolling below would pass without testing
  // anything.
  ASSERT_GT(bar->maximum(), 0) << "the page scrolls";
  // Tab to the last box scrolls it into view.
  const QList<QCheckBox*> boxes = view().pageContent()->findChildren<QCheckBox*>();
  QCheckBox* last = boxes.back();
  // The focus starts one box before the end, so that a real Tab press carries it to the last one.
  boxes[boxes.size() - 2]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(boxes[boxes.size() - 2], Qt::Key_Tab);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), last);
  // The box's top left corner in the coordinates of the visible part. It is wholly in view when
  // its top is at 0 or below and its bottom is within the viewport's height.
  const QPoint shown = last->mapTo(view().scrollArea()->viewport(), QPoint(0, 0));
  EXPECT_GE(shown.y(), 0);
  EXPECT_LE(shown.y() + last->height(), view().scrollArea()->viewport()->height());
  photograph("small-screen-languages");
}

// Real pointer input, so that the window manager sees the press and the move.
void xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  // Blocks this process until the tool ends, so the window gets to handle the input only in the
  // settle that follows each call. A failed ASSERT leaves this helper, not the test.
  ASSERT_TRUE(tool.waitForFinished(5000)) << "xdotool did not end";
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST_F(OnboardingTest, DraggingTheBackgroundMovesTheWindow) {
  showWindow();
  // Qt measures in points and xdotool in screen pixels. At a scale of 1.5 a point at 200 is pixel
  // 300.
  const qreal scale = view().devicePixelRatioF();
  const QPoint before = view().geometry().topLeft();
  // The middle of the window, 12 below the top of its content, where the background lies free of
  // controls.
  const QPoint grip = view().mapToGlobal(QPoint(view().width() / 2, 12)) * scale;
  const QString x = QString::number(grip.x()), y = QString::number(grip.y());
  xdotool({"mousemove", x, y, "mousedown", "1"});
  settle(100);
  // Four steps of 30 and 15 add up to 120 and 60. The pauses let the window manager take the drag
  // over and follow it.
  for (int step = 1; step <= 4; ++step) {
    xdotool({"mousemove", QString::number(grip.x() + 30 * step), QString::number(grip.y() + 15 * step)});
    settle(30);
  }
  xdotool({"mouseup", "1"});
  settle(200);
  EXPECT_EQ(view().page(), OnboardingPage::welcome) << "a press on the background is no click";
  const QPoint moved = view().geometry().topLeft() - before;
  // The window's way is in points and is turned back into pixels for comparison. The 8 leave room
  // for rounding and for movement lost at the start of the drag.
  EXPECT_NEAR(moved.x() * scale, 120, 8);
  EXPECT_NEAR(moved.y() * scale, 60, 8);
}

// A move begun at the press went on after the release, the window glued to
// the pointer until the next click.
TEST_F(OnboardingTest, AClickOnTheBackgroundLeavesTheWindowWhereItIs) {
  showWindow();
  const qreal scale = view().devicePixelRatioF();
  const QPoint before = view().geometry().topLeft();
  const QPoint grip = view().mapToGlobal(QPoint(view().width() / 2, 12)) * scale;
  // Press and release come together, with no movement between them that could begin a drag.
  xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y()), "click", "1"});
  settle(100);
  // The pointer travels 160 and 80 with no button held. A window still following it would be far
  // from its old place by the end.
  for (int step = 1; step <= 4; ++step) {
    xdotool({"mousemove", QString::number(grip.x() + 40 * step), QString::number(grip.y() + 20 * step)});
    settle(30);
  }
  settle(200);
  // Exact, unlike the drag above, as no movement at all is allowed here.
  EXPECT_EQ(view().geometry().topLeft(), before) << "the window follows the pointer after a click";
  photograph("after-a-click-on-the-background");
  // Ends a move that would still be under way.
  xdotool({"click", "1"});
  settle(100);
}

}  // namespace
}  // namespace quellmar::onboarding
