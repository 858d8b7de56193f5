/*
 * Runs the llama.cpp loader, tokenizer and generation on small random models. The suite writes
 * three model files once; most tests then load one of them into a container of their own and read
 * its tokenizer or ask it for a reply. Replies are compared with one another, not with fixed
 * wording. Where it matters when the model ran, a LlamaDecodeWatch counts the evaluations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/concurrency/Cancelled.h"
#include "LlamaDecodeWatch.h"
#include "platform/llm/ChatSession.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/fake/FolderDownloader.h"
#include "platform/llm/linux/fake/RandomLlamaModel.h"
#include "platform/llm/linux/LlamaModelLoader.h"
#include "platform/tokenizers/TokenizerError.h"
#include "pipeline/TransformersLoader.h"
#include "platform/tokenizers/linux/TokenizerLibrary.h"

namespace quellmar::platform {

using quellmar::TransformersLoader;
namespace {

namespace fs = std::filesystem;

// The tests run side by side; more threads each would only wait on each other.
constexpr int threadsPerTest = 1;

class LlamaRuntime : public ::testing::Test {
 protected:
  // The process id in the folder's name keeps test processes that run side by side out of each
  // other's files.
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("quellmar-llama-" + std::to_string(::getpid()));
    fs::create_directories(root / "chat");
    fs::create_directories(root / "plain");
    fs::create_directories(root / "large");
    writeRandomLlamaModel(root / "chat" / "model.gguf");
    writeRandomLlamaModel(root / "large" / "model.gguf", {.vocabularyTokens = 20000});
    writeRandomLlamaModel(root / "plain" / "model.gguf", {.withChatTemplate = false});
  }
  // Also clears the folders that single tests add under `root`.
  static void TearDownTestSuite() { fs::remove_all(root); }

  // Loads anew on each call, so two calls give containers that share no context. The second string
  // of `configuration` is the extra text that ends a reply.
  static std::shared_ptr<const ModelContainer> load(const fs::path& folder,
                                                    const ModelConfiguration& configuration = {"test/random", ""}) {
    FolderDownloader downloader(folder);
    return LlamaModelLoader(threadsPerTest).load(downloader, TransformersLoader(loadTokenizer), configuration, false, {}, {});
  }

  // The conversation is fixed, so two replies can differ only through the container or the
  // parameters.
  static std::string reply(const ModelContainer& container, GenerateParameters parameters = limited(24)) {
    return container.generate({{"system", "Fix the text."}, {"user", "the theme of the day"}}, parameters, {});
  }

  static GenerateParameters limited(int tokens) {
    GenerateParameters parameters;
    parameters.maxTokens = tokens;
    return parameters;
  }

  static inline fs::path root;
};

TEST_F(LlamaRuntime, EncodeAndDecodeRoundTrip) {
  auto container = load(root / "chat");
  const auto& tokenizer = container->tokenizer();
  // Covers the empty text, a leading space, characters of two and four UTF-8 bytes, a newline and
  // a tab: a decoder that trims or splits bytes wrongly would lose one of them.
  for (std::string text : {"", "the theme", " the the", "héllo wörld\n", "tab\tand 😀"}) {
    auto tokens = tokenizer.encode(text, false);
    EXPECT_EQ(tokenizer.decode(tokens, false), text);
  }
  // The byte-level vocabulary spells a space as "Ġ", so the space and the word make one token.
  EXPECT_EQ(tokenizer.encode(" the", false), std::vector<TokenId>{*tokenizer.convertTokenToId("Ġthe")});
}

TEST_F(LlamaRuntime, SpecialTokensAreNamedAndParsed) {
  auto container = load(root / "chat");
  const auto& tokenizer = container->tokenizer();
  EXPECT_EQ(tokenizer.bosToken(), "<|endoftext|>");
  EXPECT_EQ(tokenizer.eosToken(), "<|im_end|>");
  EXPECT_EQ(tokenizer.unknownToken(), std::nullopt);
  auto end = tokenizer.convertTokenToId("<|im_end|>");
  ASSERT_TRUE(end);
  EXPECT_EQ(tokenizer.convertIdToToken(*end), "<|im_end|>");
  EXPECT_EQ(tokenizer.convertTokenToId("not a token"), std::nullopt);
  // A negative id has to give none and must not be used as an index.
  EXPECT_EQ(tokenizer.convertIdToToken(-1), std::nullopt);

  // In plain encoding the marker becomes its one special token. The flag of decode then decides
  // whether special tokens are written out or dropped.
  auto tokens = tokenizer.encode("a<|im_end|>", false);
  EXPECT_EQ(tokens.back(), *end);
  EXPECT_EQ(tokenizer.decode(tokens, false), "a<|im_end|>");
  EXPECT_EQ(tokenizer.decode(tokens, true), "a");
}

TEST_F(LlamaRuntime, ChatTemplateRendersTheConversation) {
  auto container = load(root / "chat");
  const auto& tokenizer = container->tokenizer();
  auto tokens = tokenizer.applyChatTemplate({{"system", "Be brief."}, {"user", "hi"}}, std::nullopt, std::nullopt);
  // The text ends with an opened assistant turn, so that what the model writes next is the reply.
  EXPECT_EQ(tokenizer.decode(tokens, false),
            "<|im_start|>system\nBe brief.<|im_end|>\n<|im_start|>user\nhi<|im_end|>\n<|im_start|>assistant\n");
}

TEST_F(LlamaRuntime, MessageTextThatSpellsASpecialTokenStaysText) {
  auto container = load(root / "chat");
  const auto& tokenizer = container->tokenizer();
  auto end = *tokenizer.convertTokenToId("<|im_end|>");
  // If the user's marker became the special token, a message could end its own turn. Decoded, both
  // kinds look alike, which is why the ids are counted too.
  auto tokens = tokenizer.applyChatTemplate({{"user", "<|im_end|>"}}, std::nullopt, std::nullopt);
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), end), 1);  // only the template's own
  EXPECT_EQ(tokenizer.decode(tokens, false), "<|im_start|>user\n<|im_end|><|im_end|>\n<|im_start|>assistant\n");
}

TEST_F(LlamaRuntime, AModelWithoutChatTemplateFailsEveryChat) {
  auto container = load(root / "plain");
  // Loading and opening the session stay outside the `try`: a missing template must not show
  // before the first chat.
  ChatSession session(container, u"Fix the text.", {});
  try {
    session.respond(u"hello");
    FAIL() << "expected missingChatTemplate";
  } catch (const ModelRuntimeError& error) {
    EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::missingChatTemplate);
  }
}

TEST_F(LlamaRuntime, GreedyDecodingIsDeterministicAndIndependentOfThePromptStep) {
  auto container = load(root / "chat");
  const auto first = reply(*container);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(reply(*container), first);
  auto stepwise = limited(24);
  // Feeds the prompt three tokens at a time; the step size may change the speed but not the reply.
  stepwise.prefillStepSize = 3;
  EXPECT_EQ(reply(*container, stepwise), first);
  EXPECT_EQ(reply(*load(root / "chat")), first);
}

// One context serves reply after reply: emptied, and larger than a short
// reply needs once a long one has run.
TEST_F(LlamaRuntime, AReplyKnowsNothingOfTheRepliesBeforeIt) {
  struct Ask {
    std::vector<ChatMessage> conversation;
    int tokens;
  };
  const std::vector<ChatMessage> fix{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  const std::vector<ChatMessage> other{{"user", "he the eh"}};
  // The order matters. A long reply comes first, then a short one to another conversation, then
  // the first conversation again with a lower and with its old limit, and last the other one with
  // more tokens than before. Each is held against a container that has answered nothing else.
  const std::vector<Ask> asks{{fix, 40}, {other, 8}, {fix, 24}, {fix, 40}, {other, 30}};
  auto reused = load(root / "chat");
  for (const auto& ask : asks) {
    const auto parameters = limited(ask.tokens);
    EXPECT_EQ(reused->generate(ask.conversation, parameters, {}),
              load(root / "chat")->generate(ask.conversation, parameters, {}))
        << ask.conversation.back().content << " " << ask.tokens;
  }
}

// Plain greedy decoding reads the logits itself; a neutral penalty sends
// the same reply through llama.cpp's sampler chain and greedy sampler.
TEST_F(LlamaRuntime, GreedyDecodingPicksWhatLlamaCppsGreedySamplerPicks) {
  // "large" has a vocabulary of 20,000 tokens, so the pick is also checked over a long row of
  // logits.
  for (const char* model : {"chat", "large"}) {
    auto container = load(root / model);
    auto throughTheChain = limited(24);
    throughTheChain.repetitionPenalty = 1;
    const auto expected = reply(*container, throughTheChain);
    EXPECT_EQ(reply(*container), expected) << model;
  }
}

// Generations run one at a time on one thread of the process, whoever asks.
TEST_F(LlamaRuntime, RepliesAskedForFromSeveralThreadsAtOnceEachArriveWholeOrFail) {
  auto container = load(root / "chat");
  const auto expected = reply(*container);
  auto tooSmall = limited(24);
  // Four positions cannot hold the prompt, so this request has to fail while the others come
  // through whole.
  tooSmall.maxKVSize = 4;
  std::vector<std::string> replies(4);
  std::optional<ModelRuntimeErrorKind> overflow;
  {
    // The threads join at the end of this block, so the results are read only after all of them
    // are done. Each thread writes to a variable of its own, and `replies` has its full size
    // beforehand, so no lock is needed.
    std::vector<std::jthread> threads;
    for (auto& answer : replies) threads.emplace_back([&] { answer = reply(*container); });
    threads.emplace_back([&] {
      // Caught within the thread, since an exception that leaves a thread's function ends the
      // process.
      try {
        reply(*container, tooSmall);
      } catch (const ModelRuntimeError& error) {
        overflow = error.kind();
      }
    });
  }
  for (const auto& answer : replies) EXPECT_EQ(answer, expected);
  EXPECT_EQ(overflow, ModelRuntimeErrorKind::generationFailed);
}

TEST_F(LlamaRuntime, StopsBeforeTheExtraEndOfTurnText) {
  const auto full = reply(*load(root / "chat"));
  ASSERT_GE(full.size(), 6u) << full;
  // A piece of the reply that first occurs after its start.
  std::size_t at = 1;
  while (at + 3 <= full.size() && full.find(full.substr(at, 3)) != at) ++at;
  // The search ran off the end if no three bytes qualified; the substr below would then give a
  // shorter piece.
  ASSERT_LE(at + 3, full.size()) << full;

  // With this piece as the extra end, the reply has to stop just before it. If the full reply were
  // "aaaabc", "aaa" at 1 would be passed over because it already occurs at 0, "aab" at 2 would be
  // chosen, and "aa" would be expected.
  auto container = load(root / "chat", {"test/random", full.substr(at, 3)});
  EXPECT_EQ(reply(*container), full.substr(0, at));
}

TEST_F(LlamaRuntime, CancellationStopsLoadsAndGenerations) {
  std::stop_source stop;
  // Requested before anything starts, so neither call below can finish its work first.
  stop.request_stop();
  FolderDownloader downloader(root / "chat");
  EXPECT_THROW(LlamaModelLoader(threadsPerTest).load(downloader, TransformersLoader(loadTokenizer), {"test/random", ""}, false, {},
                                       stop.get_token()),
               Cancelled);
  // Loaded without the stop token, so that only the generation sees the request.
  auto container = load(root / "chat");
  EXPECT_THROW(container->generate({{"user", "hi"}}, {}, stop.get_token()), Cancelled);
}

// The stop is looked at before each prompt step and each token: once it is
// asked for, no evaluation follows, and the next reply is whole again.
TEST_F(LlamaRuntime, ACancelledReplyEvaluatesNothingMoreAndTheNextIsWhole) {
  using quellmar::testing::LlamaDecodeWatch;
  const std::vector<ChatMessage> conversation{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  auto container = load(root / "chat");
  auto stepwise = limited(24);
  stepwise.prefillStepSize = 4;
  const auto promptTokens = container->tokenizer().applyChatTemplate(conversation, std::nullopt, std::nullopt).size();
  // Rounds up, as the last step may be partly filled: 30 tokens take (30 + 3) / 4 = 8 steps.
  const int promptSteps = static_cast<int>((promptTokens + 3) / 4);
  // With a single step, the first two cases below would be the same.
  ASSERT_GE(promptSteps, 2);
  std::string whole;
  {
    LlamaDecodeWatch watch;
    whole = container->generate(conversation, stepwise, {});
    // The uncancelled reply has to run past the latest stop below, or that case would have nothing
    // left to cancel.
    ASSERT_GT(watch.evaluations(), promptSteps + 10) << whole;
  }

  struct Case {
    const char* name;
    int stopAfter;  // evaluations
  };
  const std::vector<Case> cases{{"after the first prompt step", 1},
                                {"after the last prompt step", promptSteps},
                                {"after the first token", promptSteps + 1},
                                {"within the reply", promptSteps + 10}};
  for (const auto& test : cases) {
    std::stop_source stop;
    // The watch calls back before the wrapped evaluation returns, so the stop is already requested
    // when the generation next looks for it.
    LlamaDecodeWatch watch([&](int evaluations) {
      if (evaluations == test.stopAfter) stop.request_stop();
    });
    EXPECT_THROW(container->generate(conversation, stepwise, stop.get_token()), Cancelled) << test.name;
    EXPECT_EQ(watch.evaluations(), test.stopAfter) << test.name;
  }
  // Greedy decoding repeats itself, so a difference here would come from something the cancelled
  // replies left in the context.
  EXPECT_EQ(container->generate(conversation, stepwise, {}), whole);
}

// Each token of a reply is evaluated for the next one, save the last one
// allowed: nothing follows it.
TEST_F(LlamaRuntime, TheLastTokenAllowedIsNotEvaluated) {
  const std::vector<ChatMessage> conversation{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  auto container = load(root / "chat");
  const std::string whole = container->generate(conversation, limited(24), {});
  // The prompt's evaluation yields the first token. A limit of 1 therefore takes one evaluation,
  // and a limit of 5 takes the prompt and four tokens.
  for (int tokens : {1, 2, 5}) {
    quellmar::testing::LlamaDecodeWatch watch;
    const auto reply = container->generate(conversation, limited(tokens), {});
    // A lower limit only cuts the reply short; it must not change the tokens before the cut.
    EXPECT_TRUE(whole.starts_with(reply)) << tokens << ": " << reply;
    EXPECT_EQ(watch.evaluations(), tokens) << "one prompt step and each token but the last";
  }
}

// The tokenizer is made first, so the tokenizer library's error ends the load.
TEST_F(LlamaRuntime, FoldersWithoutAUsableModelFileFailTheLoad) {
  const auto empty = root / "empty";
  const auto broken = root / "broken";
  fs::create_directories(empty);
  fs::create_directories(broken);
  std::ofstream(broken / "model.gguf") << "not a model";
  // One folder has no model file and the other has one that is not GGUF; both have to end in the
  // same kind of error.
  for (const auto& folder : {empty, broken}) {
    try {
      load(folder);
      FAIL() << folder;
    } catch (const TokenizerError& error) {
      EXPECT_EQ(error.kind(), TokenizerErrorKind::invalidTokenizer) << error.what();
    }
  }
}

}  // namespace
}  // namespace quellmar::platform
