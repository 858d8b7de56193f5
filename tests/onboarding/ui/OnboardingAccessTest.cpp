/*
 * Checks the setup window as assistive tools and keyboard users meet it. Some tests read Qt's
 * accessibility interfaces inside this process, others send Tab, Shift+Tab and Return and look at
 * where the focus lands. The last one starts a separate reader that asks for the tree over the
 * accessibility bus, which works only while this process keeps running its event loop. Tests that
 * need a blocked permissions page withdraw the trust before they walk there.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>

#include <algorithm>

#include "AccessibleTree.h"
#include "OnboardingFixture.h"
#include "onboarding/PermissionRow.h"
#include "onboarding/PermissionsPage.h"

namespace quellmar::onboarding {
namespace {

using testing::AccessibleNode;
using testing::accessibleTree;

// The roles that must carry a name. Static texts and containers are left out on purpose, since an
// empty name is only checked for these four.
bool controlRole(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::CheckBox || role == QAccessible::ComboBox ||
         role == QAccessible::EditableText;
}

// The focus's path through the window by Tab, from the page's first control.
QStringList tabWalk(QWidget& window, int steps) {
  QStringList names;
  // The name is noted before Tab is pressed. The first entry is therefore where the focus began,
  // and the last Tab moves it on without a record: 3 steps give the start and two moves.
  for (int step = 0; step < steps; ++step) {
    QWidget* focused = QApplication::focusWidget();
    names << (focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name) : QString("-"));
    QTest::keyClick(focused ? focused : &window, Qt::Key_Tab);
    QCoreApplication::processEvents();
  }
  return names;
}

TEST_F(OnboardingTest, EveryControlOfEveryPageHasANameAndPaintedMarksAreNoElements) {
  showWindow();
  for (const OnboardingPage page : allOnboardingPages) {
    walkTo(page);
    // Taken again on each page, after the walk has settled, since it describes only the page now
    // shown.
    const std::vector<AccessibleNode> tree = accessibleTree(&view());
    for (const AccessibleNode& node : tree) {
      if (controlRole(node.role)) {
        EXPECT_FALSE(node.name.isEmpty()) << "a nameless control on page " << rawValue(page);
      }
      EXPECT_NE(node.role, QAccessible::Graphic) << "page " << rawValue(page);
    }
    // The progress dots are one static text such as "Step 3 of 6" with no children, so a screen
    // reader meets a sentence and not six separate marks.
    const auto step = std::ranges::find_if(tree, [](const AccessibleNode& node) { return node.name.startsWith("Step "); });
    ASSERT_NE(step, tree.end());
    EXPECT_EQ(step->role, QAccessible::StaticText);
    EXPECT_EQ(step->childCount, 0);
  }
}

TEST_F(OnboardingTest, APermissionRowIsOneElementWithItsButtonAsChild) {
  // Without trust the row offers its button. The model row further down is already granted and
  // stands for the case without one.
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  auto* row = content<PermissionsPage>().accessibilityRow();
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
  EXPECT_EQ(element->text(QAccessible::Name),
            "Accessibility. Not granted. Lets Quellmar read the text in the field you are typing in, and write the "
            "corrections back.");
  // An ASSERT, because the lines below use child(0) and need it to exist.
  ASSERT_EQ(element->childCount(), 1);
  EXPECT_EQ(element->child(0)->role(), QAccessible::PushButton);
  EXPECT_EQ(element->child(0)->text(QAccessible::Name), "Allow…");
  // child and indexOfChild must agree, or a tool that goes from the button up to the row and back
  // loses its place.
  EXPECT_EQ(element->indexOfChild(element->child(0)), 0);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(content<PermissionsPage>().modelRow())->childCount(), 0)
      << "granted: no button";
}

TEST_F(OnboardingTest, TheFirstTabOnANewPageEntersThePageAndReturnStillContinues) {
  showWindow();
  for (const OnboardingPage page : allOnboardingPages) {
    walkTo(page);
    if (!view().pageContent()) continue;  // the welcome page has only the footer
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // A page whose controls are all hidden (nothing left to allow) hands it to the main button.
    const QList<QWidget*> inside = view().pageContent()->findChildren<QWidget*>();
    // Tests the Tab bit of the focus policy, so a widget that takes focus by click alone does not
    // count. isVisible also covers hidden parents.
    const bool hasControls = std::ranges::any_of(inside, [](QWidget* widget) {
      return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
    });
    QWidget* reached = QApplication::focusWidget();
    if (hasControls) {
      EXPECT_TRUE(view().pageContent()->isAncestorOf(reached)) << "page " << rawValue(page);
    } else {
      EXPECT_EQ(reached, &mainButton()) << "page " << rawValue(page);
    }
  }
  // From the window itself Return presses the main button, as before.
  walkTo(OnboardingPage::welcome);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  // The walk ended on the welcome page, so a Return that reached the main button leads one page
  // on.
  EXPECT_EQ(view().page(), OnboardingPage::triggers);
  // Going backwards enters the order from its end, where Back comes after the main button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), footer().back()) << "Shift+Tab starts at the footer's end";
}

TEST_F(OnboardingTest, TabGoesThroughThePageInReadingOrderThenTheFooter) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  QWidget* first = view().pageContent()->findChild<QCheckBox*>();
  first->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  // Seven steps reach past the page into the footer. Only the first three names and the pair
  // "Continue", "Back" are fixed; what lies between them may change.
  const QStringList walk = tabWalk(view(), 7);
  EXPECT_EQ(walk.mid(0, 3), (QStringList{"Double-tap", "Ctrl", "Keyboard shortcut"}));
  EXPECT_EQ(walk.mid(walk.indexOf("Continue"), 2), (QStringList{"Continue", "Back"})) << walk.join(", ").toStdString();
  EXPECT_LT(walk.indexOf("Keyboard shortcut"), walk.indexOf("Continue"));

  trust(false);
  walkTo(OnboardingPage::permissions);
  content<PermissionsPage>().accessibilityRow()->button()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  // Without trust "Continue" is disabled and Qt's Tab skips it, so "Set up later" follows the
  // page's button directly.
  EXPECT_EQ(tabWalk(view(), 3), (QStringList{"Allow…", "Set up later", "Back"})) << "the blocked button is passed over";
}

// A second process reads the tree over the bus while this one answers.
TEST_F(OnboardingTest, AScreenReaderSeesTheSetupWindowOverTheAccessibilityBus) {
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  QProcess reader;
  // The reader's path comes from the build. The application name tells it which program on the bus
  // to read.
  reader.start(QStringLiteral(QUELLMAR_ATSPI_TREE), {QCoreApplication::applicationName()});
  ASSERT_TRUE(reader.waitForStarted(5000));
  // qWaitFor keeps the event loop running, and this process can answer the reader only from there.
  // A blocking wait for the process would leave both sides waiting for each other.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 60000)) << "the reader hangs";
  const QString tree = QString::fromUtf8(reader.readAllStandardOutput());
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_TRUE(tree.contains("| Set Up Quellmar |")) << tree.left(3000).toStdString();
  // Looks for the start of the row's name only; the full wording is checked in the test of the row
  // above.
  EXPECT_TRUE(tree.contains("| Accessibility. Not granted. Lets Quellmar read"));
  EXPECT_TRUE(tree.contains("| Step 3 of 6 |"));
  EXPECT_TRUE(tree.contains("| Set up later |"));
}

}  // namespace
}  // namespace quellmar::onboarding
