/*
 * Exercises the fake model loader and the chat session that runs on what it loads, without a
 * network or a real model. A recording downloader stands in for the download step, and a callback
 * given to the loader plays the model's part by turning a conversation into a reply. The session
 * tests capture every conversation that callback receives, which shows what the session sends and
 * what it remembers after success, failure or cancellation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/concurrency/Cancelled.h"
#include "platform/llm/ChatSession.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/fake/FakeModelLoader.h"
#include "platform/llm/fake/FakeTokenizer.h"

namespace quellmar::platform {
namespace {

using ::testing::ElementsAre;

struct FixedProgress : ProgressReport {
  // A quarter is exact in binary, so the tests can compare it with plain equality.
  double fractionCompleted() const override { return 0.25; }
};

// Records its calls, reports one progress and gives a fixed folder.
struct RecordingDownloader : Downloader {
  struct Call {
    std::string repositoryId;
    std::optional<std::string> revision;
    std::vector<std::string> patterns;
    bool useLatest;
  };
  std::vector<Call> calls;
  // Empty by default. When set, it is run in the middle of a download and is expected to throw.
  std::function<void()> failure;

  std::filesystem::path download(const std::string& repositoryId, const std::optional<std::string>& revision,
                                 const std::vector<std::string>& patterns, bool useLatest,
                                 const ProgressHandler& progress, std::stop_token stop) override {
    // Recorded first, so a download that is cancelled or fails still appears in calls.
    calls.push_back({repositoryId, revision, patterns, useLatest});
    // Checked before failure, so a download with both set ends with Cancelled.
    if (stop.stop_requested()) throw Cancelled();
    if (failure) failure();
    // The handler is called without checking that there is one. Tests that get this far pass a
    // lambda, if only an empty one, and those that pass {} have the download throw first.
    progress(std::make_shared<FixedProgress>());
    return "/models/" + repositoryId;
  }
};

// Needs at least one message, since back() on an empty conversation is undefined. A last message
// "hi" gives "reply to hi".
std::string echoLastMessage(const std::vector<ChatMessage>& conversation, const GenerateParameters&) {
  return "reply to " + conversation.back().content;
}

TEST(FakeModelLoader, DownloadsThePresetRepositoryAndPassesProgressOn) {
  RecordingDownloader downloader;
  FakeModelLoader loader(echoLastMessage);
  std::vector<double> fractions;
  auto container = loader.load(downloader, FakeTokenizerLoader(), ModelPresets::gemma4_e2b_it_4bit(), false,
                               [&](auto report) { fractions.push_back(report->fractionCompleted()); }, {});

  ASSERT_EQ(downloader.calls.size(), 1u);
  EXPECT_EQ(downloader.calls[0].repositoryId, "mlx-community/gemma-4-e2b-it-4bit");
  EXPECT_EQ(downloader.calls[0].revision, std::nullopt);
  EXPECT_EQ(downloader.calls[0].patterns, modelFilePatterns());
  EXPECT_FALSE(downloader.calls[0].useLatest);
  // Exactly one report must arrive, with the value the downloader sent.
  EXPECT_THAT(fractions, ElementsAre(0.25));
  EXPECT_EQ(container->configuration(), ModelPresets::gemma4_e2b_it_4bit());
  EXPECT_EQ(container->tokenizer().eosToken(), "</s>");
  ASSERT_EQ(loader.loads().size(), 1u);
  EXPECT_EQ(loader.loads()[0].folder, "/models/mlx-community/gemma-4-e2b-it-4bit");
}

TEST(FakeModelLoader, DownloadErrorsAndCancellationEndTheLoadUnchanged) {
  RecordingDownloader downloader;
  FakeModelLoader loader(echoLastMessage);
  // Stays set for the second load as well, which must still end with Cancelled and not with this
  // error.
  downloader.failure = [] { throw std::runtime_error("listing refused"); };
  EXPECT_THROW(loader.load(downloader, FakeTokenizerLoader(), ModelPresets::qwen35_2b_4bit(), false, {}, {}),
               std::runtime_error);

  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(
      loader.load(downloader, FakeTokenizerLoader(), ModelPresets::qwen35_2b_4bit(), false, {}, stop.get_token()),
      Cancelled);
  // A load is recorded only when it succeeds, so neither attempt may leave an entry.
  EXPECT_TRUE(loader.loads().empty());
}

TEST(ChatSession, SendsInstructionsAndPromptAndKeepsTheConversation) {
  RecordingDownloader downloader;
  // Holds copies, because the session's conversation grows between calls. The generator refers to
  // this vector and to parameters, so both are declared before the loader.
  std::vector<std::vector<ChatMessage>> seen;
  GenerateParameters parameters;
  parameters.prefillStepSize = 256;
  FakeModelLoader loader([&](const auto& conversation, const GenerateParameters& given) {
    seen.push_back(conversation);
    EXPECT_EQ(given, parameters);
    // The number comes from the calls so far, which makes the two replies distinguishable in the
    // history checked below.
    return "réponse " + std::to_string(seen.size());
  });
  auto container = loader.load(downloader, FakeTokenizerLoader(), ModelPresets::qwen35_2b_4bit(), false,
                               [](auto) {}, {});

  ChatSession session(container, u"Corrige le texte.", parameters);
  EXPECT_EQ(session.respond(u"bonjour"), u"réponse 1");
  EXPECT_EQ(session.respond(u"encore"), u"réponse 2");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_THAT(seen[0], ElementsAre(ChatMessage{"system", "Corrige le texte."}, ChatMessage{"user", "bonjour"}));
  // The second call carries the whole first turn, reply included, before the new prompt: four
  // messages after the first call's two.
  EXPECT_THAT(seen[1], ElementsAre(ChatMessage{"system", "Corrige le texte."}, ChatMessage{"user", "bonjour"},
                                   ChatMessage{"assistant", "réponse 1"}, ChatMessage{"user", "encore"}));
}

TEST(ChatSession, AFailedReplyLeavesTheConversationAsItWas) {
  RecordingDownloader downloader;
  std::vector<std::vector<ChatMessage>> seen;
  // Captured by reference, so clearing it later changes how the already loaded model behaves.
  bool fail = true;
  FakeModelLoader loader([&](const auto& conversation, const GenerateParameters&) -> std::string {
    // Recorded before the throw, so the failed attempt counts as seen[0].
    seen.push_back(conversation);
    if (fail) throw ModelRuntimeError(ModelRuntimeErrorKind::generationFailed, "decode");
    return "ok";
  });
  auto container = loader.load(downloader, FakeTokenizerLoader(), ModelPresets::qwen35_2b_4bit(), false,
                               [](auto) {}, {});

  // Empty instructions must produce no system message, which is why seen[1] below starts with the
  // user.
  ChatSession session(container, u"", {});
  EXPECT_THROW(session.respond(u"first"), ModelRuntimeError);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(session.respond(u"second", stop.get_token()), Cancelled);
  fail = false;
  EXPECT_EQ(session.respond(u"third"), u"ok");
  // Of the three prompts only "first" and "third" reached the generator. The cancelled one was
  // stopped before it.
  ASSERT_EQ(seen.size(), 2u);
  // Neither earlier prompt may linger, or the model would see user messages that never got an
  // answer.
  EXPECT_THAT(seen[1], ElementsAre(ChatMessage{"user", "third"}));
}

TEST(ModelRuntimeError, DescriptionNamesTheCaseAndTheDetail) {
  EXPECT_EQ(ModelRuntimeError(ModelRuntimeErrorKind::invalidRepositoryIdentifier, "gemma").description(),
            "invalidRepositoryIdentifier: gemma");
  // With an empty detail the colon and space are left out too.
  EXPECT_EQ(ModelRuntimeError(ModelRuntimeErrorKind::missingChatTemplate, "").description(), "missingChatTemplate");
}

}  // namespace
}  // namespace quellmar::platform
