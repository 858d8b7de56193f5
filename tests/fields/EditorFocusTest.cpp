// The field of editors whose windows mark several objects focused at once:
// a Qt 5 editor (its text view and its tab) and a word processor (the
// caret's paragraph and a toolbar button).
#include "DesktopFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

#include <fstream>

namespace quellmar::desktop::testing {
namespace {

using namespace std::chrono_literals;

const std::string document = "Teh first paragrahp here.\nA secnod one.\n";

struct EditorCase {
  const char* name;
  const char* program;  // to look for on the PATH
  // The command, given the document's path and a folder of its own; one
  // that opens no document is typed the text into its new one.
  std::vector<std::string> (*command)(const std::string& document, const std::string& folder);
  bool opensDocument;
  std::vector<std::pair<std::string, std::string>> environment;
  std::chrono::milliseconds startTimeout;
  const char* bundleID;
  // What the field reads as: a word processor gives the caret's paragraph.
  std::u16string text;
};

void PrintTo(const EditorCase& given, std::ostream* out) { *out << given.name; }

class EditorFocus : public DesktopFields, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorFocus, ReadsTheFieldTheCaretIsIn) {
  const auto& given = GetParam();
  if (std::system(("command -v " + std::string(given.program) + " >/dev/null").c_str()) != 0)
    GTEST_SKIP() << given.program << " is not installed";
  TemporaryFolder folder;
  const auto path = (folder.path() / "notes.txt").string();
  std::ofstream(path) << document;
  auto editor = quellmar::testing::DesktopProcess::start(given.command(path, folder.path().string()),
                                                         given.environment, true, given.startTimeout);
  ASSERT_TRUE(editor) << editor.error();
  if (!given.opensDocument) {
    // Typed before the new document takes keys, the text would be lost.
    ASSERT_TRUE(waitUntil([&] {
      const auto blank = resolve();
      return !blank && blank.error().kind() == TextTargetErrorKind::empty;
    })) << "the new document's paragraph never took the focus";
    const auto typed = "xdotool type --delay 5 '" + text::toUtf8(given.text) + "'";
    ASSERT_EQ(std::system(typed.c_str()), 0);
  }

  // The document's objects come a moment after the window.
  std::expected<TextTarget, TextTargetError> target = std::unexpected(TextTargetError(TextTargetErrorKind::empty));
  waitUntil([&] {
    target = resolve();
    return target.has_value();
  });
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(text::toUtf8(target->text), text::toUtf8(given.text));
  EXPECT_EQ(target->bundleID, given.bundleID);
  EXPECT_EQ(target->owner, (*editor)->windowProcess());
}

std::vector<std::string> featherPad(const std::string& document, const std::string&) {
  return {"featherpad", document};
}

std::vector<std::string> freshWriter(const std::string&, const std::string& folder) {
  return {"soffice", "--writer", "--norestore", "--nologo", "-env:UserInstallation=file://" + folder + "/profile"};
}

INSTANTIATE_TEST_SUITE_P(
    Editors, EditorFocus,
    ::testing::Values(EditorCase{"FeatherPadQt5", "featherpad", featherPad, true, {}, 10s, "featherpad",
                                 u"Teh first paragrahp here.\nA secnod one.\n"},
                      EditorCase{"FreshWriterWindow", "soffice", freshWriter, false, {{"SAL_USE_VCLPLUGIN", "gtk3"}},
                                 60s, "libreoffice-writer", u"Teh first paragrahp here."}),
    caseName<::testing::TestParamInfo<EditorCase>>);

}  // namespace
}  // namespace quellmar::desktop::testing
