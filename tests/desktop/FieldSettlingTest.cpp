/*
 * Checks the polling that waits for a field to show a new text, and the paste that relies on it.
 * The waits are scripted by giving the field a sequence of reads, and their length is measured on
 * the test clock. For a paste, the fake keys trigger the field's reaction: Ctrl+A starts a delay
 * before the selection shows, Ctrl+V one before the text does. The paste tests then compare the
 * result, the keys pressed and the pasteboard, which has to hold its earlier items again unless
 * another application has copied since.
 */
#include "FieldFixture.h"

#include "desktop/FieldSettling.h"
#include "desktop/PasteboardSnapshot.h"
#include "platform/input/ModifierBits.h"

#include <functional>

namespace quellmar::desktop {
namespace {

using namespace testing;
using platform::KeyChord;

// A field whose reads give `values` in turn, the last one from then on.
void readsInTurn(FieldFixture& f, std::vector<AttributeResult> values) {
  // Shared, so that copies of the handler go on counting together. Only reads of AXValue move it;
  // other attributes fall through to what makeField stored.
  auto reads = std::make_shared<std::size_t>(0);
  f.makeField(u"old").onRead = [values, reads](std::string_view name) -> std::optional<AttributeResult> {
    if (name != "AXValue") return std::nullopt;
    // With three values the reads give 0, 1, 2, 2 and so on. The list must not be empty, as size()
    // - 1 would wrap around.
    return values[std::min((*reads)++, values.size() - 1)];
  };
}

const AttributeResult unreadable = unexpectedCase(platform::AccessibilityErrorKind::timedOut);

TEST(FieldSettling, WaitForValueChangeSeesOnlyARealChange) {
  struct Case {
    const char* name;
    std::vector<AttributeResult> values;
    bool changed;
    std::size_t reads;
    std::chrono::milliseconds waited;
  };
  // The first read comes at once and each further one after 20 ms, so a change at the fourth read
  // takes 60 ms, and giving up takes 11 reads and 10 steps, 200 ms. A failed read uses up a step
  // like any other.
  const std::vector<Case> cases{
      {"changed at the first read", {u"new"}, true, 1, 0ms},
      {"changed after three steps", {u"old", u"old", u"old", u"new"}, true, 4, 60ms},
      {"never changes", {u"old"}, false, 11, 200ms},
      {"unreadable is no change", {unreadable}, false, 11, 200ms},
      {"unreadable, then changed", {unreadable, unreadable, u"new"}, true, 3, 40ms},
      {"a value of another type is no change", {AttributeValue{std::int64_t{1}}}, false, 11, 200ms},
  };
  for (const auto& c : cases) {
    FieldFixture f;
    readsInTurn(f, c.values);
    const auto start = f.clock.now();
    auto session = f.accessibility.session(1s);
    EXPECT_EQ(f.run(waitForValueChange(*session, f.clock, u"old", f.field)), c.changed) << c.name;
    EXPECT_EQ(f.callsMatching("get AXValue"), c.reads) << c.name;
    EXPECT_EQ(f.clock.now() - start, c.waited) << c.name;
  }
}

TEST(FieldSettling, WaitForValueWaitsForExactlyTheExpectedText) {
  struct Case {
    const char* name;
    std::vector<AttributeResult> values;
    bool became;
    std::size_t reads;
  };
  // Unlike the wait for a change, a readable but different text does not end this one: "other" is
  // read 11 times.
  const std::vector<Case> cases{
      {"at once", {u"new"}, true, 1},
      {"after unreadable reads", {unreadable, unreadable, u"new"}, true, 3},
      {"never", {unreadable}, false, 11},
      {"another text", {u"other"}, false, 11},
  };
  for (const auto& c : cases) {
    FieldFixture f;
    readsInTurn(f, c.values);
    auto session = f.accessibility.session(1s);
    EXPECT_EQ(f.run(waitForValue(*session, f.clock, u"new", f.field)), c.became) << c.name;
    EXPECT_EQ(f.callsMatching("get AXValue"), c.reads) << c.name;
  }
  // The same "other" that the wait above turned down ends the wait for a change, because it
  // differs from "old".
  FieldFixture f;
  readsInTurn(f, {u"other"});
  auto session = f.accessibility.session(1s);
  EXPECT_TRUE(f.run(waitForValueChange(*session, f.clock, u"old", f.field))) << "another text is a change";
}

TEST(FieldSettling, ACancelledWatcherTakesItsStepsAtOnceUnlessTheKeysAreSent) {
  // With countAsStep a cancelled sleep returns at once and still uses up a step, so the wait ends
  // with no time passed; with sleepOn the full ten steps of 20 ms go by despite the cancel.
  for (const auto mode : {OnCancelledSleep::countAsStep, OnCancelledSleep::sleepOn}) {
    FieldFixture f;
    readsInTurn(f, {u"old"});
    const auto start = f.clock.now();
    auto session = f.accessibility.session(1s);
    EXPECT_FALSE(f.run(waitForValueChange(*session, f.clock, u"old", f.field, mode), true));
    EXPECT_EQ(f.clock.now() - start, mode == OnCancelledSleep::sleepOn ? 200ms : 0ms);
  }
}

struct Paster : FieldFixture {
  // One item with three types, to show that more than the plain text comes back. The explicit
  // length keeps the zero byte, at which a plain C string would end.
  const std::vector<platform::PasteboardItemData> earlier{
      {{"text/plain;charset=utf-8", "copied"}, {"text/html", "<b>copied</b>"}, {"image/png", std::string("\x89PNG\0\1", 6)}}};

  Paster() {
    makeField(u"teh");
    pasteboard.items = earlier;
  }
  // The field shows the pasted text `after` once Ctrl+V came, and selects
  // its whole text `selecting` after Ctrl+A (never, when none).
  void fieldTakesPasteAfter(std::chrono::milliseconds after,
                            std::optional<std::chrono::milliseconds> selecting = std::chrono::milliseconds{0}) {
    // Delays run from the key press, not from the start of the test. Without this call the field
    // never reacts to a key, which some tests rely on.
    keys.onPress([this, after, selecting](const KeyChord& chord) {
      if (chord.character == U'a' && selecting) selectedBy = clock.now() + *selecting;
      if (chord.character != U'v') return;
      const auto due = clock.now() + after;
      // Replaces the handler set below, so from Ctrl+V on the selection is read from the stored
      // attribute again.
      accessibility.node(field).onRead = [this, due](std::string_view name) -> std::optional<AttributeResult> {
        if (name != "AXValue" || clock.now() < due) return std::nullopt;
        return AttributeResult(u"the");
      };
    });
    // Until selectedBy is reached, the read falls through to the stored range, which is the caret
    // at 0 unless something has set it. The range 0 to 3 is the whole of "teh".
    accessibility.node(field).onRead = [this](std::string_view name) -> std::optional<AttributeResult> {
      if (name != "AXSelectedTextRange" || !selectedBy || clock.now() < *selectedBy) return std::nullopt;
      return AttributeResult(TextRange{0, 3});
    };
  }
  std::optional<decltype(clock.now())> selectedBy;
  // Returns true once the field shows "the", and false when the put failed, the selection never
  // showed or the field ignored the keys. An error means the paste declined because the clipboard
  // could not be saved or the field no longer held "teh".
  std::expected<bool, TextWriteError> paste(bool selectAll = false, bool cancelled = false) {
    auto session = accessibility.session(1s);
    TypingWatch typing(input);
    return run(TextTarget::paste(access, *session, selectAll, u"the", u"teh", field, typing), cancelled);
  }
};

TEST(Paste, PutsTheTextOnThePasteboardAndRestoresWhatItHeld) {
  Paster p;
  p.fieldTakesPasteAfter(30ms);
  // Looks at the pasteboard during the write, since by the time paste returns the earlier items
  // are back.
  p.pasteboard.onWrite = [](platform::FakePasteboard& board) {
    EXPECT_EQ(board.items, (std::vector<platform::PasteboardItemData>{{{"text/plain;charset=utf-8", "the"}}}));
  };
  EXPECT_EQ(p.paste(), true);
  EXPECT_EQ(p.pasteboard.items, p.earlier) << "every type restored byte for byte";
  EXPECT_EQ(p.keys.pressed(), (std::vector<KeyChord>{{U'v', platform::CarbonModifier::control}}));
}

// The whole field is selected by its offsets where it shows them back at
// once (a select-all key may take effect after the paste's), else by Ctrl+A.
TEST(Paste, SelectsAllFirstWhenAsked) {
  const KeyChord selectAll{U'a', platform::CarbonModifier::control};
  const KeyChord paste{U'v', platform::CarbonModifier::control};
  for (const bool showsSelection : {true, false}) {
    SCOPED_TRACE(showsSelection ? "shows its selection" : "keeps its own selection");
    Paster p;
    p.fieldTakesPasteAfter(0ms);
    // Swallows the attempt to set the selection, so the stored range stays at the caret and Ctrl+A
    // has to do it.
    if (!showsSelection) p.accessibility.node(p.field).onSet = [](platform::FakeNode&, std::string_view, AttributeValue) {};
    EXPECT_EQ(p.paste(true), true);
    const auto expected = showsSelection ? std::vector<KeyChord>{paste} : std::vector<KeyChord>{selectAll, paste};
    EXPECT_EQ(p.keys.pressed(), expected);
  }
}

// A field that keeps its own selection is selected by Ctrl+A, and an editor
// that selects a moment after it gets the paste only once its whole text
// shows as selected: before, the paste would land at the caret beside the
// text it replaces. One that never selects gets none.
TEST(Paste, SelectsAllAndPastesOnlyOnceTheWholeFieldShowsAsSelected) {
  struct Case {
    const char* name;
    std::optional<std::chrono::milliseconds> selecting;
    bool pasted;
  };
  for (const auto& c : {Case{"selected at once", 0ms, true}, Case{"selected 120 ms later", 120ms, true},
                        Case{"never selected", std::nullopt, false}}) {
    Paster p;
    // With the set ignored, the only selection the field can show is the one that follows Ctrl+A,
    // after the delay of the case.
    p.accessibility.node(p.field).onSet = [](platform::FakeNode&, std::string_view, AttributeValue) {};
    p.fieldTakesPasteAfter(0ms, c.selecting);
    EXPECT_EQ(p.paste(true), c.pasted) << c.name;
    // Ctrl+A is expected in each case, Ctrl+V only where the selection showed up.
    std::vector<KeyChord> keys{{U'a', platform::CarbonModifier::control}};
    if (c.pasted) keys.push_back({U'v', platform::CarbonModifier::control});
    EXPECT_EQ(p.keys.pressed(), keys) << c.name;
    EXPECT_EQ(p.pasteboard.items, p.earlier) << c.name;
    EXPECT_EQ(p.logged("Declined to paste: the field did not select its whole text"), !c.pasted) << c.name;
  }
}

TEST(Paste, AFieldThatIgnoresThePasteGetsFalseAndThePasteboardBack) {
  Paster p;
  const auto start = p.clock.now();
  EXPECT_EQ(p.paste(), false);
  // The watcher's part is ten steps of 20 ms, 200 ms in all.
  EXPECT_EQ(p.clock.now() - start, 260ms) << "60 ms, then the watcher's budget";
  EXPECT_EQ(p.pasteboard.items, p.earlier);
}

// Restoring nothing has to clear the pasteboard, or the correction would stay behind on it.
TEST(Paste, AnEmptyPasteboardIsEmptyAgain) {
  Paster p;
  p.pasteboard.items.clear();
  p.fieldTakesPasteAfter(0ms);
  EXPECT_EQ(p.paste(), true);
  EXPECT_TRUE(p.pasteboard.items.empty());
}

// A paste that could not put every type back declines before it touches
// the clipboard or the field.
TEST(Paste, DeclinesWhenTheClipboardCannotBeSavedWhole) {
  struct Case {
    const char* name;
    std::function<void(Paster&)> arrange;
    std::string log;
  };
  const std::vector<Case> cases{
      {"a type without data", [](Paster& p) { p.pasteboard.unreadable = {"application/x-secret"}; },
       "Could not preserve 1 clipboard representations"},
      {"more than the byte budget",
       [](Paster& p) { p.pasteboard.items[0]["image/png"] = std::string(PasteboardSnapshot::byteBudget + 1, 'x'); },
       "Could not preserve 1 clipboard representations"},
      {"an owner that lists nothing", [](Paster& p) { p.pasteboard.silentOwner = true; },
       "The clipboard's owner did not list what it holds"},
  };
  for (const auto& c : cases) {
    Paster p;
    c.arrange(p);
    // Taken after arrange, which may itself change the items.
    const auto held = p.pasteboard.items;
    p.fieldTakesPasteAfter(0ms);
    // Asks for select-all too, so that a paste which went ahead would have had a key to press even
    // before Ctrl+V.
    EXPECT_EQ(p.paste(true), unexpectedCase(TextWriteErrorKind::clipboardIncomplete)) << c.name;
    EXPECT_TRUE(p.keys.pressed().empty()) << c.name;
    EXPECT_EQ(p.pasteboard.items, held) << c.name;
    // Equal items cannot tell a pasteboard left alone from one written and then restored; the log
    // of calls can.
    const auto taken = [](const std::string& call) { return call.starts_with("string"); };
    EXPECT_EQ(std::ranges::count_if(p.pasteboard.log, taken), 0) << c.name << ": the clipboard was never taken";
    EXPECT_TRUE(p.logged(c.log)) << c.name;
    EXPECT_TRUE(p.logged("Declined to paste, since the clipboard could not be saved whole")) << c.name;
  }
}

TEST(Paste, LeavesAloneWhatAnotherApplicationCopiedMeanwhile) {
  Paster p;
  const std::vector<platform::PasteboardItemData> theirs{{{"text/plain;charset=utf-8", "theirs"}}};
  // The copy happens as the paste key goes out, after the correction was put there and before the
  // restore. Putting the earlier items back now would destroy the newer copy.
  p.keys.onPress([&](const KeyChord&) { p.pasteboard.copyFromAnotherApplication(theirs); });
  (void)p.paste();
  EXPECT_EQ(p.pasteboard.items, theirs);
}

TEST(Paste, AFieldTypedIntoBeforeTheKeysGetsNoKeyAndThePasteboardBack) {
  Paster p;
  // Changes the field between the saving of the clipboard and the first key. The value is then
  // "tehQ" instead of the expected "teh", so not even Ctrl+A may go out: it would select the typed
  // letter for replacement.
  p.pasteboard.onWrite = [&p](platform::FakePasteboard&) {
    p.accessibility.node(p.field).attributes["AXValue"] = std::u16string(u"tehQ");
  };
  EXPECT_EQ(p.paste(true), unexpectedCase(TextWriteErrorKind::diverged));
  EXPECT_TRUE(p.keys.pressed().empty());
  EXPECT_EQ(p.pasteboard.items, p.earlier);
}

TEST(Paste, AFailedPutRestoresAndSendsNoKey) {
  Paster p;
  // Ctrl+V after a refused write would insert whatever the pasteboard held before, hence no key at
  // all.
  p.pasteboard.refuseWrites = true;
  EXPECT_EQ(p.paste(), false);
  EXPECT_TRUE(p.keys.pressed().empty());
  EXPECT_TRUE(p.logged("Could not put the correction on the pasteboard"));
}

TEST(Paste, QuittingMidPasteStillWaitsForTheFieldBeforeRestoring) {
  Paster p;
  p.fieldTakesPasteAfter(100ms);
  const auto start = p.clock.now();
  EXPECT_EQ(p.paste(false, true), true) << "cancelled before it began";
  // Ctrl+V goes out after 60 ms and the text shows 100 ms later, five steps of 20 ms. Had the
  // cancel cut the wait short, the earlier items could be back before the field had taken the
  // correction.
  EXPECT_EQ(p.clock.now() - start, 160ms);
  EXPECT_EQ(p.pasteboard.items, p.earlier);
}

TEST(Paste, ACaptureStopsAtItsTimeBudget) {
  FieldFixture f;
  f.pasteboard.items = {{{"a", "1"}, {"b", "2"}}};
  platform::FakePasteboard& board = f.pasteboard;
  auto snapshot = f.run([](FieldFixture& f, platform::FakePasteboard& board) -> asio::awaitable<PasteboardSnapshot> {
    const auto types = co_await board.itemTypes();
    // The byte budget is left whole, so only the deadline can stop the capture.
    std::size_t bytes = PasteboardSnapshot::byteBudget;
    // Already reached when the capture starts, so neither of the two small types is read.
    const auto deadline = f.clock.now();
    auto item = co_await PasteboardSnapshot::captureItem(board, 0, types->at(0), f.clock, deadline, bytes);
    co_return PasteboardSnapshot{{item.data}};
  }(f, board));
  EXPECT_TRUE(snapshot.items[0].empty()) << "nothing read past the deadline";
}

}  // namespace
}  // namespace quellmar::desktop
