/*
 * Checks which command line is given for running a correction: the bare name if the search path
 * leads to the running program, otherwise its full path quoted for the shell. The fixture lays out
 * real files and a linked folder, so that one program can be reached by two paths and two programs
 * can share a name.
 */
#include "platform/process/CorrectionCommand.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// A program installed in bin/, another copy built elsewhere, and a folder
// with a quote in its name.
class CorrectionCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& folder : {bin, build, quoted}) fs::create_directories(folder);
    // Empty and without execute permission, and still expected to be found on the search path.
    for (const auto& program : {bin / "quellmar", build / "quellmar", quoted / "quellmar"}) std::ofstream(program) << "";
    fs::create_directory_symlink(bin, linkedBin);
  }

  TemporaryFolder root;
  // The paths are built from root, which therefore stays declared first.
  const fs::path bin = root.path() / "bin";
  const fs::path linkedBin = root.path() / "linked-bin";
  const fs::path build = root.path() / "build";
  const fs::path quoted = root.path() / "it's here";
};

TEST_F(CorrectionCommandTest, NamesTheProgramWhenPathFindsItAndItsOwnPathOtherwise) {
  struct Case {
    const char* what;
    std::optional<fs::path> program;
    std::string searchPath;
    std::string expected;
  };
  // A single quote cannot stand inside single quotes, so it's becomes it'\''s: close, an escaped
  // quote, open again.
  const Case cases[] = {
      {"installed, on PATH", bin / "quellmar", "/nowhere:" + bin.string(), "quellmar --correct"},
      {"on PATH through a link", bin / "quellmar", linkedBin.string(), "quellmar --correct"},
      {"run from its build folder, another copy on PATH", build / "quellmar", bin.string(),
       "'" + (build / "quellmar").string() + "' --correct"},
      {"nothing on PATH", build / "quellmar", "", "'" + (build / "quellmar").string() + "' --correct"},
      {"a quote in its path", quoted / "quellmar", bin.string(),
       "'" + root.path().string() + "/it'\\''s here/quellmar' --correct"},
      {"a program with no stable path", std::nullopt, bin.string(), "quellmar --correct"},
  };
  for (const auto& c : cases) EXPECT_EQ(correctionCommand(c.program, c.searchPath), c.expected) << c.what;
}

}  // namespace
}  // namespace quellmar::platform
