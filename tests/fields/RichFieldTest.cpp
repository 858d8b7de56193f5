// Browsers' rich fields (contenteditable) of several paragraphs: read as
// their paragraphs' text joined by line breaks, with the user's selection
// where the paragraphs hold it.
#include "DesktopFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

#include <fstream>

namespace quellmar::desktop::testing {
namespace {

using namespace std::chrono_literals;

// Runs real browsers on a page with an editable field and checks how the desktop text code reads
// it and answers writes to it. Each Browser supplies a function that builds its command line;
// RichField::open writes the page, starts the browser and polls until the field reads as several
// lines. A test calls open first, then resolves the target, turns edits into a write request and
// reads the field back.
struct Browser {
  const char* name;
  const char* program;
  std::vector<std::string> (*command)(const std::string& page, const std::string& folder);
};

void PrintTo(const Browser& given, std::ostream* out) { *out << given.name; }

// The accessibility tree is forced on rather than left to Chromium's own detection of assistive
// programs. With a shared profile, a Chromium already running could take over the page and the
// started process would exit.
std::vector<std::string> chromium(const std::string& page, const std::string& folder) {
  return {"chromium", "--no-sandbox", "--force-renderer-accessibility", "--no-first-run", "--disable-gpu",
          "--disable-background-networking",
          "--user-data-dir=" + folder + "/profile", "--app=file://" + page};
}

std::vector<std::string> firefox(const std::string& page, const std::string& folder) {
  const auto profile = folder + "/profile";
  // An ofstream creates no missing directories, so the profile folder must exist first. The stream
  // is a temporary, closed at the end of its statement, so user.js is complete before the browser
  // starts.
  std::filesystem::create_directories(profile);
  // No first-run pages, no updates, no telemetry.
  std::ofstream(profile + "/user.js") << "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                                         "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                                         "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                                         "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                                         "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                                         "user_pref(\"app.update.auto\", false);\n";
  return {"firefox-esr", "--no-remote", "--profile", profile, "file://" + page};
}

class RichField : public DesktopFields, public ::testing::WithParamInterface<Browser> {
 protected:
  // The browser showing `body`, whose element of id "field" is focused
  // and then given `selection` (a script statement), once its field reads
  // as more than one line.
  bool open(const std::string& body, const std::string& selection) {
    const auto& browser = GetParam();
    if (std::system(("command -v " + std::string(browser.program) + " >/dev/null").c_str()) != 0) {
      // A missing program and a failed start both return false; this flag tells them apart, so a
      // test must look at it before it asserts on the result.
      skipped_ = true;
      return false;
    }
    const auto page = (folder_.path() / "page.html").string();
    // The script follows the body so that the field exists when it is looked up. Focus comes
    // before the selection, since focusing can move the caret.
    std::ofstream(page) << "<!doctype html><html><body>" << body
                        << "<script>const field = document.getElementById('field'); field.focus();"
                        << "const s = getSelection(); const p = field.querySelectorAll('p');" << selection
                        << "</script></body></html>";
    auto started = quellmar::testing::DesktopProcess::start(browser.command(page, folder_.path().string()), {}, true,
                                                            30s);
    EXPECT_TRUE(started) << started.error();
    if (!started) return false;
    process_ = std::move(*started);
    // The page's tree comes a moment after the window.
    const bool read = waitUntil([&] {
      auto target = resolve();
      return target && target->text.find(u'\n') != std::u16string::npos;
    });
    EXPECT_TRUE(read) << "the page's field never came up";
    return read;
  }

  // Edits are applied from last to first so that earlier offsets stay valid. The replacement is
  // what the target's range has become: its old length plus the text's growth, here 18 units from
  // 4, "first one", the break and "A second". An edit before the range must keep its length, as
  // Teh to The does, or the cut starts in the wrong place.
  TextTarget::WriteRequest requestFor(const TextTarget& target, std::vector<FieldEdit> edits) {
    std::u16string corrected = target.text;
    auto sorted = edits;
    FieldEdit::sortByLocation(sorted);
    for (auto edit = sorted.rbegin(); edit != sorted.rend(); ++edit)
      corrected = *TextTarget::applyEdit(edit->replacement, corrected, edit->range);
    const auto replacement = corrected.substr(static_cast<std::size_t>(target.range.location),
                                              corrected.size() - target.text.size() + target.range.length);
    return {std::move(edits), target.element, target.rawValue, true, target.range, replacement,
            target.isUserSelection, target.text};
  }

  std::u16string currentText(const TextTarget& target) {
    auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
    return await(TextTarget::currentText(*session, target.element, true)).value_or(u"(unreadable)");
  }

  TemporaryFolder folder_;
  std::unique_ptr<quellmar::testing::DesktopProcess> process_;
  bool skipped_ = false;
};

// Two paragraphs, the user's selection from the first into the second: read
// as two lines with the selection where the paragraphs hold it, and left
// alone, since neither a whole value nor a paste keeps them paragraphs.
TEST_P(RichField, ReadsParagraphsAsLinesAndRefusesToMergeThem) {
  const bool opened = open("<div id=field contenteditable=true><p>Teh first one</p><p>A secnod one</p></div>",
                           "const r = document.createRange(); r.setStart(p[0].firstChild, 4);"
                           "r.setEnd(p[1].firstChild, 8); s.removeAllRanges(); s.addRange(r);");
  if (skipped_) GTEST_SKIP() << GetParam().program << " is not installed";
  ASSERT_TRUE(opened);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(text::toUtf8(target->text), "Teh first one\nA secnod one");
  EXPECT_NE(target->text, target->rawValue);
  EXPECT_TRUE(target->isUserSelection) << "the selection lies in the paragraphs";
  // The first line has 13 units and the break is one more, so the second line starts at 14. The
  // selection ends at its offset 8, which is 22, and 22 - 4 = 18.
  EXPECT_EQ(target->range, (TextRange{4, 18}));

  // The first set corrects a word in each paragraph; the second turns units 12 to 14, "e", the
  // break and "A", into "e A", which would join the paragraphs. Both reuse one target, which holds
  // only while refused writes change nothing.
  for (const auto& edits : {std::vector<FieldEdit>{{{16, 6}, u"second"}, {{0, 3}, u"The"}},
                            std::vector<FieldEdit>{{{12, 3}, u"e A"}}}) {
    auto written = await(TextTarget::write(*access_, requestFor(*target, edits)));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), TextWriteError::wouldFlattenField);
    EXPECT_EQ(text::toUtf8(currentText(*target)), "Teh first one\nA secnod one");
  }
}

INSTANTIATE_TEST_SUITE_P(Browsers, RichField,
                         ::testing::Values(Browser{"Chromium", "chromium", chromium},
                                           Browser{"Firefox", "firefox-esr", firefox}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellmar::desktop::testing
