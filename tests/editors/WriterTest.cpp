// LibreOffice Writer (its GTK 3 face): a correction written into the caret's
// paragraph leaves nothing selected, so the user's next key only adds itself.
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

class Writer : public EditorFields, public ::testing::WithParamInterface<WriterCase> {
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
      if (!target && target.error().kind == TextTargetError::Kind::empty) press("x");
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

}  // namespace
}  // namespace quellmar::desktop::testing
