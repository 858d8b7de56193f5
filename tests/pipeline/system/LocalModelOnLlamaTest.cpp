/*
 * Corrects one English sentence twice with a generated tiny model served from the loopback hub.
 * The first corrector has to download the model files and leave one GGUF repack on disk; a second
 * corrector over the same folders must give the same edits without fetching or writing anything
 * again. The fixture supplies the model files and a private repack cache, while the inherited
 * runtime supplies the hub, the loop that drives each coroutine and the captured log lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "LocalModelTestRuntime.h"
#include "pipeline/LocalModelCorrector.h"
#include "platform/llm/linux/fake/TinyMlxModel.h"
#include "platform/llm/linux/LlamaModelLoader.h"
#include "platform/llm/linux/MlxRepack.h"
#include "platform/tokenizers/linux/TokenizerLibrary.h"
#include "platform/util/FileContents.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::SizeIs;

// A generated Qwen3.5 model in MLX's layout, served by the loopback hub,
// corrected with on the real runtime: download, repack, tokenizer and
// generation.
class LocalModelOnLlamaTest : public ::testing::Test, protected LocalModelTestRuntime {
 protected:
  LocalModelOnLlamaTest() {
    platform::writeTinyQwen35Model(model.path());
    for (const auto& entry : fs::directory_iterator(model.path()))
      hub.addFile(entry.path().filename().string(),
                  {platform::readFileContents(entry.path()).value(), entry.path().extension() == ".safetensors"});
  }

  std::vector<fs::path> repackedFiles() const {
    std::vector<fs::path> files;
    // Errors land in this code and end the loop, so a cache folder that does not exist yet gives
    // an empty list instead of an exception.
    std::error_code error;
    for (fs::directory_iterator it(platform::repackCacheFolder(), error), end; !error && it != end;
         it.increment(error))
      files.push_back(it->path());
    return files;
  }

  // The files' contents fetched so far.
  std::size_t fileFetches() const {
    // GETs under /api/ and requests with other methods are left out, so lookups that a second run
    // may repeat do not count as fetched contents.
    const auto requests = hub.requests();
    return std::count_if(requests.begin(), requests.end(), [](const platform::FakeHub::Request& request) {
      return request.method == "GET" && !request.path.starts_with("/api/");
    });
  }

  std::vector<TextEdit> correct(LocalModelCorrector& corrector, const std::u16string& text) {
    const LanguageSettingsMap languages{
        {CorrectionLanguage::english, {true, ModelChoice::local(LocalModel::qwen35_2b), {}}}};
    auto run = start(corrector.correct(text, languages));
    return finish(run);
  }

  TemporaryFolder model;
  TemporaryFolder repacks;
  // Stands after repacks because its initializer reads that folder's path, and members are built
  // in declaration order.
  ScopedEnvironment repackCache{"XDG_CACHE_HOME", repacks.path().string()};
  platform::LlamaModelLoader llama{2};
  LocalModelCorrector::TransformersLoader transformers{platform::loadTokenizer};
};

TEST_F(LocalModelOnLlamaTest, ACorrectionDownloadsRepacksAndAsksTheModel) {
  auto corrector = LocalModelCorrector::create(runtime(llama, transformers), LocalModel::qwen35_2b,
                                               LanguageDetector{{CorrectionLanguage::english}},
                                               [](LocalModel, std::optional<double>) {}, false);
  const std::u16string text = u"This is a sentense with one typo in it, written on a quiet day.";
  const auto edits = correct(*corrector, text);
  // Whatever the random model said, the edits fit the text.
  EXPECT_NO_THROW(TextEdit::apply(edits, text));
  EXPECT_THAT(messages(), Contains("Loading Qwen3.5 2B"));
  EXPECT_THAT(messages(), Contains("Loaded Qwen3.5 2B"));
  EXPECT_TRUE(isDownloaded(LocalModel::qwen35_2b));
  const auto files = repackedFiles();
  ASSERT_THAT(files, SizeIs(1));
  EXPECT_EQ(files.front().extension(), ".gguf");

  // A new corrector finds the download and the repack on disk.
  const auto written = fs::last_write_time(files.front());
  const auto fetches = fileFetches();
  // Guards the equality at the end: without it, a counter stuck at zero would pass as "nothing
  // fetched again".
  EXPECT_GT(fetches, 0u);
  auto again = LocalModelCorrector::create(runtime(llama, transformers), LocalModel::qwen35_2b,
                                           LanguageDetector{{CorrectionLanguage::english}},
                                           [](LocalModel, std::optional<double>) {}, false);
  EXPECT_EQ(correct(*again, text), edits);
  EXPECT_EQ(repackedFiles(), files);
  // A repack rewritten in place would keep its path, so equal file lists alone would not reveal
  // it.
  EXPECT_EQ(fs::last_write_time(files.front()), written);
  EXPECT_EQ(fileFetches(), fetches);
  // Unloading is a coroutine too, so each one is driven to its end while the loop and the loader
  // still exist.
  auto unload = platform::spawn(io.get_executor(), again->unloadAll());
  finish(unload);
  auto unloadFirst = platform::spawn(io.get_executor(), corrector->unloadAll());
  finish(unloadFirst);
}

}  // namespace
}  // namespace quellmar
