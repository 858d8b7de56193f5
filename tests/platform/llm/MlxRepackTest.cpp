/*
 * Covers how a model folder leads to a GGUF file: an existing one is used directly, otherwise a
 * checkpoint is repacked into a cache folder. The fixture points XDG_CACHE_HOME at a temporary
 * folder, so that repackCacheFolder and the functions built on it stay away from the user's real
 * cache. Failing repacks are checked for their message and for leaving the cache absent or empty.
 */
#include "platform/llm/linux/MlxRepack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/fake/MlxQuantiser.h"
#include "platform/llm/linux/LlamaModelFile.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

class MlxRepackTest : public ::testing::Test {
 protected:
  // Writes a folder with the given settings and a single norm tensor. A second call in the same
  // test replaces both files, since opening them for writing empties them.
  void writeModel(const std::string& config) {
    std::ofstream(model.path() / "config.json") << config;
    SafetensorsWriter file;
    const std::vector<float> norm(64, 1.0f);
    file.addBF16("model.norm.weight", {64}, norm);
    file.write(model.path() / "model.safetensors");
  }

  // The order of the members matters: cacheHome reads the path of `cache` when it is built, and is
  // destroyed before that folder is.
  TemporaryFolder model;
  TemporaryFolder cache;
  ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
};

TEST_F(MlxRepackTest, RepacksAreKeptInQuellmarsOwnCache) {
  EXPECT_EQ(repackCacheFolder(), cache.path() / "quellmar" / "models");
  // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules demand, and the path
  // falls back to .cache below HOME.
  ScopedEnvironment relative{"XDG_CACHE_HOME", "relative/cache"};
  ScopedEnvironment home{"HOME", "/home/someone"};
  EXPECT_EQ(repackCacheFolder(), std::filesystem::path("/home/someone/.cache/quellmar/models"));
}

TEST_F(MlxRepackTest, AnArchitectureItDoesNotKnowFailsNamingIt) {
  writeModel(R"({"model_type": "mamba9"})");
  EXPECT_THAT([&] { repackedModelFile(model.path()); },
              ThrowsMessage<ModelRuntimeError>(HasSubstr("\"mamba9\" is not known")));
  writeModel(R"({"hidden_size": 64})");
  EXPECT_THAT([&] { repackedModelFile(model.path()); },
              ThrowsMessage<ModelRuntimeError>(HasSubstr("no model_type")));
  // Nothing half-written is left behind.
  EXPECT_FALSE(std::filesystem::exists(repackCacheFolder()) && !std::filesystem::is_empty(repackCacheFolder()));
}

TEST_F(MlxRepackTest, ATensorWithoutElementsFailsNamingItBeforeAnythingIsWritten) {
  writeModel(R"({"model_type": "qwen3_5"})");
  SafetensorsWriter empty;
  // The shape {32, 0} agrees with its zero bytes of data, so sizes alone do not give the fault
  // away; the zero dimension itself must be refused.
  empty.add("model.embed_tokens.weight", "BF16", {32, 0}, {});
  empty.write(model.path() / "model-extra.safetensors");
  EXPECT_THAT([&] { repackedModelFile(model.path()); },
              ThrowsMessage<ModelRuntimeError>(HasSubstr("model.embed_tokens.weight has no elements")));
  EXPECT_FALSE(std::filesystem::exists(repackCacheFolder()) && !std::filesystem::is_empty(repackCacheFolder()));
}

TEST_F(MlxRepackTest, AModelFileInTheFolderIsUsedAsItIs) {
  EXPECT_THAT([&] { findModelFile(model.path()); }, ThrowsMessage<ModelRuntimeError>(HasSubstr("no model file")));
  // Four bytes are enough here, since the file is only located and its contents are not read as a
  // model.
  std::ofstream(model.path() / "model.gguf") << "GGUF";
  EXPECT_EQ(findModelFile(model.path()), model.path() / "model.gguf");
  std::ofstream(model.path() / "other.gguf") << "GGUF";
  EXPECT_THAT([&] { findModelFile(model.path()); },
              ThrowsMessage<ModelRuntimeError>(HasSubstr("more than one")));
}

TEST_F(MlxRepackTest, ARemovedModelFolderNamesTheRepacksOfEverySnapshot) {
  // The folder "models--org--tiny" corresponds to repacks named "org--tiny-", sixteen hexadecimal
  // digits and ".gguf". The other names each miss that by one thing: a further suffix, a longer
  // model name, or an ending that is not hexadecimal.
  const auto folder = cache.path() / "hub" / "models--org--tiny";
  // An output stream does not create missing folders, so without this no file would be written.
  std::filesystem::create_directories(repackCacheFolder());
  for (const char* name : {"org--tiny-0123456789abcdef.gguf", "org--tiny-fedcba9876543210.gguf",
                           "org--tiny-0123456789abcdef.gguf.part", "org--tinier-0123456789abcdef.gguf",
                           "org--tiny-not-a-fingerprint.gguf"})
    std::ofstream(repackCacheFolder() / name) << "gguf";
  auto repacks = repacksOf(folder);
  // Sorted because directory entries come in no particular order.
  std::ranges::sort(repacks);
  EXPECT_EQ(repacks, (std::vector<std::filesystem::path>{repackCacheFolder() / "org--tiny-0123456789abcdef.gguf",
                                                         repackCacheFolder() / "org--tiny-fedcba9876543210.gguf"}));
  EXPECT_TRUE(repacksOf(cache.path() / "hub" / "models--org--absent").empty());
}

}  // namespace
}  // namespace quellmar::platform
