#include "FieldFixture.h"

#include "platform/input/ModifierBits.h"
#include "platform/text/Utf.h"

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
  // The field takes a paste of whatever the pasteboard holds over its selection.
  void pasteTakes() {
    keys.onPress([this](const KeyChord& chord) {
      if (chord.character != U'v' || pasteboard.items.empty()) return;
      auto& node = accessibility.node(field);
      const auto text = text::fromUtf8(pasteboard.items[0].begin()->second);
      if (std::get<TextRange>(node.attributes["AXSelectedTextRange"]).length == 0)
        node.attributes["AXSelectedTextRange"] = TextRange{0, static_cast<std::int64_t>(value().size())};
      node.onSet = nullptr;
      (void)run(accessibility.session(1s)->setAttribute(field, "AXSelectedText", text));
    });
  }
};

TEST(FieldWriting, WritesEditsInPlaceFromTheLastToTheFirst) {
  Writer w;
  w.makeField(u"teh cat sat on teh mat");
  const auto written = w.write(w.request({edit(0, 3, u"the"), edit(15, 3, u"the"), edit(8, 3, u"sits")},
                                         u"teh cat sat on teh mat", u"the cat sits on the mat"));
  EXPECT_EQ(written, TextWriteMethod::edits);
  EXPECT_EQ(w.value(), u"the cat sits on the mat");
  EXPECT_TRUE(w.logged("Wrote 3 of 3 edits in place"));
  std::vector<std::string> ranges;
  for (const auto& call : w.accessibility.calls())
    if (call.starts_with("set AXSelectedTextRange")) ranges.push_back(call);
  EXPECT_EQ(ranges.size(), 3u);
}

TEST(FieldWriting, RefusesWithoutEditsOrWhenTheFieldChanged) {
  {
    Writer w;
    w.makeField(u"abc");
    EXPECT_EQ(w.write(w.request({}, u"abc", u"abc")), std::unexpected(TextWriteError::ineffective));
    EXPECT_TRUE(w.accessibility.calls().empty());
  }
  {
    Writer w;
    w.makeField(u"abc typed");
    EXPECT_EQ(w.write(w.request({edit(0, 1, u"A")}, u"abc", u"Abc")), std::unexpected(TextWriteError::diverged));
    EXPECT_EQ(w.callsMatching("set"), 0u);
  }
}

TEST(FieldWriting, AFieldThatStopsAcceptingEditsKeepsThoseItTook) {
  Writer w;
  auto& node = w.makeField(u"aa bb cc");
  int taken = 0;
  node.onSet = [&taken](FakeNode& n, std::string_view name, const AttributeValue& value) {
    if (name != "AXSelectedText") {
      n.attributes.insert_or_assign(std::string(name), value);
      return;
    }
    if (++taken > 2) return;  // ignores the third (the first by location)
    auto& text = std::get<std::u16string>(n.attributes["AXValue"]);
    const auto range = std::get<TextRange>(n.attributes["AXSelectedTextRange"]);
    text.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length),
                 std::get<std::u16string>(value));
  };
  EXPECT_EQ(w.write(w.request({edit(6, 2, u"CC"), edit(0, 2, u"AA"), edit(3, 2, u"BB")}, u"aa bb cc", u"AA BB CC")),
            TextWriteMethod::edits);
  EXPECT_EQ(w.value(), u"aa BB CC");
  EXPECT_TRUE(w.logged("Field stopped accepting edits after 2"));
}

TEST(FieldWriting, AFieldIgnoringTheFirstEditGetsTheWholeValue) {
  Writer w;
  auto& node = w.makeField(u"teh");
  node.onSet = [](FakeNode& n, std::string_view name, const AttributeValue& value) {
    if (name != "AXSelectedText") n.attributes.insert_or_assign(std::string(name), value);
  };
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), TextWriteMethod::wholeValue);
  EXPECT_EQ(w.value(), u"the");
  EXPECT_TRUE(w.logged("Field ignored an in-place edit, falling back"));
}

TEST(FieldWriting, AFieldChangingMidWriteDiverges) {
  Writer w;
  auto& node = w.makeField(u"teh cat");
  node.onSet = [](FakeNode& n, std::string_view name, const AttributeValue& value) {
    if (name == "AXSelectedText") {
      n.attributes["AXValue"] = u"something else";
    } else {
      n.attributes.insert_or_assign(std::string(name), value);
    }
  };
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh cat", u"the cat")),
            std::unexpected(TextWriteError::diverged));
  EXPECT_TRUE(w.logged("A field changed unexpectedly mid-write, stopping"));
}

TEST(FieldWriting, ARebuiltFieldIsNeverEditedInPlace) {
  Writer w;
  w.makeField(u"Hi \uFFFC");
  auto request = w.request({edit(0, 2, u"Hello")}, u"Hi \uFFFC", u"Hello :smile:");
  request.rebuilt = true;
  EXPECT_EQ(w.write(request), TextWriteMethod::wholeValue);
  EXPECT_EQ(w.value(), u"Hello :smile:");
  EXPECT_EQ(w.callsMatching("set AXSelectedText "), 0u);
}

TEST(FieldWriting, APartialSelectionIsPastedNotFlattened) {
  Writer w;
  auto& node = w.makeField(u"one twoo three");
  node.settable = {"AXSelectedTextRange", "AXValue"};
  auto request = w.request({edit(4, 4, u"two")}, u"one twoo three", u"two");
  request.range = {4, 4};
  request.isUserSelection = true;
  EXPECT_EQ(w.write(request), std::unexpected(TextWriteError::wouldFlattenField)) << "the field ignores the paste";
  EXPECT_TRUE(w.logged("Declined a whole-value write: correcting 4 of 14 characters"));
  EXPECT_EQ(w.keys.pressed(), (std::vector<KeyChord>{{U'v', Modifier::control}})) << "no select-all";
  EXPECT_EQ(w.value(), u"one twoo three");

  Writer pasted;
  pasted.makeField(u"one twoo three").settable = {"AXSelectedTextRange", "AXValue"};
  pasted.pasteTakes();
  EXPECT_EQ(pasted.write(request), TextWriteMethod::paste);
  EXPECT_EQ(pasted.value(), u"one two three");
}

TEST(FieldWriting, NeitherRewritesNorPastesOverAnImage) {
  Writer w;
  auto& node = w.makeField(u"Hi \uFFFC");
  node.settable = {"AXSelectedTextRange", "AXValue"};
  AccessibleElement image{w.field.application, "/image"};
  w.accessibility.node(image).attributes = {{"AXRole", u"AXImage"}, {"AXDescription", u"a cat"}};
  node.attributes["AXChildren"] = std::vector{image};
  EXPECT_EQ(w.write(w.request({edit(0, 2, u"Ho")}, u"Hi \uFFFC", u"Ho \uFFFC")),
            std::unexpected(TextWriteError::wouldLoseContent));
  EXPECT_TRUE(w.keys.pressed().empty());
  EXPECT_TRUE(w.logged("Declined to rewrite a field holding something a string cannot carry"));
}

TEST(FieldWriting, PastesNothingWhenTheFocusMoved) {
  Writer w;
  w.makeField(u"teh").settable = {"AXSelectedTextRange"};
  w.accessibility.setFocused(editorProcess, AccessibleElement{w.field.application, "/other"});
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), std::unexpected(TextWriteError::focusMoved));
  EXPECT_TRUE(w.keys.pressed().empty());
  EXPECT_TRUE(w.pasteboard.log.empty());
}

TEST(FieldWriting, AFailedPasteOverTheWholeFieldCollapsesTheSelection) {
  Writer w;
  w.makeField(u"teh").settable = {"AXSelectedTextRange"};
  EXPECT_EQ(w.write(w.request({edit(0, 3, u"the")}, u"teh", u"the")), std::unexpected(TextWriteError::ineffective));
  EXPECT_EQ(w.keys.pressed(), (std::vector<KeyChord>{{U'a', Modifier::control}, {U'v', Modifier::control}}));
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
            std::unexpected(TextWriteError::ineffective));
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
