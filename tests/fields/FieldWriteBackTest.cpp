// Writing corrections back into real GTK 3, GTK 4 and Qt fields.
#include "DesktopFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

namespace quellmar::desktop::testing {
namespace {

// One correction of a whole field. The edits' ranges are {location, length} in UTF-16 units of the
// original `text`, not of the text as earlier edits leave it.
struct WriteCase {
  const char* name;
  Toolkit toolkit;
  FieldKind kind;
  std::u16string text;
  std::vector<FieldEdit> edits;
  std::u16string written;
};

void PrintTo(const WriteCase& given, std::ostream* out) { *out << given.name; }

class FieldWriteBack : public DesktopFields, public ::testing::WithParamInterface<WriteCase> {
 protected:
  // Builds the request for a target whose range is the whole field: the replacement starts from
  // all of `target.text` and the edits count from its start. A selection's target would need its
  // offsets shifted first.
  TextTarget::WriteRequest requestFor(const TextTarget& target, const std::vector<FieldEdit>& edits) {
    std::u16string replacement = target.text;
    auto sorted = edits;
    FieldEdit::sortByLocation(sorted);
    // Applied from the last to the first, so that a change of length leaves the offsets still to
    // come valid. In "Helo wrold", putting in "Hello" first would move "wrold" from 5 to 6, and
    // the edit at {5, 5} would miss it.
    for (auto edit = sorted.rbegin(); edit != sorted.rend(); ++edit)
      replacement = *TextTarget::applyEdit(edit->replacement, replacement, edit->range);
    return {edits, target.element, target.rawValue, false, target.range, replacement, target.isUserSelection};
  }
};

// The edits land one by one, each confirmed by reading the field back, and
// the user's caret (at the end) stays at the end.
TEST_P(FieldWriteBack, WritesEditsInPlace) {
  const auto& given = GetParam();
  auto host = startHost({given.toolkit, given.kind, given.text});
  ASSERT_TRUE(host);
  const auto end = static_cast<std::int64_t>(given.text.size());
  // An empty selection makes the resolve return the whole field as its range, which requestFor
  // relies on.
  ASSERT_TRUE(host->select(end, end));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();

  auto written = await(TextTarget::write(*access_, requestFor(*target, given.edits)));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::edits);
  const auto state = host->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), text::toUtf8(given.written));
  // The caret has to move with the text's length: in Gtk3Entry it starts at 10 and must end at 11.
  const auto caret = static_cast<std::int64_t>(given.written.size());
  EXPECT_EQ(std::pair(state->selectionStart, state->selectionEnd), std::pair(caret, caret));
  EXPECT_TRUE(keys_.pressed().empty()) << "nothing was pasted";
}

// The emoji fills units 3 and 4, so "thier" starts at 6 and "wrold" at 12; counted in code points
// they would be at 5 and 11.
const std::u16string emojiText = u"Hi 😀 thier wrold";

INSTANTIATE_TEST_SUITE_P(
    Hosts, FieldWriteBack,
    ::testing::Values(
        WriteCase{"Gtk3Entry", Toolkit::gtk3, FieldKind::entry, u"Helo wrold", {{{0, 4}, u"Hello"}, {{5, 5}, u"world"}},
                  u"Hello world"},
        WriteCase{"Gtk3ViewAfterEmoji", Toolkit::gtk3, FieldKind::view, emojiText,
                  {{{6, 5}, u"their"}, {{12, 5}, u"world"}}, u"Hi 😀 their world"},
        WriteCase{"Gtk3ViewLines", Toolkit::gtk3, FieldKind::view, u"frist\r\nsecnod",
                  {{{0, 5}, u"first"}, {{7, 6}, u"second"}}, u"first\r\nsecond"},
        WriteCase{"Gtk4Entry", Toolkit::gtk4, FieldKind::entry, emojiText, {{{12, 5}, u"world"}}, u"Hi 😀 thier world"},
        WriteCase{"Gtk4ViewAfterEmoji", Toolkit::gtk4, FieldKind::view, emojiText,
                  {{{6, 5}, u"their"}, {{12, 5}, u"world"}}, u"Hi 😀 their world"},
        WriteCase{"QtEntryAfterEmoji", Toolkit::qt, FieldKind::entry, emojiText, {{{6, 5}, u"their"}},
                  u"Hi 😀 their wrold"},
        WriteCase{"QtView", Toolkit::qt, FieldKind::view, u"one\ntow 😀\nthree", {{{4, 3}, u"two"}},
                  u"one\ntwo 😀\nthree"}),
    caseName<::testing::TestParamInfo<WriteCase>>);

}  // namespace
}  // namespace quellmar::desktop::testing
