/*
 * Drives the try-out page inside the onboarding window without running any correction: the fixture
 * counts triggers, and the tests change the fields' text themselves. Each test shows the window,
 * walks to the page, acts on an editor, a button, the preferences or the paused flag, and calls
 * settle() before reading the outcome. The two fields share the preferences and the paused flag,
 * but each keeps its own changed state.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "OnboardingFixture.h"
#include "onboarding/SampleField.h"
#include "onboarding/TryItPage.h"

namespace quellmar::onboarding {
namespace {

class TryItPageTest : public OnboardingTest {
 protected:
  // These look the page up at each call, so they still work after the window has left the page and
  // come back.
  TryItPage& page() { return content<TryItPage>(); }
  SampleField& whole() { return *page().wholeField(); }
  SampleField& selection() { return *page().selectionField(); }
};

TEST_F(TryItPageTest, TheSamplesAreTheFlawedTextsAndTheInstructionsFollowTheTriggers) {
  showWindow();
  walkTo(OnboardingPage::tryIt);
  EXPECT_EQ(whole().editor()->toPlainText(), "i  think its ready , lets see if this works");
  EXPECT_EQ(selection().editor()->toPlainText(),
            "thanks for the update. i will check teh numbers and come back to you");
  // Taken while a trigger is still on, as the optional is dereferenced. Building the expected text
  // from it ties the labels to the preferences rather than to fixed wording.
  const QString description = QString::fromStdU16String(*preferences.triggerDescription());
  EXPECT_EQ(whole().statusText(), description + " with the cursor anywhere in the field.");
  EXPECT_EQ(selection().statusText(), description + " after selecting a few words. Only the selection changes.");
  EXPECT_EQ(whole().editor()->accessibleName(), "The whole field");
  EXPECT_EQ(whole().editor()->accessibleDescription(), whole().statusText());
  EXPECT_EQ(whole().editor()->height(), 48);

  // With both triggers off there is no shortcut to describe, so both labels fall back to Fix,
  // which has to stay usable.
  preferences.setDoubleTapEnabled(false);
  preferences.setHotKeyEnabled(false);
  settle();
  for (SampleField* field : {&whole(), &selection()}) {
    EXPECT_EQ(field->statusText(), "Both triggers are off, so use Fix.");
    EXPECT_TRUE(field->fixButton()->isEnabled());
  }
  photograph("try-triggers-off");
}

TEST_F(TryItPageTest, FixFocusesTheEditorAndTriggersExceptWhilePaused) {
  showWindow();
  walkTo(OnboardingPage::tryIt);
  selection().fixButton()->click();
  settle();
  // The trigger carries no field, so focusing the right editor is what directs it. One click must
  // count exactly once.
  EXPECT_EQ(triggers, 1);
  EXPECT_TRUE(selection().editor()->hasFocus());

  paused.set(true);
  settle();
  EXPECT_FALSE(whole().fixButton()->isEnabled());
  EXPECT_FALSE(selection().fixButton()->isEnabled());
  photograph("try-paused");
  paused.set(false);
  settle();
  EXPECT_TRUE(whole().fixButton()->isEnabled());
}

TEST_F(TryItPageTest, AChangedTextShowsTheDoneLabelUntilAgainPutsTheSampleBack) {
  showWindow();
  walkTo(OnboardingPage::tryIt);
  QPlainTextEdit* editor = whole().editor();
  editor->setFocus();
  editor->moveCursor(QTextCursor::End);
  // A single typed character is enough: the field reacts to a change of text, whoever made it.
  QTest::keyClicks(editor, "!");
  settle();
  EXPECT_TRUE(whole().hasChanged());
  EXPECT_EQ(whole().statusText(), "Quellmar corrected the whole field.");
  EXPECT_EQ(editor->accessibleDescription(), "Quellmar corrected the whole field.");
  EXPECT_TRUE(whole().againButton()->isVisible());
  // The change belongs to one field and must not spread to the other.
  EXPECT_FALSE(selection().hasChanged());

  QTest::keyClick(editor, Qt::Key_Backspace);
  settle();
  EXPECT_EQ(editor->toPlainText(), "i  think its ready , lets see if this works");
  // The changed state stays set once reached; it does not follow from comparing the text with the
  // sample, and "Again" is what clears it here.
  EXPECT_TRUE(whole().hasChanged()) << "typing the sample back does not hide it";

  editor->setPlainText(QStringLiteral("I think it's ready, let's see if this works."));
  settle();
  photograph("try-done");
  // Moves the focus away first, otherwise the last check would pass even if "Again" did not focus
  // the editor.
  selection().editor()->setFocus();
  whole().againButton()->click();
  settle();
  EXPECT_FALSE(whole().hasChanged());
  EXPECT_FALSE(whole().againButton()->isVisible());
  EXPECT_EQ(editor->toPlainText(), "i  think its ready , lets see if this works");
  EXPECT_TRUE(editor->hasFocus());
}

TEST_F(TryItPageTest, LeavingAndComingBackStartsTheSamplesAfresh) {
  showWindow();
  walkTo(OnboardingPage::tryIt);
  whole().editor()->setPlainText(QStringLiteral("changed"));
  settle();
  // The detour over the history page must drop both the edited text and the changed state.
  walkTo(OnboardingPage::history);
  walkTo(OnboardingPage::tryIt);
  EXPECT_EQ(whole().editor()->toPlainText(), "i  think its ready , lets see if this works");
  EXPECT_FALSE(whole().hasChanged());
}

}  // namespace
}  // namespace quellmar::onboarding
