// GNOME Text Editor (GTK 4): a typo the user selected, and typos around the
// caret, are written exactly, and the user's next key lands at the caret.
#include "EditorFields.h"
#include "TestCaseName.h"

#include <fstream>

namespace quellmar::desktop::testing {
namespace {

struct EditorCase {
  const char* name;
  std::u16string text;
  std::string keys;  // how the user puts the caret or selects
  std::vector<FieldEdit> edits;
  std::u16string typed;  // the text once the correction is in and "X" typed
};

void PrintTo(const EditorCase& given, std::ostream* out) { *out << given.name; }

class TextEditorWindow : public EditorFields {
 protected:
  void SetUp() override {
    EditorFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto file = (folder() / "notes.txt").string();
    std::ofstream(file) << "notes\n";
    useEditor("gnome-text-editor", {"gnome-text-editor", "--standalone", "--ignore-session", file},
              {{"GSK_RENDERER", "cairo"}});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return resolve().has_value(); })) << "the editor's view never came up";
  }

  // The document holds `text` only, the caret at its start.
  void show(const std::u16string& text) {
    auto target = resolve();
    ASSERT_TRUE(target) << target.error().description();
    auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
    await(session->setAttribute(target->element, "AXValue", text));
    await(session->setAttribute(target->element, "AXSelectedTextRange", TextRange{0, 0}));
    ASSERT_TRUE(fieldHolding(text));
  }
};

class TextEditor : public TextEditorWindow, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(TextEditor, WritesTheCorrectionExactlyAndTheNextKeyAtTheCaret) {
  const auto& given = GetParam();
  ASSERT_NO_FATAL_FAILURE(show(given.text));
  press(given.keys);
  auto target = fieldHolding(given.text);
  ASSERT_TRUE(target);
  ASSERT_TRUE(writeAndPlaceCaret(*target, given.edits));
  press("X");
  EXPECT_TRUE(fieldHolding(given.typed)) << text::toUtf8(resolve()->text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEditor,
    ::testing::Values(EditorCase{"SelectedTypo", u"I may seperate it", selectingKeys(6, 8), {{{6, 8}, u"separate"}},
                                 u"I may separateX it"},
                      EditorCase{"TyposAroundTheCaret", u"Teh cat sat on teh mat", selectingKeys(8, 0),
                                 {{{0, 3}, u"The"}, {{15, 3}, u"the"}}, u"The cat Xsat on the mat"}),
    caseName<::testing::TestParamInfo<EditorCase>>);

// GTK 4.8 marks neither the Save As dialog nor the main window active: the
// dialog's name entry is found all the same, whether its focus was heard or
// the windows are searched for it, and its name is corrected exactly.
TEST_F(TextEditorWindow, CorrectsTheNameInTheSaveAsDialog) {
  for (const bool heard : {true, false}) {
    SCOPED_TRACE(heard ? "its focus heard" : "the windows searched");
    press("ctrl+shift+s");
    ASSERT_TRUE(fieldHolding(u"notes.txt")) << "the dialog's name never came up";
    press("ctrl+a");
    ASSERT_EQ(std::system("xdotool type --delay 20 'teh notes.txt'"), 0);
    if (!heard) {
      ASSERT_NO_FATAL_FAILURE(forgetWhatWasHeard());
    }
    auto target = fieldHolding(u"teh notes.txt");
    ASSERT_TRUE(target) << "read instead: " << (resolve() ? text::toUtf8(resolve()->text) : resolve().error().description());
    EXPECT_EQ(target->caret, 13);
    ASSERT_TRUE(writeAndPlaceCaret(*target, {{{0, 3}, u"the"}}));
    press("X");
    EXPECT_TRUE(fieldHolding(u"the notes.txtX")) << text::toUtf8(resolve()->text);
    saveScreen(std::string("text-editor-save-as-") + (heard ? "heard" : "searched"));
    press("Escape");
    ASSERT_TRUE(waitUntil([&] {
      auto back = resolve();
      return back && back->text != u"the notes.txtX";
    })) << "the dialog did not close";
  }
}

}  // namespace
}  // namespace quellmar::desktop::testing
