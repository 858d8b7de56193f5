/*
 * Runs tables of paths, glob patterns and response headers through the helpers that decide which
 * names are acceptable, which files are selected and what the headers say about a file. Header
 * problems arrive as a HubError, and its kind separates metadata that is absent or malformed from
 * an etag that is unfit as a name.
 */
#include <gtest/gtest.h>

#include "platform/hub/FilePatterns.h"
#include "platform/hub/HubError.h"
#include "platform/hub/RemoteFile.h"
#include "platform/hub/SafeRelativePath.h"

namespace quellmar::platform {
namespace {

TEST(SafeRelativePath, RefusesWhatWouldLeaveTheFolder) {
  struct Case {
    std::string path;
    bool safe;
  };
  // Dots inside a component are fine, as in "a..b", while a component that is "." or ".." is
  // refused, and so are empty components, a leading slash, backslashes, NUL and newline. The NUL
  // row passes its length, because a plain literal would end at the NUL and test only "a".
  const Case cases[] = {
      {"config.json", true},        {"tokenizer/vocab.txt", true}, {"a..b", true},
      {"..", false},                {"../x", false},               {"a/../../x", false},
      {"./x", false},               {"/etc/passwd", false},        {"a//b", false},
      {"a/", false},                {"", false},                   {"a\\..\\b", false},
      {std::string("a\0b", 3), false}, {"line\nbreak", false},
  };
  for (const auto& [path, safe] : cases) EXPECT_EQ(isSafeRelativePath(path), safe) << path;
  // A file name is a single component, so the slash that a relative path may contain is refused
  // here.
  EXPECT_FALSE(isSafeFileName("refs/main"));
  EXPECT_TRUE(isSafeFileName("main"));
}

TEST(FilePatterns, GlobsAsTheHubToolsDo) {
  struct Case {
    std::vector<std::string> patterns;
    std::string file;
    bool selected;
  };
  // No patterns selects everything, and otherwise one match is enough. A star also crosses
  // slashes, so "*.safetensors" takes "shards/model-00001.safetensors", but the pattern must cover
  // the whole name, which leaves out "model.safetensors.index.json".
  const Case cases[] = {
      {{}, "anything/at/all", true},
      {{"*.safetensors"}, "model.safetensors", true},
      {{"*.safetensors"}, "shards/model-00001.safetensors", true},
      {{"*.safetensors"}, "model.safetensors.index.json", false},
      {{"*.json", "*.txt"}, "merges.txt", true},
      {{"tokenizer?.json"}, "tokenizer2.json", true},
      {{"[a-c]*"}, "diffusion", false},
  };
  for (const auto& [patterns, file, selected] : cases)
    EXPECT_EQ(matchesAnyPattern(file, patterns), selected) << file << " " << testing::PrintToString(patterns);
}

TEST(RemoteFile, ReadsTheResolveHeaders) {
  const std::string sha = "f19c723c55229997b6136268bb7b0f306804ccbe7171a7ac7a280312f2742e03";
  EXPECT_EQ(RemoteFile::fromHeaders({{"etag", "W/\"abc123\""}, {"content-length", "42"}}, "f"),
            (RemoteFile{"abc123", 42, false}));
  // The linked headers win over the plain etag and content-length. The size of 5,000,000,000 does
  // not fit in 32 bits.
  EXPECT_EQ(RemoteFile::fromHeaders(
                {{"etag", "\"git\""}, {"x-linked-etag", "\"" + sha + "\""}, {"x-linked-size", "5000000000"},
                 {"content-length", "0"}},
                "f"),
            (RemoteFile{sha, 5'000'000'000, true}));

  struct Case {
    HttpHeaders headers;
    HubErrorKind kind;
  };
  // Sizes must be plain digits to the end, so "42x" and "-1" count as missing metadata.
  const Case failures[] = {
      {{{"content-length", "42"}}, HubErrorKind::missingMetadata},
      {{{"etag", "\"abc\""}}, HubErrorKind::missingMetadata},
      {{{"etag", "\"abc\""}, {"content-length", "42x"}}, HubErrorKind::missingMetadata},
      {{{"etag", "\"abc\""}, {"content-length", "-1"}}, HubErrorKind::missingMetadata},
      {{{"etag", "\"../../x\""}, {"content-length", "1"}}, HubErrorKind::unsafeName},
      {{{"etag", "\"..\""}, {"content-length", "1"}}, HubErrorKind::unsafeName},
      {{{"x-linked-etag", "\"not-a-sha\""}, {"x-linked-size", "1"}}, HubErrorKind::missingMetadata},
  };
  for (const auto& [headers, kind] : failures) {
    try {
      RemoteFile::fromHeaders(headers, "f");
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << testing::PrintToString(headers);
    } catch (const HubError& error) {
      EXPECT_EQ(error.kind(), kind) << error.description();
    }
  }
}

}  // namespace
}  // namespace quellmar::platform
