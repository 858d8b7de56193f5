#include "FieldFixture.h"

#include "platform/input/ModifierBits.h"
#include "platform/text/Utf.h"

#include <map>
#include <set>

namespace quellmar::desktop {
namespace {

using namespace testing;
using platform::KeyChord;
namespace Modifier = platform::CarbonModifier;

FieldEdit edit(std::int64_t location, std::int64_t length, std::u16string replacement) {
  return {{location, length}, std::move(replacement)};
}

struct Writer : FieldFixture {
  std::expected<TextWriteMethod, TextWriteError> write(TextTarget::WriteRequest request) {
    return run(TextTarget::write(access, std::move(request)));
  }
  TextTarget::WriteRequest request(std::vector<FieldEdit> edits, const std::u16string& expected,
                                   std::u16string replacement) {
    return {std::move(edits), field, expected, false, {0, static_cast<std::int64_t>(expected.size())},
            std::move(replacement), false};
  }
  // The field selects its whole text on Ctrl+A and takes a paste of
  // whatever the pasteboard holds over its selection.
  void pasteTakes() {
    keys.onPress([this](const KeyChord& chord) {
      auto& node = accessibility.node(field);
      if (chord.character == U'a') node.attributes["AXSelectedTextRange"] = TextRange{0, static_cast<std::int64_t>(value().size())};
      if (chord.character != U'v' || pasteboard.items.empty()) return;
      const auto text = text::fromUtf8(pasteboard.items[0].begin()->second);
      auto selection = std::get<TextRange>(node.attributes["AXSelectedTextRange"]);
      if (selection.length == 0) selection = {0, static_cast<std::int64_t>(value().size())};
      platform::FakeAccessibility::replaceText(node, selection, text);
    });
  }
};

TEST(FieldWriting, WritesEditsInPlaceFromTheLastToTheFirst) {
  Writer w;
  w.makeField(u"teh cat sat on teh mat").attributes["AXSelectedTextRange"] = TextRange{22, 0};
  const auto written = w.write(w.request({edit(0, 3, u"the"), edit(15, 3, u"the"), edit(8, 3, u"sits")},
                                         u"teh cat sat on teh mat", u"the cat sits on the mat"));
  EXPECT_EQ(written, TextWriteMethod::edits);
  EXPECT_EQ(w.value(), u"the cat sits on the mat");
  EXPECT_TRUE(w.logged("Wrote 3 of 3 edits in place"));
  std::vector<std::string> replaced;
  for (const auto& call : w.accessibility.calls())
    if (call.starts_with("replace ")) replaced.push_back(call);
  // Each deletion and its insertion apart, the field read back between.
  EXPECT_EQ(replaced, (std::vector<std::string>{
                          "replace /org/a11y/atspi/accessible/field 15 3", "replace /org/a11y/atspi/accessible/field 15 0",
                          "replace /org/a11y/atspi/accessible/field 8 3", "replace /org/a11y/atspi/accessible/field 8 0",
                          "replace /org/a11y/atspi/accessible/field 0 3", "replace /org/a11y/atspi/accessible/field 0 0"}));
  EXPECT_EQ(w.callsMatching("set "), 0u) << "the selection is never moved to write";
  EXPECT_EQ(w.accessibility.node(w.field).attributes["AXSelectedTextRange"], AttributeValue(TextRange{23, 0}));
}

// The field's application is asked again before anything is written: an
// object that is no longer the read application's own is left alone, in
// place and by paste alike.
TEST(FieldWriting, WritesOnlyIntoAnObjectOfTheApplicationItWasReadIn) {
  for (const pid_t owner : {editorProcess, pid_t{43}}) {
    Writer w;
    w.makeField(u"teh cat");
    w.pasteTakes();
    w.accessibility.setOwner(w.field.application, owner);
    auto request = w.request({edit(0, 3, u"the")}, u"teh cat", u"the cat");
    request.owner = editorProcess;
    const auto written = w.write(std::move(request));
    if (owner == editorProcess) {
      EXPECT_EQ(written, TextWriteMethod::edits);
      EXPECT_EQ(w.value(), u"the cat");
      continue;
    }
    EXPECT_EQ(written, unexpectedCase(TextWriteErrorKind::focusMoved));
    EXPECT_EQ(w.value(), u"teh cat");
    EXPECT_EQ(w.callsMatching("replace "), 0u);
    EXPECT_EQ(w.callsMatching("set "), 0u);
    EXPECT_TRUE(w.keys.pressed().empty()) << "nothing pasted";
  }
}

TEST(FieldWriting, PutsBackACaretTheFieldMovedToAnInsertion) {
  Writer w;
  auto& node = w.makeField(u"teh cat");
  node.attributes["AXSelectedTextRange"] = TextRange{7, 0};
  node.onReplace = [](FakeNode& n, TextRange range, const std::u16string& text) {
    platform::FakeAccessibility::replaceText(n, range, text);
    // As a GTK 3 entry does.
    n.attributes["AXSelectedTextRange"] = TextRange{range.location + static_cast<std::int64_t>(text.size()), 0};
  };
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh cat", u"the cat")), TextWriteMethod::edits);
  EXPECT_EQ(w.value(), u"the cat");
  EXPECT_EQ(node.attributes["AXSelectedTextRange"], AttributeValue(TextRange{7, 0}));
}

// Each edit is written only once the field is seen to hold the text its
// offsets came from; one typed or inserted by another program in between
// stops the write with the edits before it in place and the typing kept.
// A change between an edit's deletion and its insertion gets the insertion
// where the change moved it: never half an edit.
TEST(FieldWriting, AFieldChangedBetweenTwoEditsStopsTheWriteBeforeTheSecond) {
  struct Case {
    const char* name;
    TextRange caret;  // where the user's keys go
    std::int64_t at;  // where the change goes: -1 at the caret
    std::u16string written;
  };
  const std::vector<Case> cases{
      {"typed at the end", {14, 0}, -1, u"teh cat sat onQ"},
      {"typed over a selection", {0, 3}, -1, u"Q cat sat on"},
      {"inserted at the start", {0, 0}, 0, u"Qteh cat sat on"},
  };
  for (const auto& c : cases) {
    for (const auto* when : {"after the first edit", "between its deletion and its insertion"}) {
      const bool midEdit = when[0] == 'b';
      Writer w;
      auto& node = w.makeField(u"teh cat sit on");
      node.attributes["AXSelectedTextRange"] = c.caret;
      node.onReplace = [&c, calls = 0, midEdit](FakeNode& n, TextRange range, const std::u16string& text) mutable {
        platform::FakeAccessibility::replaceText(n, range, text);
        if (++calls != (midEdit ? 1 : 2)) return;
        const auto selection = std::get<TextRange>(n.attributes["AXSelectedTextRange"]);
        platform::FakeAccessibility::replaceText(n, c.at < 0 ? selection : TextRange{c.at, 0}, u"Q");
      };
      EXPECT_EQ(w.write(w.request({edit(0, 3, u"the"), edit(8, 3, u"sat")}, u"teh cat sit on", u"the cat sat on")),
                unexpectedCase(TextWriteErrorKind::diverged))
          << c.name << ", " << when;
      EXPECT_EQ(text::toUtf8(w.value()), text::toUtf8(c.written)) << c.name << ", " << when;
      EXPECT_EQ(w.callsMatching("replace "), 2u) << c.name << ", " << when;
      EXPECT_TRUE(w.logged("A field changed unexpectedly mid-write, stopping")) << c.name << ", " << when;
    }
  }
}

// A replacement is a deletion and then an insertion; a field that takes only
// the deletion gets the original back, and the write goes on to the next
// method as for an ignored edit.
TEST(FieldWriting, AFieldTakingOnlyTheDeletionGetsTheOriginalBack) {
  for (const bool takesTheOriginal : {true, false}) {
    Writer w;
    auto& node = w.makeField(u"a cafe");
    node.settable = {"AXSelectedTextRange", "AXSelectedText"};
    // An ASCII-only field, as some forms are.
    node.onReplace = [takesTheOriginal](FakeNode& n, TextRange range, const std::u16string& text) {
      if (range.length > 0) platform::FakeAccessibility::replaceText(n, range, u"");
      const bool ascii = std::ranges::all_of(text, [](char16_t unit) { return unit < 0x80; });
      if (ascii && takesTheOriginal) platform::FakeAccessibility::replaceText(n, {range.location, 0}, text);
    };
    const auto written = w.write(w.request({edit(2, 4, u"café")}, u"a cafe", u"a café"));
    if (takesTheOriginal) {
      EXPECT_EQ(written, unexpectedCase(TextWriteErrorKind::ineffective)) << "no paste took";
      EXPECT_EQ(w.value(), u"a cafe");
      EXPECT_TRUE(w.logged("Field ignored an in-place edit, falling back"));
    } else {
      // Said as a write that did not all go in, not as someone else's change.
      EXPECT_EQ(written, unexpectedCase(TextWriteErrorKind::partlyWritten));
      EXPECT_EQ(w.value(), u"a ");
      EXPECT_TRUE(w.logged("Could not put back the text of an edit the field took only half of"));
    }
  }
}

// A call of the write answered too late, or never: whichever it is, the
// field ends as the write found it (the edits already in taken back, the
// last first), the caret where the user had it, and the write says the
// application took too long. Each call named as the fake logs it, counted
// from 1.
TEST(FieldWriting, ACallAnsweredLateOrNeverLeavesTheFieldAsItWas) {
  struct Case {
    const char* name;
    std::string call;
    int occurrence;
    platform::FakeCallFate fate;
  };
  using enum platform::FakeCallFate;
  // The edits go in from the last: CC (replaces 1 and 2), BB (3, 4), AA (5, 6).
  const std::vector<Case> cases{
      {"the first read", "get AXValue", 1, lost},
      {"the first deletion, lost", "replace", 1, lost},
      {"the first deletion, late", "replace", 1, late},
      {"the first insertion, late", "replace", 2, late},
      {"the first insertion, lost", "replace", 2, lost},
      {"the second edit's deletion, late", "replace", 3, late},
      {"the second edit's insertion, lost", "replace", 4, lost},
      {"the last insertion, late", "replace", 6, late},
      {"a read-back", "get AXValue", 4, lost},
      {"moving the caret back", "set AXSelectedTextRange", 1, late},
  };
  for (const auto& c : cases) {
    Writer w;
    w.accessibility.setClock(&w.clock);
    auto& node = w.makeField(u"aa bb cc");
    node.attributes["AXSelectedTextRange"] = TextRange{2, 0};
    // As a GTK 3 entry does: the caret after an insertion.
    node.onReplace = [](FakeNode& n, TextRange range, const std::u16string& text) {
      platform::FakeAccessibility::replaceText(n, range, text);
      n.attributes["AXSelectedTextRange"] = TextRange{range.location + static_cast<std::int64_t>(text.size()), 0};
    };
    node.fate = [&c, seen = 0](std::string_view call) mutable -> std::optional<platform::FakeCallFate> {
      if (call != c.call || ++seen != c.occurrence) return std::nullopt;
      return c.fate;
    };
    const auto written =
        w.write(w.request({edit(0, 2, u"AA"), edit(3, 2, u"BB"), edit(6, 2, u"CC")}, u"aa bb cc", u"AA BB CC"));
    EXPECT_EQ(written, unexpectedCase(TextWriteErrorKind::timedOut)) << c.name;
    EXPECT_EQ(w.value(), u"aa bb cc") << c.name;
    EXPECT_EQ(node.attributes["AXSelectedTextRange"], AttributeValue(TextRange{2, 0})) << c.name;
    EXPECT_FALSE(w.logged("A field changed unexpectedly mid-write, stopping")) << c.name;
  }
}

// An application that stops answering for good mid-write: the field may
// hold part of the correction, and the write says so (not that the field
// changed, nor that it was left alone); it gives up on the application
// within a bounded time.
TEST(FieldWriting, AnApplicationThatNeverAnswersAgainIsSaidToHavePartOfTheWrite) {
  Writer w;
  w.accessibility.setClock(&w.clock);
  auto& node = w.makeField(u"aa bb cc");
  node.fate = [replaces = 0](std::string_view call) mutable -> std::optional<platform::FakeCallFate> {
    if (call == "replace") ++replaces;
    if (replaces < 3) return std::nullopt;
    return platform::FakeCallFate::lost;
  };
  const auto started = w.clock.now();
  const auto written =
      w.write(w.request({edit(0, 2, u"AA"), edit(3, 2, u"BB"), edit(6, 2, u"CC")}, u"aa bb cc", u"AA BB CC"));
  EXPECT_EQ(written, unexpectedCase(TextWriteErrorKind::partlyWritten));
  EXPECT_EQ(w.value(), u"aa bb CC");
  EXPECT_TRUE(w.logged("The field's application stopped answering mid-write"));
  EXPECT_LT(w.clock.now() - started, 10s);
}

// Answers that come late, never, with an error or with what the field held
// before the last call, while the user types at the end of the field or the
// field refuses an insertion: the field ends with the whole edit or as the
// write found it, the user's keys kept, never with half of the edit. Calls
// named as the fake logs them and counted from 1; the user types just
// before a read of the value, counted among the reads that reach the field.
TEST(FieldWriting, NoAnswerNorTypingLeavesHalfAnEdit) {
  struct Fate {
    std::string call;
    int occurrence;
    platform::FakeCallFate fate;
  };
  struct Case {
    const char* name;
    std::vector<Fate> fates;
    int typedBeforeRead = 0;  // none when 0
    int staleRead = 0;        // answered with the read before it; none when 0
    bool refusesInsertions = false;
    bool takesEdits = true;
    std::u16string value;
    std::expected<TextWriteMethod, TextWriteError> written;
  };
  using enum platform::FakeCallFate;
  const auto timedOut = unexpectedCase(TextWriteErrorKind::timedOut);
  const std::vector<Case> cases{
      {"typed into once the deletion was in, the insertion refused", {}, 3, 0, true, true, u"aa bb ccQ",
       unexpectedCase(TextWriteErrorKind::diverged)},
      {"typed into once a late deletion was in", {{"replace", 1, late}}, 3, 0, false, true, u"aa bb ccQ", timedOut},
      {"typed into once an insertion was lost", {{"replace", 2, lost}}, 4, 0, false, true, u"aa bb ccQ", timedOut},
      {"the caret unread and the next read failed, nothing sent",
       {{"get AXSelectedTextRange", 1, lost}, {"get AXValue", 2, failed}}, 0, 0, false, true, u"aa bb cc", timedOut},
      {"a lost read-back, the next read still the old text", {{"get AXValue", 4, lost}}, 0, 4, false, true,
       u"aa bb cc", timedOut},
      {"a late whole value read back as the old one", {{"set AXValue", 1, late}}, 0, 3, false, false, u"aa BB cc",
       TextWriteMethod::wholeValue},
  };
  for (const auto& c : cases) {
    Writer w;
    w.accessibility.setClock(&w.clock);
    auto& node = w.makeField(u"aa bb cc");
    node.attributes["AXSelectedTextRange"] = TextRange{8, 0};
    if (!c.takesEdits) node.settable.erase("AXSelectedText");
    if (c.refusesInsertions) {
      node.onReplace = [](FakeNode& n, TextRange range, const std::u16string& text) {
        if (range.length > 0 || text != u"BB") platform::FakeAccessibility::replaceText(n, range, text);
      };
    }
    node.fate = [&c, seen = std::map<std::string, int, std::less<>>()](
                    std::string_view call) mutable -> std::optional<platform::FakeCallFate> {
      const int occurrence = ++seen[std::string(call)];
      for (const auto& fate : c.fates)
        if (fate.call == call && fate.occurrence == occurrence) return fate.fate;
      return std::nullopt;
    };
    node.onRead = [&c, &node, reads = 0, last = std::u16string(u"aa bb cc")](
                      std::string_view name) mutable -> std::optional<AttributeResult> {
      if (name != "AXValue") return std::nullopt;
      if (++reads == c.typedBeforeRead) {
        const auto caret = std::get<TextRange>(node.attributes["AXSelectedTextRange"]);
        platform::FakeAccessibility::replaceText(node, caret, u"Q");
      }
      const auto answer = std::exchange(last, std::get<std::u16string>(node.attributes["AXValue"]));
      if (reads == c.staleRead) return AttributeValue(answer);
      return std::nullopt;
    };
    auto request = w.request({edit(3, 2, u"BB")}, u"aa bb cc", u"aa BB cc");
    const auto written = w.write(std::move(request));
    EXPECT_EQ(written, c.written) << c.name;
    EXPECT_EQ(w.value(), c.value) << c.name;
  }
}

TEST(FieldWriting, RefusesWithoutEditsOrWhenTheFieldChanged) {
  {
    Writer w;
    w.makeField(u"abc");
    EXPECT_EQ(w.write(w.request({}, u"abc", u"abc")), unexpectedCase(TextWriteErrorKind::ineffective));
    EXPECT_TRUE(w.accessibility.calls().empty());
  }
  {
    Writer w;
    w.makeField(u"abc typed");
    EXPECT_EQ(w.write(w.request({edit(0, 1, u"A")}, u"abc", u"Abc")), unexpectedCase(TextWriteErrorKind::diverged));
    EXPECT_EQ(w.callsMatching("set"), 0u);
  }
}

TEST(FieldWriting, AFieldThatStopsAcceptingEditsKeepsThoseItTook) {
  Writer w;
  auto& node = w.makeField(u"aa bb cc");
  int taken = 0;
  node.onReplace = [&taken](FakeNode& n, TextRange range, const std::u16string& text) {
    // Two calls an edit (its deletion, its insertion): ignores the third
    // edit (the first by location).
    if (++taken > 4) return;
    platform::FakeAccessibility::replaceText(n, range, text);
  };
  EXPECT_EQ(w.write(w.request({edit(6, 2, u"CC"), edit(0, 2, u"AA"), edit(3, 2, u"BB")}, u"aa bb cc", u"AA BB CC")),
            TextWriteMethod::edits);
  EXPECT_EQ(w.value(), u"aa BB CC");
  EXPECT_TRUE(w.logged("Field stopped accepting edits after 2"));
}

TEST(FieldWriting, AFieldIgnoringTheFirstEditGetsTheWholeValue) {
  Writer w;
  auto& node = w.makeField(u"teh");
  node.onReplace = [](FakeNode&, TextRange, const std::u16string&) {};
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), TextWriteMethod::wholeValue);
  EXPECT_EQ(w.value(), u"the");
  EXPECT_TRUE(w.logged("Field ignored an in-place edit, falling back"));
}

TEST(FieldWriting, AFieldChangingMidWriteDiverges) {
  Writer w;
  auto& node = w.makeField(u"teh cat");
  node.onReplace = [](FakeNode& n, TextRange, const std::u16string&) { n.attributes["AXValue"] = u"something else"; };
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh cat", u"the cat")),
            unexpectedCase(TextWriteErrorKind::diverged));
  EXPECT_TRUE(w.logged("A field changed unexpectedly mid-write, stopping"));
}

TEST(FieldWriting, ARebuiltFieldIsNeverEditedInPlace) {
  Writer w;
  w.makeField(u"Hi \uFFFC");
  auto request = w.request({edit(0, 2, u"Hello")}, u"Hi \uFFFC", u"Hello :smile:");
  request.rebuilt = true;
  EXPECT_EQ(w.write(request), TextWriteMethod::wholeValue);
  EXPECT_EQ(w.value(), u"Hello :smile:");
  EXPECT_EQ(w.callsMatching("replace "), 0u);
}

TEST(FieldWriting, APartialSelectionIsPastedNotFlattened) {
  Writer w;
  auto& node = w.makeField(u"one twoo three");
  node.settable = {"AXSelectedTextRange", "AXValue"};
  auto request = w.request({edit(4, 4, u"two")}, u"one twoo three", u"two");
  request.range = {4, 4};
  request.isUserSelection = true;
  EXPECT_EQ(w.write(request), unexpectedCase(TextWriteErrorKind::wouldFlattenField)) << "the field ignores the paste";
  EXPECT_TRUE(w.logged("Declined a whole-value write: correcting 4 of 14 characters"));
  EXPECT_EQ(w.keys.pressed(), (std::vector<KeyChord>{{U'v', Modifier::control}})) << "no select-all";
  EXPECT_EQ(w.value(), u"one twoo three");

  Writer pasted;
  pasted.makeField(u"one twoo three").settable = {"AXSelectedTextRange", "AXValue"};
  pasted.pasteTakes();
  EXPECT_EQ(pasted.write(request), TextWriteMethod::paste);
  EXPECT_EQ(pasted.value(), u"one two three");
}

// Typing between the first check and the write is caught by a second read
// right before the whole value or the paste's keys.
TEST(FieldWriting, TypingDuringTheContentCheckIsNeverOverwritten) {
  for (const bool valueSettable : {true, false}) {
    Writer w;
    auto& node = w.makeField(u"teh");
    node.settable = {"AXSelectedTextRange"};
    if (valueSettable) node.settable.insert("AXValue");
    node.onRead = [&node](std::string_view name) -> std::optional<AttributeResult> {
      if (name == "AXChildren") node.attributes["AXValue"] = std::u16string(u"tehQ");
      return std::nullopt;
    };
    EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), unexpectedCase(TextWriteErrorKind::diverged));
    EXPECT_EQ(w.value(), u"tehQ");
    EXPECT_TRUE(w.keys.pressed().empty());
    EXPECT_EQ(w.callsMatching("set "), 0u) << "neither the value nor the user's caret is touched";
  }
}

// A paste replaces the selection: over a user's selection it goes ahead only
// once the field is seen to have selected the corrected range.
TEST(FieldWriting, PastesOverASelectionOnlyOnceItIsReadBack) {
  Writer w;
  auto& node = w.makeField(u"one twoo three");
  node.settable = {"AXSelectedTextRange"};
  node.onSet = [](FakeNode& n, std::string_view name, const AttributeValue&) {
    if (name == "AXSelectedTextRange") n.attributes["AXSelectedTextRange"] = TextRange{8, 0};  // as GTK 4 may
  };
  w.pasteTakes();
  auto request = w.request({edit(4, 4, u"two")}, u"one twoo three", u"two");
  request.range = {4, 4};
  request.isUserSelection = true;
  EXPECT_EQ(w.write(request), unexpectedCase(TextWriteErrorKind::ineffective));
  EXPECT_TRUE(w.keys.pressed().empty());
  EXPECT_EQ(w.value(), u"one twoo three");
  EXPECT_TRUE(w.logged("Declined to paste: the field did not select the corrected range"));
}

TEST(FieldWriting, NeitherRewritesNorPastesOverAnImage) {
  Writer w;
  auto& node = w.makeField(u"Hi \uFFFC");
  node.settable = {"AXSelectedTextRange", "AXValue"};
  AccessibleElement image{w.field.application, "/image"};
  w.accessibility.node(image).attributes = {{"AXRole", u"AXImage"}, {"AXDescription", u"a cat"}};
  node.attributes["AXChildren"] = std::vector{image};
  EXPECT_EQ(w.write(w.request({edit(0, 2, u"Ho")}, u"Hi \uFFFC", u"Ho \uFFFC")),
            unexpectedCase(TextWriteErrorKind::wouldLoseContent));
  EXPECT_TRUE(w.keys.pressed().empty());
  EXPECT_TRUE(w.logged("Declined to rewrite a field holding something a string cannot carry"));
}

TEST(FieldWriting, PastesNothingWhenTheFocusMoved) {
  Writer w;
  w.makeField(u"teh").settable = {"AXSelectedTextRange"};
  w.accessibility.setFocused(editorProcess, AccessibleElement{w.field.application, "/other"});
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), unexpectedCase(TextWriteErrorKind::focusMoved));
  EXPECT_TRUE(w.keys.pressed().empty());
  EXPECT_TRUE(w.pasteboard.log.empty());
}

// Where the session cannot paste, a field that takes no edits is left as it
// was, caret and clipboard included; one that takes edits is written as
// anywhere else.
TEST(FieldWriting, ASessionThatCannotPasteWritesOnlyFieldsThatTakeEdits) {
  struct Case {
    const char* name;
    std::set<std::string, std::less<>> settable;
    std::expected<TextWriteMethod, TextWriteError> written;
    std::u16string value;
  };
  const std::vector<Case> cases{
      {"a field without edits", {"AXSelectedTextRange"}, unexpectedCase(TextWriteErrorKind::pasteUnavailable),
       u"I saw teh cat"},
      {"a field with edits", {"AXSelectedTextRange", "AXSelectedText", "AXValue"}, TextWriteMethod::edits,
       u"I saw the cat"},
  };
  for (const auto& c : cases) {
    Writer w;
    w.access.pasteUnavailable = u"This desktop cannot paste.";
    auto& node = w.makeField(u"I saw teh cat");
    node.settable = c.settable;
    node.attributes["AXSelectedTextRange"] = TextRange{2, 0};
    w.pasteTakes();
    EXPECT_EQ(w.write(w.request({edit(6, 3, u"the")}, u"I saw teh cat", u"I saw the cat")), c.written) << c.name;
    EXPECT_EQ(w.value(), c.value) << c.name;
    EXPECT_TRUE(w.keys.pressed().empty()) << c.name;
    EXPECT_TRUE(w.pasteboard.log.empty()) << c.name;
    EXPECT_EQ(w.accessibility.node(w.field).attributes["AXSelectedTextRange"], AttributeValue(TextRange{2, 0}))
        << c.name;
    EXPECT_EQ(w.logged("Declined to paste, since this session cannot paste into another program"), !c.written)
        << c.name;
  }
}

TEST(FieldWriting, AFailedPasteOverTheWholeFieldCollapsesTheSelection) {
  Writer w;
  w.makeField(u"teh").settable = {"AXSelectedTextRange"};
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), unexpectedCase(TextWriteErrorKind::ineffective));
  EXPECT_EQ(w.keys.pressed(), (std::vector<KeyChord>{{U'v', Modifier::control}})) << "selected by its offsets";
  EXPECT_EQ(w.accessibility.node(w.field).attributes["AXSelectedTextRange"], AttributeValue(TextRange{3, 0}));
}

TEST(FieldWriting, TerminalsPasteWithShiftAndNeverOverTheirWholeText) {
  Writer w;
  w.makeField(u"ls -l teh").settable = {"AXSelectedTextRange"};
  w.accessibility.node(w.field).attributes["AXRole"] = u"AXTerminal";
  w.pasteTakes();
  auto request = w.request({edit(6, 3, u"the")}, u"ls -l teh", u"the");
  request.range = {6, 3};
  request.isUserSelection = true;
  EXPECT_EQ(w.write(request), TextWriteMethod::paste);
  EXPECT_EQ(w.keys.pressed(), (std::vector<KeyChord>{{U'v', Modifier::control | Modifier::shift}}));

  Writer whole;
  whole.makeField(u"teh").settable = {"AXSelectedTextRange"};
  whole.accessibility.node(whole.field).attributes["AXRole"] = u"AXTerminal";
  EXPECT_EQ(whole.write(whole.request({edit(0, 3, u"the")}, u"teh", u"the")),
            unexpectedCase(TextWriteErrorKind::ineffective));
  EXPECT_TRUE(whole.keys.pressed().empty()) << "Ctrl+A would reach the shell";
  EXPECT_TRUE(whole.pasteboard.log.empty());
  EXPECT_TRUE(whole.logged("Declined to paste over a whole terminal, which cannot select it"));
}

TEST(FieldWriting, ApplyEditFitsOnlyWholeCharactersOfTheText) {
  const std::u16string text = u"a😀b";  // the emoji is two units
  EXPECT_EQ(TextTarget::applyEdit(u"x", text, {0, 1}), u"x😀b");
  EXPECT_EQ(TextTarget::applyEdit(u"x", text, {1, 2}), u"axb");
  EXPECT_EQ(TextTarget::applyEdit(u"x", text, {4, 0}), u"a😀bx");
  for (const TextRange range : {TextRange{2, 1}, TextRange{1, 1}, TextRange{4, 1}, TextRange{-1, 1}, TextRange{0, -1}})
    EXPECT_EQ(TextTarget::applyEdit(u"x", text, range), std::nullopt) << range.location << "," << range.length;
}

}  // namespace
}  // namespace quellmar::desktop
