/*
 * Drives single correction runs through the engine on a fake text field, with a scripted corrector
 * and a clock the tests move by hand. A run takes the cancel key, reads the field, asks the
 * corrector, keeps the overlay up for a minimum time, writes the edits and then records the
 * outcome in the history, the unknown words and the undo record. The tests interrupt that path at
 * different points and check what is left in each of those places. The field and the corrector's
 * script have to be in place before a run. correct() takes a run to its end, while start() leaves
 * it in flight so that a test can act before finish().
 */
#include "app/CorrectionEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include "pipeline/CorrectorError.h"
#include "pipeline/LocalModelUnavailable.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using desktop::FieldEdit;
using desktop::TextRange;
using platform::AttributeValue;
using platform::AccessibleElement;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 13 characters with the typo at offset 6; the 13 in the expected log lines is this length.
constexpr std::u16string_view sample = u"I saw teh cat";

// What the corrector says about the text besides its edits: one recognised language and the notes
// on what it refused.
CorrectionOutcome readAs(CorrectionLanguage language, std::vector<CorrectionNote> notes = {}) {
  return {{language}, std::move(notes)};
}

CorrectionNote refused(CorrectionRefusal refusal) { return {.before = u"x", .refusal = refusal}; }

// Runs as the engine makes them; the unknown words a run records are those
// the installed dictionaries do not know.
struct Bench : EngineFixture {
  // Returns the fake's node by reference, so a test can go on to change its attributes, its
  // settable list or its hooks.
  platform::FakeNode& field(std::u16string_view text = sample) { return makeField(std::u16string(text)); }
  // The edit is made against the sample, so it fits only a field that holds that text. The delay
  // passes on the fake clock and sets how long the run waits for its answer.
  void answerTypo(platform::Clock::Duration delay = {}) {
    corrector->script({.edits = {editOf(sample, u"teh", u"the")},
                       .delay = delay,
                       .outcome = readAs(CorrectionLanguage::english)});
  }
  // One style for each time the overlay was shown, in order; a run that writes visible text gives
  // scanning, then settled.
  std::vector<OverlayStyle> overlayStyles() const {
    std::vector<OverlayStyle> styles;
    for (const auto& shown : desktop.shown) styles.push_back(shown.view.style);
    return styles;
  }
  // Once every run: nothing of it is left behind.
  void expectFinished() const {
    EXPECT_FALSE(engine->isRunning().get());
    // The cancel key is a global hot key, so one left registered after a run would go on being
    // taken from other applications.
    EXPECT_FALSE(cancelKeyRegistered());
    EXPECT_FALSE(engine->needsCancelButton().get());
    // The press handler has to go as well, or a late key press would reach a run that is over.
    EXPECT_FALSE(engine->escape().onPress);
    EXPECT_FALSE(overlay.isVisible().get());
    EXPECT_EQ(engine->work().get(), std::nullopt);
  }
};

// One run per test; tables make a Bench of their own per case.
struct RunTest : ::testing::Test, Bench {};

TEST_F(RunTest, CorrectsTheFieldWritesInPlaceAndRecordsTheRun) {
  // The caret stands at the end of the 13 characters. The correction is as long as the typo, so
  // the same position is expected after the write.
  field().attributes["AXSelectedTextRange"] = TextRange{13, 0};
  corrector->script({.edits = {editOf(sample, u"teh", u"the")},
                     .outcome = readAs(CorrectionLanguage::english),
                     .models = {"On-device"}});
  // Leaves a message from before the run; the check for no message below shows that a successful
  // run clears it.
  engine->report(u"an older message", "an older line");
  correct();

  EXPECT_EQ(value(), u"I saw the cat");
  EXPECT_THAT(engineLines(), ElementsAre("Correcting in org.example.Editor, languages=english,german",
                                         "Corrected 13 characters with 1 edits via edits"));
  EXPECT_EQ(message(), std::nullopt);
  EXPECT_THAT(corrector->texts(), ElementsAre(sample));
  EXPECT_EQ(corrector->languages().front(), preferences.languageSettings().get());

  ASSERT_EQ(entries().size(), 1u);
  const auto& entry = entries().front();
  EXPECT_EQ(entry.bundleID, "org.example.Editor");
  EXPECT_EQ(entry.before, sample);
  EXPECT_EQ(entry.after, u"I saw the cat");
  EXPECT_EQ(entry.editCount, 1);
  EXPECT_THAT(entry.models, ElementsAre("On-device"));
  EXPECT_THAT(entry.outcome.languages, ElementsAre(CorrectionLanguage::english));

  EXPECT_TRUE(engine->canRevert().get());
  // The undo record holds what a revert needs: the element, the text before and after, and the
  // process that owned the field.
  EXPECT_EQ(engine->lastFix().get(), (CorrectionEngine::Fix{FieldFixture::field, std::u16string(sample),
                                                            u"I saw the cat", false, desktop::testing::editorProcess}));
  EXPECT_EQ(accessibility.node(FieldFixture::field).attributes["AXSelectedTextRange"],
            platform::AttributeValue(TextRange{13, 0}));
  EXPECT_THAT(overlayStyles(), ElementsAre(OverlayStyle::scanning, OverlayStyle::settled));
  expectFinished();
}

TEST_F(RunTest, TheWriteWaitsOutTheMinimumOverlayTimeButNoLonger) {
  struct Case {
    platform::Clock::Duration answerAfter;
    platform::Clock::Duration settledAfter;
  };
  // The minimum is 350 ms. An answer after 100 ms waits for the remaining 250 ms, while one after
  // 2 s is past the minimum and is written at once.
  for (const auto& c : {Case{100ms, 350ms}, Case{2s, 2s}}) {
    Bench r;
    r.field();
    r.answerTypo(c.answerAfter);
    r.correct();
    // Two shows, the scanning overlay and the settled pulse; the check below takes the time
    // between them as the time of the write.
    ASSERT_EQ(r.desktop.shown.size(), 2u);
    // The settled pulse follows the write in the same turn.
    EXPECT_EQ(*r.desktop.shown[1].at - *r.desktop.shown[0].at, c.settledAfter)
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.answerAfter).count();
    EXPECT_EQ(r.value(), u"I saw the cat");
  }
}

TEST_F(RunTest, ATriggerDuringARunChangesNothing) {
  field();
  answerTypo(1s);
  // With the answer a second away on a clock that stands still, the first run is sure to be in
  // flight at the second trigger.
  const auto first = start();
  const auto linesBefore = logs.messages();
  const auto second = start();
  // The second trigger ends at once instead of queueing, and without a log line; the corrector is
  // asked only once in the end.
  EXPECT_TRUE(second.isFinished());
  EXPECT_EQ(logs.messages(), linesBefore);
  EXPECT_TRUE(engine->isRunning().get());
  finish(first);
  EXPECT_EQ(value(), u"I saw the cat");
  EXPECT_EQ(corrector->texts().size(), 1u);
}

TEST_F(RunTest, RunsThatEndBeforeTheWriteRecordNothingAndKeepTheUndoRecord) {
  constexpr std::u16string_view corrected = u"I saw the cat";
  // An edit that would visibly spoil the corrected text. If the run wrote despite the switch of
  // applications, the value check would catch it.
  const auto typo = editOf(corrected, u"cat", u"cta");
  struct Case {
    const char* name;
    std::function<void(Bench&)> arrange;
    std::optional<std::u16string> message;
    std::string log;
    // False for the cases that fail while the target is resolved, since the overlay comes up only
    // after that.
    bool overlayShown = true;
  };
  const std::vector<Case> cases{
      {"a denied application", [](Bench& r) { r.preferences.setDeniedBundleIDs({"org.example.Editor"}); }, std::nullopt,
       "Could not resolve a text target: appDenied(bundleID: \"org.example.Editor\")", false},
      {"an application not listed", [](Bench& r) { r.preferences.setAllowedBundleIDs({"org.example.Mail"}); },
       u"Quellmar only corrects in the apps you listed.",
       "Could not resolve a text target: appNotListed(bundleID: \"org.example.Editor\")", false},
      {"no trust", [](Bench& r) { r.accessibility.setTrusted(false); }, u"Quellmar needs accessibility access.",
       "Could not resolve a text target: notTrusted", false},
      {"a password field",
       [](Bench& r) { r.accessibility.node(r.FieldFixture::field).attributes["AXSubrole"] = u"AXSecureTextField"; },
       std::nullopt, "Could not resolve a text target: secureField", false},
      {"a failing corrector",
       [](Bench& r) {
         // The corrector's errors arrive as exceptions; the engine turns them into a message for
         // the user and a log line with the detail.
         r.corrector->script({.error = std::make_exception_ptr(CorrectorError(CorrectorErrorKind::modelUnavailable))});
       },
       u"Quellmar could not correct that text.", "Corrector failed: modelUnavailable"},
      {"a local model that is not on disk",
       [](Bench& r) {
         r.corrector->script({.error = std::make_exception_ptr(
                                  LocalModelUnavailable(LocalModel::qwen35_2b, ModelLoadFailure::hubUnreachable))});
       },
       u"Qwen3.5 2B is not downloaded: the model hub could not be reached.",
       "Corrector failed: localModelUnavailable: qwen35_2b, hubUnreachable"},
      {"edits of another text", [](Bench& r) { r.corrector->script({.edits = {{{40, 43}, u"teh", u"the"}}}); },
       u"Quellmar could not correct that text.", "Corrector failed: "},
      {"a switch to another application while correcting",
       [typo](Bench& r) {
         // The switch happens a second into the run, just before the answer arrives. The engine
         // therefore has to look at the frontmost application again after the corrector returns,
         // not only at the trigger.
         r.corrector->script({.edits = {typo}, .delay = 1s, .beforeAnswer = [&r] {
                                r.workspace.setFrontmost(platform::RunningApplication{77, "org.example.Other", 9});
                              }});
       },
       u"Quellmar stopped because you switched apps.", "Abandoned a correction because the frontmost app changed"},
  };
  for (const auto& c : cases) {
    Bench r;
    r.field();
    r.answerTypo();
    r.correct();  // the correction whose undo record the failing run keeps
    ASSERT_EQ(r.value(), corrected);
    // Taken after a successful correction and compared after the failing run, so that an undo
    // record cleared or replaced on the way out is noticed.
    const auto fix = r.engine->lastFix().get();
    const auto counted = r.unknownWords.counts().get();
    const auto shownBefore = r.desktop.shown.size();

    // Arranged only now, so that the first correction succeeds and just the second run meets the
    // obstacle.
    c.arrange(r);
    r.correct();
    EXPECT_EQ(r.message(), c.message) << c.name;
    // Compared by its start, because one case leaves the detail after "Corrector failed: " open.
    EXPECT_TRUE(r.engineLines().back().starts_with(c.log)) << c.name << ": " << r.engineLines().back();
    EXPECT_EQ(r.value(), corrected) << c.name;
    EXPECT_EQ(r.entries().size(), 1u) << c.name;
    EXPECT_EQ(r.unknownWords.counts().get(), counted) << c.name;
    EXPECT_EQ(r.desktop.shown.size() > shownBefore, c.overlayShown) << c.name;
    EXPECT_TRUE(r.engine->canRevert().get()) << c.name;
    EXPECT_EQ(r.engine->lastFix().get(), fix) << c.name;
    r.expectFinished();
  }
}

TEST_F(RunTest, NothingToChangeIsRecordedAndSummedUp) {
  // An edit that replaces a word with itself. What counts is whether the text changes, not whether
  // there are edits, so this run too has an edit count of 0.
  const auto same = editOf(sample, u"teh", u"teh");
  struct Case {
    const char* name;
    std::vector<TextEdit> edits;
    std::vector<CorrectionNote> notes;
    std::u16string message;
  };
  // Equal refusals are summed up as one, so two of the same kind still show that refusal's own
  // message. Only different ones send the user to the history.
  const std::vector<Case> cases{
      {"no edits, no notes", {}, {}, u"Nothing to fix."},
      {"one refusal twice", {}, {refused(CorrectionRefusal::Kind::shouting), refused(CorrectionRefusal::Kind::shouting)},
       text::fromUtf8(CorrectionRefusal(CorrectionRefusal::Kind::shouting).message())},
      {"two different refusals",
       {},
       {refused(CorrectionRefusal::Kind::shouting), refused(CorrectionRefusal::Kind::rewrite)},
       u"Nothing was corrected. Open History to see why."},
      {"edits that give the same text", {same}, {}, u"Nothing to fix."},
  };
  for (const auto& c : cases) {
    Bench r;
    r.field();
    r.corrector->script({.edits = c.edits, .outcome = readAs(CorrectionLanguage::english, c.notes)});
    // The script has no delay, so start() comes back with the answer already taken and the run not
    // yet finished.
    const auto run = r.start();
    // Neither a switch nor the cancel key after the answer matters to a run
    // with nothing to write.
    ASSERT_EQ(r.engine->work().get(), std::nullopt) << c.name;
    // With an edit to write, either of these two would end the run with nothing recorded; here the
    // entry still has to be made.
    r.workspace.setFrontmost(platform::RunningApplication{77, "org.example.Other", 9});
    r.engine->cancel();
    r.finish(run);
    EXPECT_EQ(r.message(), c.message) << c.name;
    EXPECT_EQ(r.engineLines().back(), "No changes for 13 characters") << c.name;
    ASSERT_EQ(r.entries().size(), 1u) << c.name;
    EXPECT_EQ(r.entries().front().after, sample) << c.name;
    EXPECT_EQ(r.entries().front().editCount, 0) << c.name;
    // There was no earlier correction in this bench, and a run without a change must not create an
    // undo record.
    EXPECT_FALSE(r.engine->canRevert().get()) << c.name;
    r.expectFinished();
  }
}

TEST_F(RunTest, TheCancelKeyStopsTheRunBeforeAnythingIsWritten) {
  field();
  answerTypo(2s);
  const auto run = start();
  EXPECT_TRUE(cancelKeyRegistered());
  advance(100ms);
  pressCancelKey();
  // The key stays registered until the run has ended, so a second press still arrives. It is
  // logged like the first and changes nothing more.
  pressCancelKey();
  finish(run);

  EXPECT_THAT(engineLines(), ElementsAre("Correcting in org.example.Editor, languages=english,german",
                                         "Cancel key pressed", "Cancelled by Escape", "Cancel key pressed",
                                         "Cancelled by Escape", "Cancelled before anything was written"));
  EXPECT_EQ(message(), std::nullopt);
  EXPECT_TRUE(engine->wasCancelled().get());
  // The answer was due after 2 s and the cancel came after 100 ms, so no edit had reached the
  // field.
  EXPECT_EQ(value(), sample);
  EXPECT_THAT(entries(), IsEmpty());
  expectFinished();
  // The corrector's delay and the overlay's wait have to be ended by the cancel; a sleeper left on
  // the clock would mean something of the run is still waiting.
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST_F(RunTest, WithoutACancelKeyTheRunAsksForAButtonThatCancelsAsTheKeyWould) {
  const auto key = preferences.cancelKey().get();
  // Another holder of the combination makes the registration fail, which is the one condition here
  // for asking for a button.
  hotKeys.holdElsewhere({key.keyCode, key.modifiers});
  field();
  answerTypo(2s);
  // Before the run no button is wanted, although the key is already taken: the need arises only
  // when a run tries to register it.
  EXPECT_FALSE(engine->needsCancelButton().get());
  const auto run = start();
  EXPECT_FALSE(cancelKeyRegistered());
  EXPECT_TRUE(engine->needsCancelButton().get());
  advance(100ms);
  // What the button calls. It joins the key's path after the hot key itself, so the log lacks
  // "Cancel key pressed" and is otherwise the same.
  engine->handleCancelKey();
  finish(run);

  EXPECT_THAT(engineLines(), ElementsAre("Correcting in org.example.Editor, languages=english,german",
                                         "Cancelled by Escape", "Cancelled before anything was written"));
  EXPECT_TRUE(engine->wasCancelled().get());
  EXPECT_EQ(value(), sample);
  expectFinished();
}

// The counterpart of the case above: a registered key makes the button unnecessary.
TEST_F(RunTest, AHeldCancelKeyNeedsNoButton) {
  field();
  answerTypo(2s);
  const auto run = start();
  EXPECT_TRUE(cancelKeyRegistered());
  EXPECT_FALSE(engine->needsCancelButton().get());
  finish(run);
  expectFinished();
}

TEST_F(RunTest, ACancelAfterTheCorrectorAnsweredStillWritesNothing) {
  struct Case {
    const char* name;
    ScriptedCorrector::Run answer;
    platform::Clock::Duration cancelAt;
  };
  // In the first case the answer is there after 100 ms and the cancel comes at 200 ms, within the
  // 350 ms of the overlay. In the second the cancel comes at 100 ms, but the back end carries on
  // and delivers at 500 ms. Both times the engine holds usable edits and has to drop them.
  const std::vector<Case> cases{
      {"during the minimum overlay time",
       {.edits = {editOf(sample, u"teh", u"the")}, .delay = 100ms}, 200ms},
      {"to a back end that answers anyway",
       {.edits = {editOf(sample, u"teh", u"the")}, .delay = 500ms, .ignoresCancellation = true}, 100ms},
  };
  for (const auto& c : cases) {
    Bench r;
    r.field();
    r.corrector->script(c.answer);
    const auto run = r.start();
    r.advance(c.cancelAt);
    r.engine->cancel();
    r.finish(run);
    EXPECT_EQ(r.engineLines().back(), "Cancelled before anything was written") << c.name;
    EXPECT_EQ(r.value(), sample) << c.name;
    EXPECT_THAT(r.entries(), IsEmpty()) << c.name;
  }
}

TEST_F(RunTest, CancelWithoutARunDoesNothing) {
  // A cancel without a run must leave no mark, or the next reader of wasCancelled() would learn of
  // a cancel that did not happen.
  engine->cancel();
  EXPECT_FALSE(engine->wasCancelled().get());
  EXPECT_THAT(engineLines(), IsEmpty());
}

TEST_F(RunTest, AFieldEditedDuringTheRunKeepsItsTextAndTheLastUndo) {
  // A correction in another field of the editor, ready to undo.
  const AccessibleElement other{":1.7", "/org/a11y/atspi/accessible/other"};
  field();
  // Copies the prepared field, text included, so the same scripted edit fits both elements.
  accessibility.node(other) = accessibility.node(FieldFixture::field);
  // A run corrects the focused element, so moving the focus decides which of the two fields it
  // works on.
  accessibility.setFocused(desktop::testing::editorProcess, other);
  answerTypo();
  correct();
  ASSERT_EQ(std::get<std::u16string>(accessibility.node(other).attributes["AXValue"]), u"I saw the cat");
  const auto fix = engine->lastFix().get();
  ASSERT_TRUE(fix);

  accessibility.setFocused(desktop::testing::editorProcess, FieldFixture::field);
  corrector->script({.edits = {editOf(sample, u"teh", u"the")},
                     .delay = 1s,
                     .outcome = readAs(CorrectionLanguage::english),
                     .beforeAnswer = [this] {
                       // The user types a character after the field was read and before the answer
                       // arrives. The edits' offsets belong to the old text, so the write has to
                       // compare the field first and stop.
                       accessibility.node(FieldFixture::field).attributes["AXValue"] = u"I saw teh cat!";
                     }});
  correct();
  EXPECT_EQ(value(), u"I saw teh cat!");
  EXPECT_EQ(message(), u"Quellmar stopped because that field changed while it was being corrected.");
  EXPECT_EQ(engineLines().back(), "Write failed: diverged");
  // Recorded as a run that wrote nothing; the earlier correction stays undoable.
  ASSERT_EQ(entries().size(), 2u);
  // The newest entry comes first. Its text after equals the text before, because nothing was
  // written.
  EXPECT_EQ(entries().front().after, sample);
  EXPECT_EQ(entries().front().editCount, 0);
  EXPECT_EQ(engine->lastFix().get(), fix);
  expectFinished();

  // The undo goes to the field named in the record, not to the focused one: the other field gets
  // its typo back and this one keeps the added "!".
  revert();
  EXPECT_EQ(value(), u"I saw teh cat!") << "the typing is the user's";
  EXPECT_EQ(std::get<std::u16string>(accessibility.node(other).attributes["AXValue"]), sample);
}

// Undo writes only into an object that is still the corrected
// application's own.
TEST_F(RunTest, UndoLeavesAnObjectTheCorrectedApplicationNoLongerOwns) {
  field();
  answerTypo();
  correct();
  ASSERT_EQ(value(), u"I saw the cat");
  // The field's address now belongs to another process. The undo record remembers the process that
  // was corrected, and a mismatch stops the undo before it writes.
  accessibility.setOwner(FieldFixture::field.application, desktop::testing::editorProcess + 1);
  revert();
  EXPECT_EQ(value(), u"I saw the cat");
  EXPECT_EQ(message(), u"Quellmar could not undo that correction.");
  EXPECT_EQ(engineLines().back(), "Revert failed: focusMoved");
}

// The cancel key (Escape, or the quit) stops the write when it came
// before the first edit went in, leaving the field alone; once an edit is
// in, the write goes to its end, never leaving half a correction, and the
// run says the cancel came too late and that Undo reverts it.
TEST_F(RunTest, ACancelDuringTheWriteStopsItBeforeTheFirstEditOrLetsItFinish) {
  // The edits go in from the end of the text, so that a written edit does not shift the offsets of
  // those still to come. "cta" is put right first, which makes the second constant the state
  // between the two edits.
  constexpr std::u16string_view twoTypos = u"I saw teh cta";
  constexpr std::u16string_view lastOneWritten = u"I saw teh cat";
  struct Case {
    const char* name;
    std::function<void(Bench&, bool& pressed)> arrange;
    std::u16string value;
    std::string log;
    std::optional<std::u16string> message;
    int editsUndone;  // 0: nothing to undo
  };
  const std::vector<Case> cases{
      {"while an ignored edit settles, before the whole value",
       [](Bench& r, bool& pressed) {
         // The hook takes the place of the replacement and leaves the text alone, so the engine
         // has to fall back on the whole value. The cancel arrives during the first ignored edit,
         // while the field is still untouched.
         auto& node = r.accessibility.node(r.FieldFixture::field);
         // It takes no edit in place, but a whole value.
         node.onReplace = [&r, &pressed](platform::FakeNode&, TextRange, const std::u16string&) {
           if (pressed) return;
           pressed = true;
           r.pressCancelKey();
         };
       },
       std::u16string(twoTypos), "Cancelled before anything was written", std::nullopt, 0},
      {"between two edits in place",
       [](Bench& r, bool& pressed) {
         r.accessibility.node(r.FieldFixture::field).onRead = [&r, &pressed](std::string_view name)
             -> std::optional<platform::AttributeResult> {
           // True only between the two edits: one is in, "teh" is still there. The flag keeps
           // later reads from pressing the key again.
           if (name == "AXValue" && r.value() == lastOneWritten && !pressed) {
             pressed = true;
             r.pressCancelKey();
           }
           // No result from the hook lets the fake answer the read as usual.
           return std::nullopt;
         };
       },
       u"I saw the cat", "Corrected 13 characters with 2 edits via edits",
       u"Too late to cancel: the correction was already being written. Undo reverts it.", 2},
  };
  for (const auto& c : cases) {
    Bench r;
    r.field(twoTypos);
    bool pressed = false;
    c.arrange(r, pressed);
    r.corrector->script({.edits = {editOf(twoTypos, u"teh", u"the"), editOf(twoTypos, u"cta", u"cat")},
                         .outcome = readAs(CorrectionLanguage::english)});
    r.correct();
    // Makes sure the hook was reached; without a press the remaining checks would say nothing
    // about cancelling.
    ASSERT_TRUE(pressed) << c.name;
    EXPECT_EQ(r.value(), c.value) << c.name;
    EXPECT_EQ(r.engineLines().back(), c.log) << c.name;
    EXPECT_EQ(r.message(), c.message) << c.name;
    EXPECT_EQ(r.engine->canRevert().get(), c.editsUndone > 0) << c.name;
    EXPECT_EQ(r.entries().size(), c.editsUndone > 0 ? 1u : 0u) << c.name;
    if (c.editsUndone > 0) {
      EXPECT_EQ(r.entries().front().editCount, c.editsUndone) << c.name;
      // The late cancel points the user to Undo, so one undo has to take back both edits,
      // including the one written after the key was pressed.
      r.revert();
      EXPECT_EQ(r.value(), twoTypos) << c.name;
    }
    r.expectFinished();
  }
}

// An application too slow to answer ends the run with a message of its
// own, the field as it was (or said to hold part of the write), within a
// bounded time however many calls the run would make; the next run is not
// held up by it.
TEST_F(RunTest, AnApplicationTooSlowToAnswerEndsTheRunWithAMessage) {
  struct Case {
    const char* name;
    std::function<void(platform::FakeNode&)> slow;
    std::u16string value;
    std::u16string message;
  };
  const std::vector<Case> cases{
      // The field is read in time; the write's first call finds the run's
      // time spent.
      {"every call answered after 1.4 s", [](platform::FakeNode& node) { node.answerDelay = 1400ms; },
       std::u16string(sample),
       u"Quellmar stopped because that app took too long to answer, and left the field as it was."},
      {"the deletion answered late",
       [](platform::FakeNode& node) {
         // The counter lives in the lambda, hence mutable. Only the first replacement, the
         // deletion of the edit, is late; the calls after it are answered normally, which lets the
         // field end as it was.
         node.fate = [replaces = 0](std::string_view call) mutable -> std::optional<platform::FakeCallFate> {
           if (call == "replace" && ++replaces == 1) return platform::FakeCallFate::late;
           return std::nullopt;
         };
       },
       std::u16string(sample),
       u"Quellmar stopped because that app took too long to answer, and left the field as it was."},
      {"nothing answered after the deletion",
       [](platform::FakeNode& node) {
         // The first replacement goes through and deletes the typo. From the second one, the
         // insertion, no call is answered, so the field keeps the gap with its two spaces and the
         // engine can neither finish nor put the text back.
         node.fate = [replaces = 0](std::string_view call) mutable -> std::optional<platform::FakeCallFate> {
           if (call == "replace") ++replaces;
           if (replaces < 2) return std::nullopt;
           return platform::FakeCallFate::lost;
         };
       },
       u"I saw  cat",
       u"Quellmar stopped partway because that app did not take the whole correction. Check that field: part of it "
       u"may have changed."},
  };
  for (const auto& c : cases) {
    Bench r;
    // Makes the fake's answer delays pass on the test's clock, so the time limit can be measured
    // without real waiting.
    r.accessibility.setClock(&r.clock);
    auto& node = r.field();
    c.slow(node);
    r.answerTypo();
    const auto started = r.clock.now();
    r.correct();
    // A bound on the run as a whole, not on a call: at 1.4 s each, ten calls already take 14 s.
    EXPECT_LT(r.clock.now() - started, 15s) << c.name;
    EXPECT_EQ(r.value(), c.value) << c.name;
    EXPECT_EQ(r.message(), c.message) << c.name;
    r.expectFinished();

    // The application answers promptly again and the field gets the sample text back. If the slow
    // run had left a lasting mark on the application or the engine, the next correction would
    // fail.
    node.answerDelay = {};
    node.fate = nullptr;
    r.field(sample);
    r.answerTypo();
    r.correct();
    EXPECT_EQ(r.value(), u"I saw the cat") << c.name << ": the next run";
    EXPECT_EQ(r.engineLines().back(), "Corrected 13 characters with 1 edits via edits") << c.name;
  }
}

// The cancel key is taken at the trigger: an Escape while the field is
// still being read stops the run, also when its grab took the focus from
// the field and the read then failed.
TEST_F(RunTest, TheCancelKeyIsHeldFromTheTriggerOn) {
  struct Case {
    const char* name;
    // What reads of the text return from the cancel on; no value lets the fake answer as before.
    std::optional<platform::AttributeResult> valueAfterTheCancel;
  };
  const std::vector<Case> cases{
      {"the field reads as before", std::nullopt},
      {"the field no longer reads", unexpectedCase(platform::AccessibilityErrorKind::gone)},
  };
  for (const auto& c : cases) {
    bool pressed = false;
    // Presses the key from inside the first read of the text, the earliest moment at which the run
    // has anything to do with the field's content. Other attributes are answered as usual.
    field().onRead = [&](std::string_view name) -> std::optional<platform::AttributeResult> {
      if (name != "AXValue") return std::nullopt;
      if (!pressed) {
        pressed = true;
        pressCancelKey();
      }
      return c.valueAfterTheCancel;
    };
    // The cases share the test's one bench, so the log has to be emptied for the exact list of
    // lines below.
    logs.clear();
    answerTypo();
    correct();
    EXPECT_EQ(value(), sample) << c.name;
    // There is no "Correcting in" line: the run ended before it got that far. In the second case
    // the failed read is not reported either, since the cancel comes first.
    EXPECT_THAT(engineLines(), ElementsAre("Cancel key pressed", "Cancelled by Escape",
                                           "Cancelled before anything was written"))
        << c.name;
    EXPECT_EQ(message(), std::nullopt) << c.name;
    EXPECT_THAT(corrector->texts(), IsEmpty()) << c.name;
    EXPECT_THAT(entries(), IsEmpty()) << c.name;
    expectFinished();
  }
}

TEST_F(RunTest, ARebuiltFieldThatIgnoresTheWriteKeepsNoUndoRecord) {
  // U+FFFC is the object replacement character, which stands in the field's text where an image is
  // embedded.
  const std::u16string raw = u"Hi teh \uFFFC";
  auto& node = field(raw);
  // Neither the text nor the whole value can be set, only the selection, so the write cannot take
  // hold.
  node.settable = {"AXSelectedTextRange"};
  desktop::testing::addChildren(*this, FieldFixture::field,
                                {{u"AXStaticText", u"Hi teh "}, {u"AXImage", u"Grinning Face Emoji"}});
  const std::u16string rebuilt = u"Hi teh :Grinning Face:";
  // The edit is made against the rebuilt text, since that is what the corrector gets to see: the
  // image's name in place of its character.
  corrector->script({.edits = {editOf(rebuilt, u"teh", u"the")}, .outcome = readAs(CorrectionLanguage::english)});
  correct();

  ASSERT_EQ(corrector->texts(), std::vector<std::u16string>{rebuilt});
  EXPECT_EQ(value(), raw);
  EXPECT_TRUE(engineLines().back().starts_with("Write failed: ")) << engineLines().back();
  EXPECT_FALSE(engine->canRevert().get());
  ASSERT_EQ(entries().size(), 1u);
  // The history shows the text as it was sent to the corrector, not the raw one, and the same text
  // twice because nothing was written.
  EXPECT_EQ(entries().front().before, rebuilt);
  EXPECT_EQ(entries().front().after, rebuilt);
  EXPECT_EQ(entries().front().editCount, 0);
}

// A field that takes no edits, where the desktop lets no program paste: the
// run says why, in the session's words, and touches nothing.
TEST_F(RunTest, WhereNothingCanPasteAFieldWithoutEditsIsLeftAloneWithTheReason) {
  const std::u16string reason =
      u"GNOME lets no application type keys into another, so a field that takes no accessibility edits is left as "
      u"it is.";
  access.pasteUnavailable = reason;
  // The engine is given the access when it is created, so it is made anew once the reason is set.
  engine = CorrectionEngine::create({io.get_executor(), access, overlay, preferences, history, unknownWords, hotKeys},
                                    corrector);
  auto& node = field();
  // Rules out edits in place and setting the whole value, which leaves pasting as the last way,
  // and that is the one the reason excludes.
  node.settable = {"AXSelectedTextRange"};
  node.attributes["AXSelectedTextRange"] = TextRange{13, 0};
  answerTypo();
  correct();

  EXPECT_EQ(message(), reason);
  EXPECT_EQ(engineLines().back(), "Write failed: pasteUnavailable");
  EXPECT_EQ(value(), sample);
  // The engine has to find out that pasting is impossible before it prepares one: the selection,
  // the keys and the pasteboard are all as they were.
  EXPECT_EQ(accessibility.node(FieldFixture::field).attributes["AXSelectedTextRange"], AttributeValue(TextRange{13, 0}));
  EXPECT_TRUE(keys.pressed().empty());
  EXPECT_TRUE(pasteboard.log.empty());
  EXPECT_FALSE(engine->canRevert().get());
  expectFinished();
}

TEST_F(RunTest, TheRunIsRecordedWithTheCorrectorItTookThoughARebuildCameMeanwhile) {
  field();
  const CorrectionNote note = refused(CorrectionRefusal::Kind::rewrite);
  // No edits and one refusal, so the entry can be recognised by its note and by the model's name.
  corrector->script({.delay = 1s, .outcome = readAs(CorrectionLanguage::german, {note}), .models = {"Qwen3.5 2B"}});
  const auto run = start();
  // Swapped while the run waits for its answer. The run has to keep the corrector it began with;
  // the new one has no script and serves only later runs.
  engine->setCorrector(std::make_shared<ScriptedCorrector>(clock));
  finish(run);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_THAT(entries().front().models, ElementsAre("Qwen3.5 2B"));
  EXPECT_THAT(entries().front().outcome.notes, ElementsAre(note));
  EXPECT_EQ(message(), text::fromUtf8(CorrectionRefusal(CorrectionRefusal::Kind::rewrite).message()));
}

TEST_F(RunTest, TheCaretFollowsTheEdits) {
  struct Case {
    const char* name;
    std::u16string text;
    TextRange selection;
    std::u16string_view original;
    std::u16string replacement;
    TextRange caretAfter;
  };
  // A caret after the edit moves by the difference in length: "thee" is one longer than "teh", so
  // 11 becomes 12. A caret before the edit stays at 1. A selection collapses to a caret at its
  // end, 12 + 7 = 19.
  const std::vector<Case> cases{
      {"a caret after a longer word", u"teh cat sat", {11, 0}, u"teh", u"thee", {12, 0}},
      {"a caret before the edit", u"a cat teh", {1, 0}, u"teh", u"the", {1, 0}},
      // The edit's offsets are the selection's plus its start.
      {"a selection, corrected to its end", u"the cat and teh dog", {12, 7}, u"teh", u"the", {19, 0}},
  };
  for (const auto& c : cases) {
    Bench r;
    r.field(c.text).attributes["AXSelectedTextRange"] = c.selection;
    // With a selection only the selected part goes to the corrector. "teh" is then at offset 0 of
    // that part, and the engine has to add 12 to find it in the field.
    const auto corrected = c.text.substr(c.selection.length > 0 ? c.selection.location : 0,
                                         c.selection.length > 0 ? c.selection.length : c.text.size());
    r.corrector->script({.edits = {editOf(corrected, c.original, c.replacement)},
                         .outcome = readAs(CorrectionLanguage::english)});
    r.correct();
    EXPECT_THAT(r.corrector->texts(), ElementsAre(corrected)) << c.name;
    EXPECT_EQ(r.accessibility.node(r.FieldFixture::field).attributes["AXSelectedTextRange"],
              platform::AttributeValue(c.caretAfter))
        << c.name;
  }
}

TEST_F(RunTest, OnlyReplacementsThatAddTextPulse) {
  struct Case {
    const char* name;
    TextEdit edit;
    std::vector<OverlayStyle> styles;
    platform::Clock::Duration hiddenAfter;
  };
  // A replacement hides the overlay after the 350 ms minimum and a pulse of 580 ms, 930 ms in all.
  // A deletion leaves no new text to highlight, so the overlay goes as soon as the minimum is
  // over.
  const std::vector<Case> cases{
      {"a replacement", editOf(sample, u"teh", u"the"), {OverlayStyle::scanning, OverlayStyle::settled}, 350ms + 580ms},
      {"a deletion", editOf(sample, u" teh", u""), {OverlayStyle::scanning}, 350ms},
  };
  for (const auto& c : cases) {
    Bench r;
    r.field();
    r.corrector->script({.edits = {c.edit}, .outcome = readAs(CorrectionLanguage::english)});
    const auto started = r.clock.now();
    bool hidden = false;
    platform::Clock::Instant hiddenAt{};
    const auto watch = r.overlay.isVisible().observe([&](const bool& visible) {
      // Only the first time the overlay disappears counts; a later change must not overwrite the
      // time.
      if (!visible && !hidden) {
        hidden = true;
        hiddenAt = r.clock.now();
      }
    });
    r.correct();
    EXPECT_EQ(r.overlayStyles(), c.styles) << c.name;
    ASSERT_TRUE(hidden) << c.name;
    EXPECT_EQ(hiddenAt - started, c.hiddenAfter) << c.name;
  }
}

TEST_F(RunTest, UnderRetentionOffWordsAreCountedButNoEntryIsMade) {
  history.setRetention(HistoryRetention::off);
  // The last word is in no installed dictionary and is not corrected, so it is left over as an
  // unknown word.
  field(u"I saw teh zorblax");
  corrector->script({.edits = {editOf(u"I saw teh zorblax", u"teh", u"the")},
                     .outcome = readAs(CorrectionLanguage::english)});
  correct();
  EXPECT_EQ(value(), u"I saw the zorblax");
  EXPECT_THAT(entries(), IsEmpty());
  // The unknown words are kept apart from the history, so turning the retention off does not stop
  // their counting.
  EXPECT_EQ(unknownWords.counts().get().count(u"zorblax"), 1u);
}

// A long field with a typo near its end, corrected and ready to undo.
struct UndoBench : Bench {
  // The text members further down have their values before this body runs, so it can use them
  // already. The reported message is a marker for whether an undo touches it, and the calls are
  // cleared so that the tests see those of the undo alone.
  UndoBench() {
    field(longText).attributes["AXSelectedTextRange"] = TextRange{0, 0};
    corrector->script({.edits = {editOf(longText, u"teh", u"the")}, .outcome = readAs(CorrectionLanguage::english)});
    correct();
    engine->report(u"kept", "a line of the test");
    accessibility.clearCalls();
  }
  // The calls that could change the field: setting an attribute and replacing a range. Reads are
  // left out.
  std::vector<std::string> writes() const {
    std::vector<std::string> calls;
    for (const auto& call : accessibility.calls())
      if (call.starts_with("set ") || call.starts_with("replace ")) calls.push_back(call);
    return calls;
  }

  // "teh" takes the offsets 37 to 40. The text is long so that an undo that rewrites all of it
  // differs clearly from one that changes two characters.
  const std::u16string longText = u"A long field of words where a single teh was typed";
  const std::u16string correctedText = u"A long field of words where a single the was typed";
};

struct UndoTest : ::testing::Test, UndoBench {};

TEST_F(UndoTest, PutsBackOnlyTheChangedCharactersAndTheCaretAfterThem) {
  ASSERT_EQ(value(), correctedText);
  ASSERT_TRUE(engine->canRevert().get());
  revert();
  EXPECT_EQ(value(), longText);
  EXPECT_FALSE(engine->canRevert().get());
  EXPECT_EQ(engine->lastFix().get(), std::nullopt);
  // The marker is still there: an undo that works says nothing.
  EXPECT_EQ(message(), u"kept");
  // "the" back to "teh": the common prefix "…t" and suffix "…" leave "he".
  EXPECT_EQ(accessibility.node(FieldFixture::field).attributes["AXSelectedTextRange"],
            platform::AttributeValue(TextRange{40, 0}));
  // One edit: its deletion, then its insertion.
  EXPECT_EQ(callsMatching("replace "), 2u);
}

TEST_F(UndoTest, IsRefusedOnceTheFieldMovedOn) {
  struct Case {
    const char* name;
    std::function<void(UndoBench&)> change;
  };
  // Text that differs and text that cannot be read are treated alike: the engine cannot confirm
  // that its own correction is still there, so it does not write.
  const std::vector<Case> cases{
      {"text typed after the correction",
       [](UndoBench& t) { t.accessibility.node(t.FieldFixture::field).attributes["AXValue"] = t.correctedText + u"!"; }},
      {"a field that no longer answers",
       [](UndoBench& t) {
         t.accessibility.node(t.FieldFixture::field).errors["AXValue"] = platform::AccessibilityErrorKind::failed;
       }},
  };
  for (const auto& c : cases) {
    UndoBench t;
    c.change(t);
    t.revert();
    EXPECT_EQ(t.message(), u"That text has changed since Quellmar corrected it.") << c.name;
    EXPECT_EQ(t.engineLines().back(), "Refused to revert a field that moved on") << c.name;
    // The record is dropped, because the text it belongs to is gone and another try would have to
    // be refused again.
    EXPECT_FALSE(t.engine->canRevert().get()) << c.name;
    EXPECT_THAT(t.writes(), IsEmpty()) << c.name;
  }
}

TEST_F(UndoTest, OutlivesARunWithNothingToChange) {
  // A script without edits. Such a run is recorded in the history but must not replace the undo
  // record of the correction before it.
  corrector->script({.outcome = readAs(CorrectionLanguage::english)});
  correct();
  EXPECT_EQ(message(), u"Nothing to fix.");
  ASSERT_TRUE(engine->canRevert().get());
  revert();
  EXPECT_EQ(value(), longText);
}

TEST_F(UndoTest, AFailedWriteKeepsTheRecordForAnotherTry) {
  auto& node = accessibility.node(FieldFixture::field);
  // Kept so that the field can accept writes again for the second try.
  const auto settable = node.settable;
  node.settable = {};
  revert();
  EXPECT_EQ(message(), u"Quellmar could not undo that correction.");
  EXPECT_TRUE(engineLines().back().starts_with("Revert failed: ")) << engineLines().back();
  // Here the field still holds the corrected text and only the write failed, so unlike after a
  // changed text another try makes sense.
  EXPECT_TRUE(engine->canRevert().get());
  EXPECT_EQ(value(), correctedText);

  node.settable = settable;
  revert();
  EXPECT_EQ(value(), longText);
  EXPECT_FALSE(engine->canRevert().get());
}

TEST_F(UndoTest, NothingToUndoDoesNothing) {
  // The first undo uses up the record. The second has to stop before it calls the application at
  // all, not even to read the field.
  revert();
  accessibility.clearCalls();
  revert();
  EXPECT_THAT(accessibility.calls(), IsEmpty());
  EXPECT_EQ(message(), u"kept");
}

TEST_F(RunTest, UndoOfARebuiltFieldNeverWritesOverAPartThatIsNotText) {
  const std::u16string raw = u"Hi teh \uFFFC";
  field(raw);
  desktop::testing::addChildren(*this, FieldFixture::field,
                                {{u"AXStaticText", u"Hi teh "}, {u"AXImage", u"Grinning Face Emoji"}});
  const std::u16string rebuilt = u"Hi teh :Grinning Face:";
  corrector->script({.edits = {editOf(rebuilt, u"teh", u"the")}, .outcome = readAs(CorrectionLanguage::english)});
  correct();
  // The whole value went in, the image as its name.
  ASSERT_EQ(value(), u"Hi the :Grinning Face:");
  ASSERT_TRUE(engine->canRevert().get());
  // The record keeps the raw text with its replacement character, not the rebuilt one the
  // corrector saw.
  ASSERT_EQ(engine->lastFix().get()->before, raw);

  accessibility.clearCalls();
  // Going back to the raw text would mean writing the replacement character as if it were text,
  // which would not bring the image back. The undo is refused before the value is set.
  revert();
  EXPECT_EQ(message(), u"Quellmar could not undo that correction.");
  EXPECT_EQ(value(), u"Hi the :Grinning Face:");
  EXPECT_EQ(callsMatching("set "), 0u);
  // Trying again could not end differently, so the record goes, in contrast to a write that merely
  // failed.
  EXPECT_FALSE(engine->canRevert().get());
}

}  // namespace
}  // namespace quellmar
