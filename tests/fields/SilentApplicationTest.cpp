// Editors that show their windows to assistive programs but no text in
// them: a trigger there tells the user, naming the editor.
#include "DesktopFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

#include <gmock/gmock.h>

#include <fstream>

namespace quellmar::desktop::testing {
namespace {

// Opens a text file in editors that expose a window but no readable text, and checks the error
// that resolving the target gives. Each case pairs a command with the message expected for it; the
// test appends the document's path, starts the editor, polls until the error carries a message,
// then checks its kind, message and description. An editor that is not installed is skipped.
struct SilentCase {
  const char* name;
  std::vector<std::string> command;  // the document's path follows
  const char* message;               // a regular expression
};

void PrintTo(const SilentCase& given, std::ostream* out) { *out << given.name; }

class SilentApplication : public DesktopFields, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentApplication, TellsThatItShowsNoText) {
  const auto& given = GetParam();
  if (std::system(("command -v " + given.command.front() + " >/dev/null").c_str()) != 0)
    GTEST_SKIP() << given.command.front() << " is not installed";
  TemporaryFolder folder;
  const auto document = (folder.path() / "notes.txt").string();
  std::ofstream(document) << "Teh notes\n";
  auto argv = given.command;
  argv.push_back(document);
  auto editor = quellmar::testing::DesktopProcess::start(argv, {}, true, 20s);
  ASSERT_TRUE(editor) << editor.error();

  // Its window's insides come a moment after the window.
  std::expected<TextTarget, TextTargetError> target = std::unexpected(TextTargetError(TextTargetErrorKind::empty));
  // The result of the wait is ignored: the checks below judge the last target resolved. The
  // starting error's kind, empty, is not among those accepted, so it cannot pass for an answer.
  waitUntil([&] {
    target = resolve();
    return !target && target.error().message();
  });
  ASSERT_FALSE(target) << "read " << text::toUtf8(target->text);
  EXPECT_THAT(target.error().kind(),
              ::testing::AnyOf(TextTargetErrorKind::noFocusedElement, TextTargetErrorKind::unreadable));
  // MatchesRegex must match the whole message, so a missing one, taken as "", fails here.
  EXPECT_THAT(target.error().message().value_or(""), ::testing::MatchesRegex(given.message));
  EXPECT_TRUE(target.error().description() == "noFocusedElement" || target.error().description() == "unreadable")
      << "the log line names the case alone: " << target.error().description();
}

// The -f keeps GVim in the foreground; otherwise it would detach and the started process would
// end. The -Q and -u NONE keep personal settings out.
INSTANTIATE_TEST_SUITE_P(
    Editors, SilentApplication,
    ::testing::Values(SilentCase{"Emacs", {"emacs", "-Q"}, "Emacs.* shows no text that Quellmar can read\\."},
                      SilentCase{"GVim", {"gvim", "-f", "-u", "NONE"}, "GVim shows no text that Quellmar can read\\."},
                      SilentCase{"AbiWord", {"abiword"}, "AbiWord shows no text that Quellmar can read\\."}),
    caseName<::testing::TestParamInfo<SilentCase>>);

}  // namespace
}  // namespace quellmar::desktop::testing
