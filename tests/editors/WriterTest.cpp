// LibreOffice Writer (its GTK 3 face): a correction written into the caret's
// paragraph leaves nothing selected, so the user's next key only adds itself;
// the overlay's bounds lie over the text they trace.
#include "EditorFields.h"
#include "EditorCommands.h"
#include "TestCaseName.h"

namespace quellmar::desktop::testing {
namespace {

struct WriterCase {
  const char* name;
  std::string keys;  // how the user puts the caret or selects
  std::vector<FieldEdit> edits;
  std::u16string typed;  // the paragraph once the correction is in and "X" typed
};

void PrintTo(const WriterCase& given, std::ostream* out) { *out << given.name; }

const std::u16string paragraph = u"The quik brown fox jumsp over teh lazy dog.";

class WriterDocument : public EditorFields {
 protected:
  void SetUp() override {
    EditorFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto command = quellmar::testing::writerCommand(folder().string());
    useEditor(command.argv.front(), command.argv, command.environment);
    if (IsSkipped() || HasFatalFailure()) return;
    // A new document's empty paragraph is no field to correct yet; keys
    // before the document has the focus are lost.
    ASSERT_TRUE(waitUntil([&] {
      auto target = resolve();
      if (!target && target.error().kind() == TextTargetErrorKind::empty) press("x");
      return target.has_value();
    })) << "the document never came up: " << resolve().error().description();
  }

  // The paragraph holds `text` only.
  void show(const std::u16string& text) {
    auto target = resolve();
    ASSERT_TRUE(target) << target.error().description();
    auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
    await(session->setAttribute(target->element, "AXValue", text));
    ASSERT_TRUE(fieldHolding(text));
  }
};

class Writer : public WriterDocument, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(Writer, LeavesNothingSelectedForTheNextKey) {
  const auto& given = GetParam();
  ASSERT_NO_FATAL_FAILURE(show(paragraph));
  press(given.keys);
  auto target = fieldHolding(paragraph);
  ASSERT_TRUE(target);
  ASSERT_TRUE(writeAndPlaceCaret(*target, given.edits));
  EXPECT_TRUE(logged("Wrote " + std::to_string(given.edits.size()) + " of " + std::to_string(given.edits.size()) +
                     " edits in place"));
  press("X");
  EXPECT_TRUE(fieldHolding(given.typed)) << text::toUtf8(resolve()->text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Writer,
    ::testing::Values(
        WriterCase{"CaretAtTheEnd",
                   "End",
                   {{{4, 4}, u"quick"}, {{19, 5}, u"jumps"}, {{30, 3}, u"the"}},
                   u"The quick brown fox jumps over the lazy dog.X"},
        WriterCase{"SelectedTypo", selectingKeys(30, 3), {{{30, 3}, u"the"}},
                   u"The quik brown fox jumsp over theX lazy dog."}),
    caseName<::testing::TestParamInfo<WriterCase>>);

// Writer flags the paragraph the caret left as focused too: the one that
// holds the caret is read and corrected, never the next one, whether its
// focus was heard or the window is searched for it.
TEST_F(WriterDocument, CorrectsTheParagraphThatHoldsTheCaret) {
  const std::u16string first = u"I will definately come becuase I can.";
  const std::u16string second = u"The second paragraph stays as it is.";
  for (const bool heard : {true, false}) {
    SCOPED_TRACE(heard ? "its focus heard" : "the window searched");
    press("ctrl+a BackSpace x");
    ASSERT_NO_FATAL_FAILURE(show(first));
    press("End Return");
    ASSERT_EQ(std::system(("xdotool type --delay 10 '" + text::toUtf8(second) + "'").c_str()), 0);
    ASSERT_TRUE(fieldHolding(second));
    press("Up End");
    if (!heard) {
      ASSERT_NO_FATAL_FAILURE(forgetWhatWasHeard());
    }
    auto target = fieldHolding(first);
    ASSERT_TRUE(target) << "read instead: " << (resolve() ? text::toUtf8(resolve()->text) : resolve().error().description());
    EXPECT_EQ(target->caret, static_cast<std::int64_t>(first.size()));
    ASSERT_TRUE(writeAndPlaceCaret(*target, {{{7, 10}, u"definitely"}, {{23, 7}, u"because"}}));
    press("X");
    EXPECT_TRUE(fieldHolding(u"I will definitely come because I can.X")) << text::toUtf8(resolve()->text);
    press("Down");
    EXPECT_TRUE(fieldHolding(second)) << "the next paragraph changed: " << text::toUtf8(resolve()->text);
  }
  saveScreen("writer-caret-paragraph-corrected");
}

// A click at the middle of a word's bounds puts the caret in that word: the
// bounds are where the text is on the screen, not a title bar above it.
TEST_F(WriterDocument, BoundsOfAWordLieOverIt) {
  const std::u16string above = u"The first paragraph stays above.";
  const std::u16string below = u"The second one holds the word here.";
  ASSERT_NO_FATAL_FAILURE(show(above));
  press("End Return");
  ASSERT_EQ(std::system(("xdotool type --delay 10 '" + text::toUtf8(below) + "'").c_str()), 0);
  auto target = fieldHolding(below);
  ASSERT_TRUE(target);
  const TextRange word{static_cast<std::int64_t>(below.find(u"word")), 4};
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
  const auto bounds = await(TextTarget::bounds(*session, word, target->element));
  ASSERT_TRUE(bounds);

  const auto middle = [](double from, double length) { return std::to_string(static_cast<int>(from + length / 2)); };
  ASSERT_EQ(std::system(("xdotool mousemove " + middle(bounds->origin.x, bounds->size.width) + " " +
                         middle(bounds->origin.y, bounds->size.height) + " click 1")
                            .c_str()),
            0);
  ASSERT_TRUE(waitUntil([&] {
    auto clicked = resolve();
    return clicked && (clicked->text != below || clicked->caret != target->caret);
  })) << "a click over the word at " << bounds->origin.x << "," << bounds->origin.y << " changed nothing";
  const auto clicked = resolve();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(text::toUtf8(clicked->text), text::toUtf8(below)) << "the click went to another paragraph";
  ASSERT_TRUE(clicked->caret) << "the click put the caret outside the paragraph";
  EXPECT_GE(*clicked->caret, word.location);
  EXPECT_LE(*clicked->caret, word.end());
}

}  // namespace
}  // namespace quellmar::desktop::testing
