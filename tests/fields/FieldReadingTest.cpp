// Reading the focused field of real GTK 3, GTK 4 and Qt hosts over AT-SPI.
#include "DesktopFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"
#include "BusMonitor.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quellmar::desktop::testing {
namespace {

using Kind = TextTargetErrorKind;

// One host field to read back. The same text and offsets serve as the host's setup and as the
// expected result, so a new case needs no separate expectation.
struct ReadCase {
  const char* name;
  Toolkit toolkit;
  FieldKind kind;
  std::u16string text;
  // UTF-16 selection set in the host; equal ends are a caret.
  std::int64_t start;
  // Exclusive, as `end - start` is taken for the length: 9 to 14 must be read as the range {9, 5}.
  std::int64_t end;
  // Whether the toolkit gives character extents, so the overlay traces the
  // text rather than covering the whole field.
  bool traced = true;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const ReadCase& given, std::ostream* out) { *out << given.name; }

// DesktopFields already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class FieldReading : public DesktopFields, public ::testing::WithParamInterface<ReadCase> {};

// The text, the range and the caret as the field holds them, in UTF-16,
// whatever unit its toolkit counts in.
TEST_P(FieldReading, ReadsTextSelectionAndCaret) {
  const auto& given = GetParam();
  auto host = startHost({given.toolkit, given.kind, given.text});
  ASSERT_TRUE(host);
  // Set before the resolve, which reports the selection the field has at that moment.
  ASSERT_TRUE(host->select(given.start, given.end));

  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  // Compared as UTF-8 so that a failure prints readable text instead of a list of UTF-16 code
  // units.
  EXPECT_EQ(text::toUtf8(target->text), text::toUtf8(given.text));
  EXPECT_EQ(target->owner, host->pid());
  // With only a caret, the range to correct is the whole field: "Hello wrold" with the caret at 5
  // gives {0, 11} and keeps 5 apart in `caret`. With a selection, the range is just what the user
  // selected.
  if (given.start == given.end) {
    EXPECT_FALSE(target->isUserSelection);
    EXPECT_EQ(target->caret, given.start);
    EXPECT_EQ(target->range, (TextRange{0, static_cast<std::int64_t>(given.text.size())}));
  } else {
    EXPECT_TRUE(target->isUserSelection);
    EXPECT_EQ(target->range, (TextRange{given.start, given.end - given.start}));
  }
  // On the screen, inside the host's window, whatever the toolkit counts from.
  const auto window = quellmar::testing::activeWindowGeometry();
  ASSERT_TRUE(window);
  const auto [x, y, width, height] = *window;
  // Without this check an empty list would pass the loop below without testing a single rectangle.
  ASSERT_FALSE(target->rects.empty());
  for (const auto& rect : target->rects) {
    EXPECT_GT(rect.size.width * rect.size.height, 0);
    EXPECT_GE(rect.minX(), x);
    EXPECT_GE(rect.minY(), y);
    EXPECT_LE(rect.maxX(), x + width);
    EXPECT_LE(rect.maxY(), y + height);
  }
  // Checked both ways: a traced case fails if the fallback was logged, and an untraced one fails
  // if it was not. The log capture belongs to the fixture, so messages of earlier cases do not
  // count.
  EXPECT_EQ(logged("Overlay falling back to the whole field"), !given.traced);
}

// Offsets differ by unit after the first emoji, which takes two UTF-16 units (3 and 4) but is one
// code point: "there" is 6 to 11 in UTF-16 and 5 to 10 in code points. The family is three emoji
// and two joiners, eight units from 18, so a caret right after it is at 26.
const std::u16string mixed = u"Hi 😀 there é, 東京 👩‍👩‍👧 done";

// Most offsets lie past a character that toolkits may count differently. In the CRLF case "\r\n"
// takes units 10 and 11, so 12 to 18 is "second"; in QtView 8 to 10 is the two halves of one
// emoji. Case names become part of the test names and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Hosts, FieldReading,
    ::testing::Values(ReadCase{"Gtk3EntryCaret", Toolkit::gtk3, FieldKind::entry, u"Hello wrold", 5, 5},
                      ReadCase{"Gtk3EntryAfterEmoji", Toolkit::gtk3, FieldKind::entry, mixed, 9, 14},
                      ReadCase{"Gtk3ViewCrLf", Toolkit::gtk3, FieldKind::view, u"first line\r\nsecond lnie", 12, 18},
                      ReadCase{"Gtk3ViewAfterZwjSequence", Toolkit::gtk3, FieldKind::view, mixed, 26, 26},
                      ReadCase{"Gtk4Entry", Toolkit::gtk4, FieldKind::entry, mixed, 6, 11, false},
                      ReadCase{"Gtk4View", Toolkit::gtk4, FieldKind::view, mixed, 14, 14},
                      ReadCase{"QtEntry", Toolkit::qt, FieldKind::entry, mixed, 6, 11},
                      ReadCase{"QtView", Toolkit::qt, FieldKind::view, u"one\ntwo 😀\nthree", 8, 10}),
    caseName<::testing::TestParamInfo<ReadCase>>);

struct RefusalCase {
  const char* name;
  Toolkit toolkit;
  FieldKind kind;
  std::u16string text;
  // The exact reason matters, not just that the read failed: a password field reported as merely
  // empty would fail its case.
  Kind expected;
};

void PrintTo(const RefusalCase& given, std::ostream* out) { *out << given.name; }

class FieldRefusal : public DesktopFields, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FieldRefusal, RefusesWhatCannotBeCorrected) {
  const auto& given = GetParam();
  auto host = startHost({given.toolkit, given.kind, given.text});
  ASSERT_TRUE(host);
  // Started after the host and before the resolve, so that it can record the Text calls the
  // resolve makes.
  auto textCalls = quellmar::testing::BusMonitor::start("org.a11y.atspi.Text");
  ASSERT_TRUE(textCalls) << textCalls.error();
  auto target = resolve();
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error().kind(), given.expected) << target.error().description();
  // A password's text is never asked for, not even its length.
  if (given.expected == Kind::secureField) {
    EXPECT_EQ((*textCalls)->calls(), "");
  }
  // The error carries the field's length in UTF-16 units, 20000 in the one such case.
  if (given.expected == Kind::tooLong) {
    EXPECT_EQ(target.error().count(), static_cast<std::int64_t>(given.text.size()));
  }
}

// Gtk3Blank holds characters, but whitespace alone counts as empty since there is nothing to
// correct.
INSTANTIATE_TEST_SUITE_P(
    Hosts, FieldRefusal,
    ::testing::Values(RefusalCase{"Gtk3ReadOnly", Toolkit::gtk3, FieldKind::readOnly, u"read only", Kind::notEditable},
                      RefusalCase{"QtReadOnly", Toolkit::qt, FieldKind::readOnly, u"read only", Kind::notEditable},
                      RefusalCase{"Gtk3Password", Toolkit::gtk3, FieldKind::password, u"secret", Kind::secureField},
                      RefusalCase{"Gtk4Password", Toolkit::gtk4, FieldKind::password, u"secret", Kind::secureField},
                      RefusalCase{"QtPassword", Toolkit::qt, FieldKind::password, u"secret", Kind::secureField},
                      RefusalCase{"Gtk3Blank", Toolkit::gtk3, FieldKind::view, u" \n\t ", Kind::empty},
                      RefusalCase{"Gtk3TooLong", Toolkit::gtk3, FieldKind::view, std::u16string(20000, u'a'),
                                  Kind::tooLong}),
    caseName<::testing::TestParamInfo<RefusalCase>>);

// Applications that are not on the accessibility bus have no focused field,
// and the user is told why.
TEST_F(DesktopFields, FindsNoFieldInApplicationsOffTheBus) {
  {
    // The block ends this terminal's object before the next host starts, so the second half of the
    // test does not run beside it.
    auto terminal = quellmar::testing::DesktopProcess::start({"xterm"});
    ASSERT_TRUE(terminal) << terminal.error();
    auto target = resolve();
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().kind(), Kind::notShown) << target.error().description();
    EXPECT_EQ(target.error().message(),
              "Quellmar cannot read fields in XTerm yet: it shows none to assistive programs. If it was started "
              "before accessibility was switched on, restart it.");
  }
  // NO_AT_BRIDGE=1 keeps GTK 3 from loading its accessibility bridge, so an otherwise ordinary
  // entry is missing from the bus.
  auto host = startHost({Toolkit::gtk3, FieldKind::entry, u"no bridge", false, {{"NO_AT_BRIDGE", "1"}}, false});
  ASSERT_TRUE(host);
  auto target = resolve();
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error().kind(), Kind::notShown) << target.error().description();
}

// A terminal says so, for the paste to use the terminal's own chord.
TEST_F(DesktopFields, TellsATerminalByItsRole) {
  auto host = startHost({Toolkit::gtk3, FieldKind::view, u"ls -l", true});
  ASSERT_TRUE(host);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  // The role is asked for in a session of its own, using the element that the resolve returned.
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
  EXPECT_EQ(await(TextTarget::stringAttribute(*session, "AXRole", target->element)), u"AXTerminal");
}

// Our own windows are read in process, without a call to ourselves.
TEST_F(DesktopFields, ReadsAndWritesAFieldOfItsOwnWindows) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The layout hands the field to `window` as its parent, which deletes it; `window` itself lives
  // on the stack.
  auto* field = new QLineEdit(QStringLiteral("Our own fiedl 😀 here"));
  layout->addWidget(field);
  window.resize(480, 120);
  window.show();
  window.activateWindow();
  field->setFocus();
  // Takes a start and a length, unlike the host's select, which takes two ends: this selects
  // "own", units 4 to 7.
  field->setSelection(4, 3);
  // Activation is up to the window manager and arrives later as events, so resolving at once could
  // still find another window active.
  ASSERT_TRUE(waitUntil([&] { return quellmar::testing::activeWindowProcess() == getpid() && field->hasFocus(); }));

  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(target->element.application, "");
  EXPECT_EQ(target->text, u"Our own fiedl 😀 here");
  EXPECT_EQ(target->range, (TextRange{4, 3}));
  EXPECT_TRUE(target->isUserSelection);

  // The typo is at 8 with length 5, outside the selected "own", so the request names the whole
  // field, {0, 21}, and says it is no user selection. The emoji counts as two of the 21 units.
  TextTarget::WriteRequest request{{{{8, 5}, u"field"}}, target->element, target->rawValue, false, {0, 21},
                                   u"Our own field 😀 here", false};
  auto written = await(TextTarget::write(*access_, request));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::edits);
  EXPECT_EQ(field->text().toStdU16String(), u"Our own field 😀 here");
}

}  // namespace
}  // namespace quellmar::desktop::testing
