// Browsers' fields, in Chromium, Firefox ESR and GNOME Web: a textarea
// written by the paste alone where the browser ignores EditableText, and
// rich fields (contenteditable) of several paragraphs, read as their paragraphs' text
// joined by line breaks and written edit by edit into the paragraph that
// holds each, or left alone where an edit would merge two of them.
#include "DesktopFields.h"
#include "EditorCommands.h"

#include "pipeline/TextDiff.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/text/Utf.h"
#include "support/CommandOutput.h"

#include <fstream>
#include <set>

namespace quellmar::desktop::testing {
namespace {

using namespace std::chrono_literals;
using quellmar::testing::EditorCommand;

struct Browser {
  const char* name;
  const char* program;
  EditorCommand (*command)(const std::string& page, const std::string& folder);
};

void PrintTo(const Browser& given, std::ostream* out) { *out << given.name; }

EditorCommand chromium(const std::string& page, const std::string& folder) {
  return quellmar::testing::chromiumCommand(page, folder);
}

EditorCommand gnomeWeb(const std::string& page, const std::string& /*folder*/) {
  return quellmar::testing::gnomeWebCommand(page);
}

const Browser chromiumBrowser{"Chromium", "chromium", chromium};
const Browser firefoxBrowser{"Firefox", "firefox-esr", quellmar::testing::firefoxCommand};
const Browser gnomeWebBrowser{"GnomeWeb", "epiphany-browser", gnomeWeb};

class BrowserField : public DesktopFields, public ::testing::WithParamInterface<Browser> {
 protected:
  void SetUp() override {
    DesktopFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system(("command -v " + std::string(GetParam().program) + " >/dev/null").c_str()) != 0)
      GTEST_SKIP() << GetParam().program << " is not installed";
    useTheSessionsClipboardAndKeys();
  }

  // The browser showing `body`, whose element of id "field" is focused and
  // then given `selection` (a script statement), once the field reads as
  // `ready` says.
  template <class Ready>
  bool open(const std::string& body, const std::string& selection, Ready ready) {
    const auto page = (folder_.path() / "page.html").string();
    std::ofstream(page) << "<!doctype html><html><body>" << body
                        << "<script>const field = document.getElementById('field'); field.focus();"
                        << "const s = getSelection(); const p = field.querySelectorAll('p');" << selection
                        << "</script></body></html>";
    const auto command = GetParam().command(page, folder_.path().string());
    auto started = quellmar::testing::DesktopProcess::start(command.argv, command.environment, true, 30s);
    EXPECT_TRUE(started) << started.error();
    if (!started) return false;
    process_ = std::move(*started);
    // The page's tree comes a moment after the window.
    const bool read = waitUntil([&] {
      auto target = resolve();
      return target && ready(*target);
    });
    EXPECT_TRUE(read) << "the page's field never came up: "
                      << (resolve() ? text::toUtf8(resolve()->text) : resolve().error().description());
    return read;
  }

  TemporaryFolder folder_;
  std::unique_ptr<quellmar::testing::DesktopProcess> process_;
};

// A textarea takes the paste: no call the browser would ignore is waited out
// first, and the user's clipboard is back afterwards.
TEST_P(BrowserField, WritesATextareaWithoutWaitingOutIgnoredCalls) {
  ASSERT_TRUE(open("<textarea id=field rows=4 cols=40>Hello wrold from a browser</textarea>", "",
                   [](const TextTarget& target) { return target.text == u"Hello wrold from a browser"; }));
  ASSERT_EQ(std::system("printf 'mine' | xclip -selection clipboard -i"), 0);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();

  auto written = await(TextTarget::write(*access_, {{{{6, 5}, u"world"}}, target->element, target->rawValue, false,
                                                    target->range, u"Hello world from a browser", false}));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::paste);
  EXPECT_EQ(text::toUtf8(settledText(*target, u"Hello world from a browser")), "Hello world from a browser");
  EXPECT_FALSE(logged("Field ignored an in-place edit, falling back"));
  EXPECT_FALSE(logged("Whole-value write was accepted but changed nothing, falling back"));
  EXPECT_EQ(quellmar::testing::commandOutput("xclip -selection clipboard -o"), "mine");
}

// Firefox hands an assistive program a field's text and bounds only a moment
// after its first question about each: the first read of a browser that
// nothing has looked at yet still holds the field's text, and its overlay
// has somewhere to show, whether the page's focus was heard or the window
// is searched for it (GNOME Web's page lies in its web process, below an
// object of the window that says it is hidden).
TEST_P(BrowserField, ReadsAFieldOnTheFirstLookAtTheBrowser) {
  const auto page = (folder_.path() / "page.html").string();
  std::ofstream(page) << "<!doctype html><html><body><textarea id=field>Helo from the first look</textarea><script>"
                         "document.getElementById('field').focus(); document.title = 'loaded'</script></body></html>";
  const auto command = GetParam().command(page, folder_.path().string());
  auto started = quellmar::testing::DesktopProcess::start(command.argv, command.environment, true, 30s);
  ASSERT_TRUE(started) << started.error();
  process_ = std::move(*started);
  // Its window is named once the page is up; its objects are left alone.
  ASSERT_TRUE(waitUntil([] {
    return quellmar::testing::commandOutput("xdotool getactivewindow getwindowname 2>/dev/null").starts_with("loaded");
  }));
  for (const bool heard : {true, false}) {
    SCOPED_TRACE(heard ? "its focus heard" : "the window searched");
    if (!heard) {
      ASSERT_NO_FATAL_FAILURE(forgetWhatWasHeard());
    }
    const auto target = resolve();
    ASSERT_TRUE(target) << target.error().description();
    EXPECT_EQ(target->text, u"Helo from the first look");
    EXPECT_FALSE(target->rects.empty());
  }
}

struct RichCase {
  const char* name;
  std::string selection;  // a script statement over the page's selection `s` and paragraphs `p`
  std::u16string text;    // as read
  TextRange range;        // the corrected range as read: a selection of the user's, or all
  std::vector<FieldEdit> edits;
  // The field once written and "X" typed; none: the write is refused and
  // the field left as it was.
  std::optional<std::u16string> typed;
};


const std::string twoParagraphs = "<div id=field contenteditable=true><p>Teh frist one</p><p>A secnod one</p></div>";
const std::u16string twoLines = u"Teh frist one\nA secnod one";

class RichFields : public BrowserField {};

// Each edit lands in its own paragraph (a deletion too, which a paste of
// nothing would not write), the two stay paragraphs, the caret
// goes back where the user had it (after the corrected selection), and
// nothing is left selected: the next key only adds itself. An edit over
// the break between them is refused before anything is written.
TEST_P(RichFields, WritesEachEditIntoItsParagraphOrNothing) {
  for (const auto& given : std::vector<RichCase>{
           {"CaretInTheSecondParagraph",
            "const r = document.createRange(); r.setStart(p[1].firstChild, 2); s.removeAllRanges(); s.addRange(r);",
            twoLines,
            {0, 26},
            {{{16, 6}, u"second"}, {{0, 3}, u"The"}, {{4, 5}, u"first"}},
            u"The first one\nA Xsecond one"},
           {"SelectionAcrossTheParagraphs",
            "const r = document.createRange(); r.setStart(p[0].firstChild, 4); r.setEnd(p[1].firstChild, 8);"
            "s.removeAllRanges(); s.addRange(r);",
            twoLines,
            {4, 18},
            {{{4, 5}, u"first"}, {{16, 6}, u"second"}},
            u"Teh first one\nA secondX one"},
           {"DeletionAtTheEndOfAParagraph",
            "const r = document.createRange(); r.setStart(p[0].firstChild, 3); s.removeAllRanges(); s.addRange(r);",
            twoLines,
            {0, 26},
            {{{22, 4}, u""}},
            u"TehX frist one\nA secnod"},
           {"EditOverTheBreak", "", twoLines, {0, 26}, {{{4, 5}, u"first"}, {{12, 3}, u"e A"}}, std::nullopt},
       }) {
    SCOPED_TRACE(given.name);
    process_.reset();
    ASSERT_TRUE(open(twoParagraphs, given.selection,
                     [](const TextTarget& target) { return target.text.find(u'\n') != std::u16string::npos; }));
    auto target = resolve();
    ASSERT_TRUE(target) << target.error().description();
    ASSERT_EQ(text::toUtf8(target->text), text::toUtf8(given.text));
    ASSERT_NE(target->text, target->rawValue);
    EXPECT_EQ(target->range, given.range);
    EXPECT_EQ(target->isUserSelection, given.range.length < static_cast<std::int64_t>(given.text.size()));

    auto written = await(TextTarget::write(*access_, {given.edits, target->element, target->rawValue, true,
                                                      target->range, u"", target->isUserSelection, target->text}));
    if (!given.typed) {
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().kind(), TextWriteErrorKind::wouldFlattenField);
      EXPECT_EQ(text::toUtf8(currentText(*target)), text::toUtf8(given.text));
      continue;
    }
    ASSERT_TRUE(written) << written.error().description();
    EXPECT_EQ(*written, TextWriteMethod::edits);
    ASSERT_EQ(std::system("xdotool key --delay 10 X"), 0);
    EXPECT_EQ(text::toUtf8(settledText(*target, *given.typed)), text::toUtf8(*given.typed));
  }
}

// The undo of such a write goes back paragraph by paragraph, as the run's
// undo writes it: the field holds exactly what it held before.
TEST_P(RichFields, TakesAWriteBackParagraphByParagraph) {
  ASSERT_TRUE(open(twoParagraphs, "",
                   [](const TextTarget& target) { return target.text.find(u'\n') != std::u16string::npos; }));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  auto written = await(TextTarget::write(*access_, {{{{16, 6}, u"second"}, {{4, 5}, u"first"}}, target->element,
                                                    target->rawValue, true, target->range, u"", false, target->text}));
  ASSERT_TRUE(written) << written.error().description();
  const std::u16string corrected = u"Teh first one\nA second one";
  ASSERT_EQ(text::toUtf8(settledText(*target, corrected)), text::toUtf8(corrected));

  std::vector<FieldEdit> back;
  for (const auto& edit : TextDiff::minimalEditsByLine(corrected, target->text))
    back.push_back({{static_cast<std::int64_t>(edit.location), static_cast<std::int64_t>(edit.length)},
                    edit.replacement});
  ASSERT_EQ(back.size(), 2U);
  auto undone = await(TextTarget::write(*access_, {back, target->element, target->rawValue, true,
                                                   {0, static_cast<std::int64_t>(corrected.size())}, target->text,
                                                   false, corrected}));
  ASSERT_TRUE(undone) << undone.error().description();
  EXPECT_EQ(text::toUtf8(settledText(*target, target->text)), text::toUtf8(target->text));
}

// The clock of the session, typing `keys` into the focused field as the
// first wait of a paste's length begins: the user's keys while the
// correction waits on the clipboard.
class TypingAtThePaste final : public platform::Clock {
 public:
  explicit TypingAtThePaste(std::string keys) : keys_(std::move(keys)) {}
  Instant now() const override { return clock_.now(); }

 protected:
  asio::awaitable<void> waitUntil(Instant deadline) override {
    if (!keys_.empty() && deadline - now() >= 50ms) {
      EXPECT_EQ(std::system(("xdotool type --delay 20 '" + keys_ + "'").c_str()), 0);
      keys_.clear();
    }
    co_await clock_.sleepUntil(deadline);
  }

 private:
  platform::SystemClock clock_;
  std::string keys_;
};

// Keys typed while an edit is on its way go where the user typed them, at
// the end of the second paragraph, and never over the word the edit
// replaces: each word is as it was or corrected.
TEST_P(RichFields, KeysTypedDuringTheWriteStayWhereTheyWereTyped) {
  ASSERT_TRUE(open(twoParagraphs,
                   "const r = document.createRange(); r.setStart(p[1].firstChild, 12); s.removeAllRanges();"
                   "s.addRange(r);",
                   [](const TextTarget& target) { return target.text.find(u'\n') != std::u16string::npos; }));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_EQ(target->caret, 26);
  const std::vector<FieldEdit> edits{{{0, 3}, u"The"}, {{4, 5}, u"first"}, {{16, 6}, u"second"}};
  const std::string typed = "qz";
  TypingAtThePaste clock(typed);
  FieldAccess typing{*accessibility_, *workspace_, *x11Pasteboard_, input_->syntheticKeys(), input_->rawMonitor(),
                     clock, getpid()};
  (void)await(TextTarget::write(typing, {edits, target->element, target->rawValue, true, target->range, u"", false,
                                         target->text}));

  std::set<std::string> sound;
  for (unsigned subset = 0; subset < 1U << edits.size(); ++subset) {
    std::u16string text = target->text;
    for (std::size_t index = edits.size(); index-- > 0;)
      if (subset & (1U << index)) text = *TextTarget::applyEdit(edits[index].replacement, text, edits[index].range);
    sound.insert(text::toUtf8(text) + typed);
  }
  std::u16string now;
  waitUntil([&] { return sound.contains(text::toUtf8(now = currentText(*target))); });
  EXPECT_TRUE(sound.contains(text::toUtf8(now))) << text::toUtf8(now);
}

const auto browserName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Browsers, BrowserField, ::testing::Values(chromiumBrowser, firefoxBrowser, gnomeWebBrowser),
                         browserName);
INSTANTIATE_TEST_SUITE_P(Browsers, RichFields, ::testing::Values(chromiumBrowser, firefoxBrowser), browserName);

}  // namespace
}  // namespace quellmar::desktop::testing
