// GNOME Web (WebKitGTK): a page's fields live in a web process of their own,
// started by the browser and embedded in its tree. A textarea and a
// contenteditable are found there and written by the paste (WebKit's fields
// take no EditableText calls): each ends holding exactly the correction, the
// caret where the run puts it and nothing selected, so the user's next key
// only adds itself there. The page's own text, holding the focus and a caret
// or a selection, is left alone.
#include "DesktopFields.h"
#include "EditorCommands.h"

#include "platform/text/Utf.h"
#include "support/CommandOutput.h"

#include <fstream>

namespace quellmar::desktop::testing {
namespace {

using namespace std::chrono_literals;

struct PageCase {
  const char* name;
  std::string body;       // holds the element of id "field"
  std::string selection;  // a script statement over `field` once focused
  std::u16string text;
  TextRange range;  // the corrected range as read: a selection of the user's, or all
  std::vector<FieldEdit> edits;
  std::u16string typed;  // the field once written, the caret placed and "X" typed
};

void PrintTo(const PageCase& given, std::ostream* out) { *out << given.name; }

class GnomeWebPage : public DesktopFields {
 protected:
  void SetUp() override {
    DesktopFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v epiphany-browser >/dev/null") != 0) GTEST_SKIP() << "GNOME Web is not installed";
    useTheSessionsClipboardAndKeys();
  }

  // GNOME Web showing `body`, whose element of id "field" is focused and
  // then given `selection` (a script statement over `field`).
  void open(const std::string& body, const std::string& selection) {
    const auto page = (folder_.path() / "page.html").string();
    std::ofstream(page) << "<!doctype html><html><body>" << body
                        << "<script>const field = document.getElementById('field'); field.focus();" << selection
                        << "document.title = 'loaded'</script></body></html>";
    const auto command = quellmar::testing::gnomeWebCommand(page);
    auto started = quellmar::testing::DesktopProcess::start(command.argv, command.environment, true, 40s);
    ASSERT_TRUE(started) << started.error();
    browser_ = std::move(*started);
  }

  TemporaryFolder folder_;
  std::unique_ptr<quellmar::testing::DesktopProcess> browser_;
};

class GnomeWebField : public GnomeWebPage, public ::testing::WithParamInterface<PageCase> {};

TEST_P(GnomeWebField, WritesThePageFieldExactlyWithTheCaretInPlace) {
  const auto& given = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(given.body, given.selection));
  // The page's tree comes a moment after the window.
  std::optional<TextTarget> target;
  ASSERT_TRUE(waitUntil([&] {
    auto read = resolve();
    if (read && read->text == given.text && read->range == given.range) target = std::move(*read);
    return target.has_value();
  })) << "the page's field never came up: "
      << (resolve() ? text::toUtf8(resolve()->text) : resolve().error().description());
  EXPECT_EQ(target->isUserSelection, given.range.length < static_cast<std::int64_t>(given.text.size()));
  ASSERT_EQ(std::system("printf 'mine' | xclip -selection clipboard -i"), 0);

  auto replacement = given.text.substr(static_cast<std::size_t>(given.range.location),
                                       static_cast<std::size_t>(given.range.length));
  auto inRange = given.edits;
  for (auto& edit : inRange) edit.range.location -= given.range.location;
  FieldEdit::sortByLocation(inRange);
  for (auto edit = inRange.rbegin(); edit != inRange.rend(); ++edit)
    replacement = *TextTarget::applyEdit(edit->replacement, replacement, edit->range);
  auto written = await(TextTarget::write(*access_, {given.edits, target->element, target->rawValue, false,
                                                    target->range, replacement, target->isUserSelection}));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::paste);
  const auto corrected = *TextTarget::applyEdit(replacement, given.text, given.range);
  EXPECT_EQ(text::toUtf8(settledText(*target, corrected)), text::toUtf8(corrected));
  EXPECT_EQ(quellmar::testing::commandOutput("xclip -selection clipboard -o"), "mine");

  // As the run puts it: at the old caret's place in the new text, or after
  // the corrected selection.
  const auto caret = target->isUserSelection || !target->caret
                         ? target->range.location + static_cast<std::int64_t>(replacement.size())
                         : FieldEdit::mapOffset(*target->caret, given.edits);
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
  await(session->setAttribute(target->element, "AXSelectedTextRange", TextRange{caret, 0}));
  EXPECT_TRUE(waitUntil([&] {
    auto fresh = accessibility_->session(platform::Accessibility::messagingTimeout);
    return await(TextTarget::rangeAttribute(*fresh, "AXSelectedTextRange", target->element)) == TextRange{caret, 0};
  })) << "nothing selected that the user did not select";
  saveScreen(std::string("gnome-web-") + given.name);
  ASSERT_EQ(std::system("xdotool key --delay 10 X"), 0);
  EXPECT_EQ(text::toUtf8(settledText(*target, given.typed)), text::toUtf8(given.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeWebField,
    ::testing::Values(
        PageCase{"TextareaCaretInTheMiddle",
                 "<textarea id=field rows=4 cols=40>Teh cat sat on teh mat</textarea>",
                 "field.setSelectionRange(8, 8);",
                 u"Teh cat sat on teh mat",
                 {0, 22},
                 {{{0, 3}, u"The"}, {{15, 3}, u"the"}},
                 u"The cat Xsat on the mat"},
        PageCase{"TextareaSelectedTypo",
                 "<textarea id=field rows=4 cols=40>Hello wrold from a browser</textarea>",
                 "field.setSelectionRange(6, 11);",
                 u"Hello wrold from a browser",
                 {6, 5},
                 {{{6, 5}, u"world"}},
                 u"Hello worldX from a browser"},
        PageCase{"ContentEditableCaretAtTheEnd",
                 "<div id=field contenteditable=true>I recieve teh mail</div>",
                 "const r = document.createRange(); r.selectNodeContents(field); r.collapse(false);"
                 "getSelection().removeAllRanges(); getSelection().addRange(r);",
                 u"I recieve teh mail",
                 {0, 18},
                 {{{2, 7}, u"receive"}, {{10, 3}, u"the"}},
                 u"I receive the mailX"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadOnlyCase {
  const char* name;
  std::string body;       // holds the element of id "field"
  std::string selection;  // a script statement over `field` once focused
};

void PrintTo(const ReadOnlyCase& given, std::ostream* out) { *out << given.name; }

class GnomeWebReadOnly : public GnomeWebPage, public ::testing::WithParamInterface<ReadOnlyCase> {};

// A page's own text that holds the focus and the caret or a selection is no
// field: its text says it cannot be edited (as a document in design mode
// says it can), so it is read and never written.
TEST_P(GnomeWebReadOnly, LeavesFocusedPageTextWithACaretAlone) {
  ASSERT_NO_FATAL_FAILURE(open(GetParam().body, GetParam().selection));
  // The page's focus comes a moment after the window.
  auto read = resolve();
  waitUntil([&] {
    read = resolve();
    return read || read.error().kind() == TextTargetErrorKind::notEditable;
  });
  ASSERT_FALSE(read) << "taken for a field: " << text::toUtf8(read->text);
  EXPECT_EQ(read.error().kind(), TextTargetErrorKind::notEditable) << read.error().description();
  saveScreen(std::string("gnome-web-read-only-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeWebReadOnly,
    ::testing::Values(
        ReadOnlyCase{"FocusableDivWithACaret", "<div id=field tabindex=0>Teh cat sat on the mat.</div>",
                     "getSelection().collapse(field.firstChild, 5);"},
        ReadOnlyCase{"FocusedBodyWithAWordSelected",
                     "<p>Teh cat sat on the mat.</p><script>document.body.id = 'field'; document.body.tabIndex = -1;"
                     "</script>",
                     "const r = document.createRange(); r.setStart(field.firstChild.firstChild, 4);"
                     "r.setEnd(field.firstChild.firstChild, 7); getSelection().removeAllRanges(); "
                     "getSelection().addRange(r);"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellmar::desktop::testing
