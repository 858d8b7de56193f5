// Chromium's fields: a textarea without EditableText, written by a paste
// through the real clipboard and synthetic keys, and a contenteditable
// whose image is one of its parts.
#include "DesktopFields.h"
#include "desktop/FrontmostApplicationWaker.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "support/CommandOutput.h"
#include "support/EditorCommands.h"

#include "platform/text/Utf.h"
#include "platform/workspace/ApplicationDirectory.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <fstream>

extern char** environ;

namespace quellmar::desktop::testing {
namespace {

using Kind = TextTargetErrorKind;

using quellmar::testing::commandOutput;

// A one-pixel image that stands for an emoji, as chat applications draw them.
constexpr const char* pixel = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

enum class Started {
  withAccessibilityForced,  // --force-renderer-accessibility
  asPeopleStartIt,          // no flag, after the session switched accessibility on
  beforeAccessibility,      // no flag, while the session had accessibility off
};

// Sets the session's accessibility switch; true when the bus took it.
bool switchAccessibility(bool on) {
  return std::system((std::string("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                                   "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "
                                   "variant:boolean:") +
                      (on ? "true" : "false") + " >/dev/null")
                         .c_str()) == 0;
}

class ChromiumFields : public DesktopFields {
 protected:
  void SetUp() override {
    DesktopFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v chromium >/dev/null") != 0) GTEST_SKIP() << "chromium is not installed";
    useTheSessionsClipboardAndKeys();
  }

  // Chromium showing `body` with the element of id "field" focused, with its
  // page's accessibility forced on or as people start it.
  std::unique_ptr<quellmar::testing::DesktopProcess> startBrowser(const std::string& body, Started started) {
    const auto page = (folder_.path() / "page.html").string();
    std::ofstream(page) << "<!doctype html><html><body>" << body
                        << "<script>document.getElementById('field').focus()</script></body></html>";
    const auto command = quellmar::testing::chromiumCommand(page, folder_.path().string(),
                                                            started == Started::withAccessibilityForced);
    auto browser = quellmar::testing::DesktopProcess::start(command.argv, command.environment, started != Started::beforeAccessibility);
    EXPECT_TRUE(browser) << browser.error();
    return browser ? std::move(*browser) : nullptr;
  }

  std::unique_ptr<quellmar::testing::DesktopProcess> openPage(const std::string& body,
                                                              Started started = Started::withAccessibilityForced) {
    auto browser = startBrowser(body, started);
    if (!browser) return nullptr;
    // The page's tree comes a moment after the window.
    EXPECT_TRUE(waitUntil([&] { return resolve().has_value(); })) << "the page's field never came up";
    return browser;
  }

  TextTarget::WriteRequest requestFor(const TextTarget& target, FieldEdit edit) {
    auto replacement = *TextTarget::applyEdit(edit.replacement, target.text, edit.range);
    return {{std::move(edit)}, target.element, target.rawValue, false, target.range, replacement, false};
  }

  TemporaryFolder folder_;
};

// What the clipboard holds when the paste starts.
enum class Clipboard { html, huge, silent };

struct PasteCase {
  const char* name;
  const char* layout;  // setxkbmap -layout, the first group active
  Clipboard clipboard;
};

void PrintTo(const PasteCase& given, std::ostream* out) { *out << given.name; }

class ChromiumPaste : public ChromiumFields, public ::testing::WithParamInterface<PasteCase> {
 protected:
  void TearDown() override {
    if (owner_ > 0) {
      ::kill(owner_, SIGKILL);
      waitpid(owner_, nullptr, 0);
    }
    [[maybe_unused]] const int restored = std::system("setxkbmap -layout us");
  }
  // xclip owning the clipboard with `file` as `type`, in the background.
  void own(const std::string& type, const std::string& file) {
    const char* argv[] = {"sh", "-c", "exec xclip -quiet -selection clipboard -t \"$0\" -i \"$1\" >/dev/null 2>&1",
                          type.c_str(), file.c_str(), nullptr};
    posix_spawnp(&owner_, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    ASSERT_TRUE(waitUntil([] { return !commandOutput("xclip -selection clipboard -o -t TARGETS 2>/dev/null").empty(); }));
  }
  pid_t owner_ = -1;
};

// The textarea lacks EditableText, so the correction is pasted: the
// clipboard is put back afterwards. A clipboard that cannot be kept whole
// (too large, or its owner silent) is never taken: the paste is declined
// and the field and the user's clipboard stay as they were.
TEST_P(ChromiumPaste, PastesIntoATextareaAndPutsTheClipboardBack) {
  const auto& given = GetParam();
  ASSERT_EQ(std::system(("setxkbmap -layout " + std::string(given.layout)).c_str()), 0);
  auto browser = openPage("<textarea id=field rows=4 cols=40>Hello wrold from Chromium</textarea>");
  ASSERT_TRUE(browser);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(target->text, u"Hello wrold from Chromium");

  const auto html = std::string("<b>kept</b> \xc3\xa9");
  const auto huge = std::size_t{64 << 20} + 1;  // more than the snapshot keeps in all
  const auto file = (folder_.path() / "clipboard").string();
  if (given.clipboard == Clipboard::huge) {
    std::ofstream(file, std::ios::binary) << std::string(huge, 'x');
    own("image/png", file);
  } else {
    std::ofstream(file, std::ios::binary) << html;
    own("text/html", file);
    if (given.clipboard == Clipboard::silent) ::kill(owner_, SIGSTOP);
  }

  auto written = await(TextTarget::write(*access_, requestFor(*target, {{6, 5}, u"world"})));
  auto after = resolve();
  ASSERT_TRUE(after);
  if (given.clipboard == Clipboard::html) {
    ASSERT_TRUE(written) << written.error().description();
    EXPECT_EQ(*written, TextWriteMethod::paste);
    EXPECT_EQ(after->text, u"Hello world from Chromium");
    EXPECT_EQ(commandOutput("xclip -selection clipboard -o -t text/html"), html) << "restored byte for byte";
    return;
  }
  EXPECT_EQ(written, unexpectedCase(TextWriteErrorKind::clipboardIncomplete));
  EXPECT_EQ(after->text, u"Hello wrold from Chromium");
  if (given.clipboard == Clipboard::silent) ::kill(owner_, SIGCONT);
  // xclip drops requests while it sends the rest of the transfer we gave
  // up on: ask again until it answers.
  const auto read = given.clipboard == Clipboard::huge ? "timeout 2 xclip -selection clipboard -o -t image/png | wc -c"
                                                       : "timeout 2 xclip -selection clipboard -o -t text/html";
  const auto expected = given.clipboard == Clipboard::huge ? std::to_string(huge) + "\n" : html;
  std::string kept;
  for (int tries = 0; tries < 5 && kept != expected; ++tries) kept = commandOutput(read);
  EXPECT_EQ(kept, expected) << "still the owner's";
}

INSTANTIATE_TEST_SUITE_P(Clipboards, ChromiumPaste,
                         ::testing::Values(PasteCase{"HtmlUs", "us", Clipboard::html},
                                           PasteCase{"HtmlFrench", "fr", Clipboard::html},
                                           PasteCase{"HtmlRussianFirst", "ru,us", Clipboard::html},
                                           PasteCase{"TooLargeToKeep", "us", Clipboard::huge},
                                           PasteCase{"SilentOwner", "us", Clipboard::silent}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChromiumFields, RebuildsAContentEditableFromItsTextAndImage) {
  auto browser = openPage(std::string("<div id=field contenteditable=true>Hi <img alt='Grinning Face Emoji' src='") +
                          pixel + "' width=16 height=16> there</div>");
  ASSERT_TRUE(browser);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(text::toUtf8(target->text), "Hi :Grinning Face: there");
  EXPECT_NE(target->rawValue, target->text);
  EXPECT_TRUE(logged("Rebuilt the field from its parts, which its value does not carry whole"));
}

// Started without flags after accessibility was switched on, Chromium
// shows its windows with nothing inside them until a program reads an
// object's attributes, as assistive programs do: the first resolve wakes it
// and reads its field, which is then corrected like any other. The field
// is named as Chromium's, so the app lists match it.
TEST_F(ChromiumFields, ReadsAndCorrectsAFieldOfAChromiumStartedWithoutFlags) {
  auto browser = startBrowser("<textarea id=field rows=4 cols=40>Helo from a plain start</textarea>",
                              Started::asPeopleStartIt);
  ASSERT_TRUE(browser);
  // Its bare window comes first; looking at its windows does not wake it.
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
  ASSERT_TRUE(waitUntil([&] {
    const auto front = workspace_->frontmostApplication();
    return front && front->bundleID == "chromium" &&
           await(session->shown(front->processID)) == platform::AccessibilitySession::Shown::windowsOnly;
  })) << "no bare Chromium window in front";

  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(target->text, u"Helo from a plain start");
  EXPECT_EQ(target->bundleID, "chromium");
  EXPECT_TRUE(logged("Asked chromium to show what is inside its windows"));
  const auto messages = logs_.messages();
  EXPECT_NE(std::ranges::find_if(messages, [](const std::string& line) { return line.starts_with("Target in chromium: "); }),
            messages.end());

  auto written = await(TextTarget::write(*access_, requestFor(*target, {{0, 4}, u"Hello"})));
  ASSERT_TRUE(written) << written.error().description();
  auto after = resolve();
  ASSERT_TRUE(after) << after.error().description();
  EXPECT_EQ(after->text, u"Hello from a plain start");

  const auto denied = await(TextTarget::resolve(*access_, {"chromium"}, {}));
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error(), TextTargetError::appDenied("chromium"));
  EXPECT_TRUE(await(TextTarget::resolve(*access_, {}, {"chromium"})));
  const auto installed = platform::systemApplicationDirectory().application("chromium");
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->displayName, u"Chromium Web Browser") << "the name its history rows show";
}

// Woken as its window comes to the front, a Chromium started without flags
// shows its field before any correction asks for it.
TEST_F(ChromiumFields, ShowsItsFieldOnceItsWindowComesToTheFront) {
  desktop::FrontmostApplicationWaker waker(asio::any_io_executor(platform::EventLoopExecutor(*loop_)),
                                           *accessibility_, *workspace_, clock_, getpid());
  auto browser = startBrowser("<textarea id=field>Shown before asking</textarea>", Started::asPeopleStartIt);
  ASSERT_TRUE(browser);
  // Only what does not wake it is asked for here.
  EXPECT_TRUE(waitUntil([&] {
    auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
    const auto focused = await(session->focusedElement(browser->pid()));
    return focused && await(TextTarget::stringAttribute(*session, "AXValue", *focused)) == u"Shown before asking";
  })) << "its field never showed";
}

// Started before, it never joins the accessibility bus: the run says so.
TEST_F(ChromiumFields, SaysThatAChromiumStartedBeforeAccessibilityNeedsARestart) {
  ASSERT_TRUE(switchAccessibility(false));
  auto browser = startBrowser("<textarea id=field>Helo</textarea>", Started::beforeAccessibility);
  const bool switchedOn = switchAccessibility(true);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(switchedOn);
  // It would have joined by now.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  auto target = resolve();
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error(), TextTargetError::notShown(Kind::notShown, "chromium", "Chromium Web Browser"));
  EXPECT_EQ(target.error().message(),
            "Quellmar cannot read fields in Chromium Web Browser yet: it shows none to assistive programs. If it was "
            "started before accessibility was switched on, restart it.");
}

// A paragraph in a rich field: its value is the paragraph's object, so the
// paste is checked, and read back, as the paragraph's text.
TEST_F(ChromiumFields, PastesIntoAParagraphAndReadsItBackAsTheRunReadIt) {
  auto browser = openPage("<div id=field contenteditable=true><p>Helo wrold</p></div>");
  ASSERT_TRUE(browser);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_EQ(target->text, u"Helo wrold");
  ASSERT_NE(target->rawValue, target->text);

  TextTarget::WriteRequest request{{{{0, 4}, u"Hello"}, {{5, 5}, u"world"}}, target->element, target->rawValue, true,
                                   target->range, u"Hello world", false, target->text};
  auto written = await(TextTarget::write(*access_, request));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::paste);
  auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
  EXPECT_EQ(await(TextTarget::currentText(*session, target->element, true)), u"Hello world");
}

TEST_F(ChromiumFields, PastesNothingOnceTheFocusMoved) {
  auto browser = openPage("<textarea id=field>teh first</textarea><textarea id=second>second</textarea>");
  ASSERT_TRUE(browser);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_EQ(std::system("xdotool key Tab"), 0);
  ASSERT_TRUE(waitUntil([&] {
    auto now = resolve();
    return now && now->text == u"second";
  }));
  ASSERT_EQ(std::system("printf 'mine' | xclip -selection clipboard -i"), 0);

  auto written = await(TextTarget::write(*access_, requestFor(*target, {{0, 3}, u"the"})));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::focusMoved);
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o"), "mine");
  EXPECT_EQ(resolve()->text, u"second");
}

}  // namespace
}  // namespace quellmar::desktop::testing
