// LibreOffice Calc (its GTK 3 face): a sheet shows no text until a cell is
// edited, and says so; the cell being edited is read without a walk of the
// sheet's millions of cells, the correction is written into it exactly, and
// Calc stays idle and small while and after Quellmar reads.
#include "EditorFields.h"
#include "EditorCommands.h"

#include "support/CommandOutput.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace quellmar::desktop::testing {
namespace {

// What a process has used so far: its processor time (user and system, in
// clock ticks) and its resident memory (in kB).
struct Usage {
  long ticks = 0;
  long residentKB = 0;
};

Usage usageOf(pid_t process) {
  Usage usage;
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's name, which may hold spaces.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
  if (field.size() > 12) usage.ticks = std::stol(field[11]) + std::stol(field[12]);
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string entry; std::getline(status, entry);)
    if (entry.starts_with("VmRSS:")) usage.residentKB = std::stol(entry.substr(6));
  return usage;
}

class CalcSheet : public EditorFields {
 protected:
  void SetUp() override {
    EditorFields::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!std::filesystem::exists("/usr/lib/libreoffice/program/libsclo.so"))
      GTEST_SKIP() << "LibreOffice Calc is not installed";
    const auto command = quellmar::testing::calcCommand(folder().string());
    useEditor(command.argv.front(), command.argv, command.environment);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([] {
      return quellmar::testing::commandOutput("xdotool getactivewindow getwindowname 2>/dev/null")
                 .find("LibreOffice Calc") != std::string::npos;
    })) << "the spreadsheet never came up";
  }
};

// The cell's editor is read and corrected like any field; a walk of the
// sheet would keep Calc busy for minutes, growing by 100 MB every 10 s.
TEST_F(CalcSheet, ReadsAndCorrectsTheCellBeingEditedWhileCalcStaysIdle) {
  // A sheet with no cell being edited shows no text to correct: the user is
  // told, and the sheet's cells are never walked.
  std::expected<TextTarget, TextTargetError> sheet = std::unexpected(TextTargetError(TextTargetErrorKind::empty));
  waitUntil([&] {
    sheet = resolve();
    return !sheet && sheet.error().message();
  });
  ASSERT_FALSE(sheet) << "read " << text::toUtf8(sheet->text);
  EXPECT_THAT(sheet.error().message().value_or(""),
              ::testing::MatchesRegex("LibreOffice.* shows no text that Quellmar can read\\."));

  // Typos Calc's own autocorrection leaves alone.
  const std::u16string typed = u"The caat sat on the maat";
  // Keys typed while a new Calc still sets up its accessible objects edit a
  // cell that never shows: the edit is dropped and typed again.
  std::optional<TextTarget> target;
  for (int tries = 0; tries < 3 && !target; ++tries) {
    press("Escape ctrl+Home");
    ASSERT_EQ(std::system(("xdotool type --delay 20 '" + text::toUtf8(typed) + "'").c_str()), 0);
    target = fieldHolding(typed);
  }
  ASSERT_TRUE(target) << "the cell being edited was not read: "
                      << (resolve() ? text::toUtf8(resolve()->text) : resolve().error().description());
  EXPECT_EQ(target->caret, static_cast<std::int64_t>(typed.size()));
  saveScreen("calc-cell-being-edited");

  // Reading it again and again costs Calc little, and once Quellmar stops
  // asking Calc has nothing left to do: it neither spins nor grows.
  const auto calc = editor_->windowProcess();
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const auto before = usageOf(calc);
  for (int reads = 0; reads < 10; ++reads) ASSERT_TRUE(resolve()) << "read " << reads;
  const auto read = usageOf(calc);
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const auto after = usageOf(calc);
  EXPECT_LT(read.ticks - before.ticks, 3 * ticksPerSecond) << "ten reads kept Calc busy";
  EXPECT_LT(after.ticks - read.ticks, ticksPerSecond / 2) << "Calc kept working after the reads";
  EXPECT_LT(after.residentKB - before.residentKB, 50 * 1024) << "Calc grew while it was read";

  const auto caret = writeAndPlaceCaret(*target, {{{4, 4}, u"cat"}, {{20, 4}, u"mat"}});
  ASSERT_TRUE(caret);
  EXPECT_EQ(*caret, 22);
  press("X");
  EXPECT_TRUE(fieldHolding(u"The cat sat on the matX")) << text::toUtf8(resolve()->text);
  saveScreen("calc-cell-corrected");
  press("Escape");
}

}  // namespace
}  // namespace quellmar::desktop::testing
