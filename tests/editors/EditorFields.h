#pragma once

// The editors people write in, each started once for the tests of its suite:
// a correction written into their document, then the user's next key.
#include "fields/DesktopFields.h"

#include "platform/text/Utf.h"

#include <string>
#include <vector>

namespace quellmar::desktop::testing {

using quellmar::testing::DesktopProcess;

// The keys (as xdotool names them) that put the caret at `offset` of a
// one-line text and select `length` characters after it.
inline std::string selectingKeys(int offset, int length) {
  std::string keys = "ctrl+Home";
  for (int step = 0; step < offset; ++step) keys += " Right";
  for (int step = 0; step < length; ++step) keys += " shift+Right";
  return keys;
}

class EditorFields : public DesktopFields {
 protected:
  static void TearDownTestSuite() {
    editor_.reset();
    folder_.reset();
  }

  // Starts `argv` in a folder of its own unless the suite's editor runs;
  // skips the test when `program` is not installed.
  void useEditor(const std::string& program, const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    if (std::system(("command -v " + program + " >/dev/null").c_str()) != 0)
      GTEST_SKIP() << program << " is not installed";
    if (editor_) return;
    // A first start makes the editor's profile, which takes a while.
    auto started = DesktopProcess::start(argv, environment, true, std::chrono::seconds(40));
    ASSERT_TRUE(started) << started.error();
    editor_ = std::move(*started);
  }

  static const std::filesystem::path& folder() {
    if (!folder_) folder_ = std::make_unique<TemporaryFolder>();
    return folder_->path();
  }

  // The focused field once it holds `text`.
  std::optional<TextTarget> fieldHolding(const std::u16string& text) {
    std::optional<TextTarget> found;
    waitUntil([&] {
      auto target = resolve();
      if (target && target->text == text) found = std::move(*target);
      return found.has_value();
    });
    return found;
  }

  // The user's keys, as xdotool names them.
  static void press(const std::string& keys) {
    ASSERT_EQ(std::system(("xdotool key --delay 10 " + keys).c_str()), 0) << keys;
  }

  // Writes `edits` into `target` over its range and puts the caret where a
  // correction run puts it: at the old caret's place in the new text, or
  // after the corrected selection. Returns that place.
  std::optional<std::int64_t> writeAndPlaceCaret(const TextTarget& target, const std::vector<FieldEdit>& edits) {
    auto replacement = target.text.substr(static_cast<std::size_t>(target.range.location),
                                          static_cast<std::size_t>(target.range.length));
    auto inRange = edits;
    for (auto& edit : inRange) edit.range.location -= target.range.location;
    FieldEdit::sortByLocation(inRange);
    for (auto edit = inRange.rbegin(); edit != inRange.rend(); ++edit)
      replacement = *TextTarget::applyEdit(edit->replacement, replacement, edit->range);
    auto written = await(TextTarget::write(*access_, {edits, target.element, target.rawValue, false, target.range,
                                                      replacement, target.isUserSelection}));
    EXPECT_EQ(written, TextWriteMethod::edits);
    if (!written) return std::nullopt;
    const auto caret = target.caret ? FieldEdit::mapOffset(*target.caret, edits)
                                    : target.range.location + static_cast<std::int64_t>(replacement.size());
    auto session = accessibility_->session(platform::Accessibility::messagingTimeout);
    await(session->setAttribute(target.element, "AXSelectedTextRange", TextRange{caret, 0}));
    EXPECT_EQ(await(TextTarget::rangeAttribute(*session, "AXSelectedTextRange", target.element)),
              (TextRange{caret, 0}))
        << "nothing selected that the user did not select";
    return caret;
  }

  static inline std::unique_ptr<TemporaryFolder> folder_;
  static inline std::unique_ptr<DesktopProcess> editor_;
};

}  // namespace quellmar::desktop::testing
