/*
 * Pins the text forms of a model choice and the rules that decide whether a local model counts as
 * downloaded. The first tests are pure conversions between values and strings. The rest build a
 * small hub cache in a temporary folder, reached through HF_HUB_CACHE, and add or remove files to
 * see isDownloaded change its answer.
 */
#include "pipeline/ModelChoice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace quellmar {
namespace {

namespace fs = std::filesystem;

TEST(ModelChoice, StoredForms) {
  EXPECT_EQ(ModelChoice::fromStorageValue("apple"), ModelChoice::appleOnDevice());
  EXPECT_EQ(ModelChoice::fromStorageValue("local:qwen35_2b"), ModelChoice::local(LocalModel::qwen35_2b));
  // Matching is exact: a missing or unknown model, another case or a single trailing space gives
  // no value instead of a near match.
  for (const char* stored : {"local:", "local:llama", "Apple", "appleOnDevice", "", "local:gemma4_e2b "})
    EXPECT_EQ(ModelChoice::fromStorageValue(stored), std::nullopt) << stored;
  for (const ModelChoice& choice : {ModelChoice::appleOnDevice(), ModelChoice::local(LocalModel::qwen35_2b),
                                    ModelChoice::local(LocalModel::gemma4_e2b)})
    EXPECT_EQ(ModelChoice::fromStorageValue(choice.storageValue()), choice);
  EXPECT_EQ(ModelChoice::local(LocalModel::gemma4_e2b).storageValue(), "local:gemma4_e2b");
}

TEST(ModelChoice, DisplayNames) {
  EXPECT_EQ(ModelChoice::appleOnDevice().displayName(), "On-device");
  EXPECT_EQ(ModelChoice::local(LocalModel::qwen35_2b).displayName(), "Qwen3.5 2B");
  EXPECT_EQ(ModelChoice::local(LocalModel::gemma4_e2b).displayName(), "Gemma 4 E2B");
  EXPECT_EQ(downloadSize(LocalModel::qwen35_2b), "1.6 GB");
  EXPECT_EQ(downloadSize(LocalModel::gemma4_e2b), "3.3 GB");
  EXPECT_EQ(fromRawValue<CorrectorBackend>("local"), CorrectorBackend::local);
  // "apple" is a stored ModelChoice but not a raw value of CorrectorBackend, so the two sets of
  // strings must not be mixed.
  EXPECT_EQ(fromRawValue<CorrectorBackend>("apple"), std::nullopt);
}

class LocalModelFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    root_ = fs::temp_directory_path() / ("quellmar-hub-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    ::setenv("HF_HUB_CACHE", root_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("HF_HUB_CACHE");
    fs::remove_all(root_);
  }
  static void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is on disk when touch
    // returns.
    std::ofstream(path) << "x";
  }
  fs::path root_;
};

TEST_F(LocalModelFiles, CacheFolderFollowsTheHubLayout) {
  EXPECT_EQ(cacheFolder(LocalModel::gemma4_e2b), root_ / "models--mlx-community--gemma-4-e2b-it-4bit");
  ::unsetenv("HF_HUB_CACHE");
  ::setenv("HF_HOME", "/tmp/hf-home", 1);
  // HF_HUB_CACHE names the cache itself, while HF_HOME names its parent, so "hub" is added here.
  EXPECT_EQ(cacheFolder(LocalModel::qwen35_2b), fs::path("/tmp/hf-home/hub/models--mlx-community--Qwen3.5-2B-4bit"));
  ::unsetenv("HF_HOME");
}

// Each step changes one file from the state before, so a changed answer can be put down to that
// file.
TEST_F(LocalModelFiles, DownloadedOnlyWithWeightsConfigAndNoPartialBlob) {
  const fs::path folder = cacheFolder(LocalModel::qwen35_2b);
  EXPECT_FALSE(isDownloaded(LocalModel::qwen35_2b)) << "missing folder";
  touch(folder / "snapshots" / "abc" / "model.safetensors");
  EXPECT_FALSE(isDownloaded(LocalModel::qwen35_2b)) << "weights without config.json";
  touch(folder / "snapshots" / "abc" / "config.json");
  EXPECT_TRUE(isDownloaded(LocalModel::qwen35_2b)) << "no blobs folder is fine";
  // The snapshot is still complete here; the partial blob alone turns the answer to false.
  touch(folder / "blobs" / "0123.incomplete");
  EXPECT_FALSE(isDownloaded(LocalModel::qwen35_2b)) << "a partial blob";
  fs::remove(folder / "blobs" / "0123.incomplete");
  touch(folder / "blobs" / "0123");
  EXPECT_TRUE(isDownloaded(LocalModel::qwen35_2b));
  EXPECT_FALSE(isDownloaded(LocalModel::gemma4_e2b));
}

TEST_F(LocalModelFiles, WeightsInSubfoldersDoNotCount) {
  const fs::path snapshot = cacheFolder(LocalModel::gemma4_e2b) / "snapshots" / "rev";
  touch(snapshot / "config.json");
  // With config.json in place, the nested weights are the only reason for the answer.
  touch(snapshot / "nested" / "model.safetensors");
  EXPECT_FALSE(isDownloaded(LocalModel::gemma4_e2b));
}

}  // namespace
}  // namespace quellmar
