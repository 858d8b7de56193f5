#include "platform/llm/linux/LlamaModelContainer.h"

#include <ggml-cpu.h>
#include <llama-cpp.h>
#include <llama.h>

#include <algorithm>

#include "platform/concurrency/Cancelled.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/FirstLargest.h"
#include "platform/llm/linux/LlamaEvaluationThread.h"

namespace quellmar::platform {

namespace {

// Without a limit from the caller, the context holds what the model was
// trained on, up to this many tokens (chunks of text are far shorter).
constexpr std::uint32_t defaultContextTokens = 8192;

[[noreturn]] void fail(const std::string& detail) {
  throw ModelRuntimeError(ModelRuntimeErrorKind::generationFailed, detail);
}

bool isPlainGreedy(const GenerateParameters& parameters) {
  return parameters.temperature <= 0 && !parameters.repetitionPenalty && !parameters.frequencyPenalty &&
         !parameters.presencePenalty;
}

llama_sampler_ptr makeSampler(const GenerateParameters& parameters, std::int32_t vocabulary) {
  llama_sampler_ptr chain(llama_sampler_chain_init(llama_sampler_chain_default_params()));
  auto add = [&](llama_sampler* sampler) { llama_sampler_chain_add(chain.get(), sampler); };
  if (parameters.repetitionPenalty)
    add(llama_sampler_init_penalties(vocabulary, parameters.repetitionContextSize, *parameters.repetitionPenalty, 0, 0));
  if (parameters.frequencyPenalty)
    add(llama_sampler_init_penalties(vocabulary, parameters.frequencyContextSize, 1, *parameters.frequencyPenalty, 0));
  if (parameters.presencePenalty)
    add(llama_sampler_init_penalties(vocabulary, parameters.presenceContextSize, 1, 0, *parameters.presencePenalty));
  if (parameters.temperature <= 0) {
    add(llama_sampler_init_greedy());
    return chain;
  }
  if (parameters.topK > 0) add(llama_sampler_init_top_k(parameters.topK));
  if (parameters.topP < 1) add(llama_sampler_init_top_p(parameters.topP, 1));
  if (parameters.minP > 0) add(llama_sampler_init_min_p(parameters.minP, 1));
  add(llama_sampler_init_temp(parameters.temperature));
  add(llama_sampler_init_dist(parameters.seed.value_or(LLAMA_DEFAULT_SEED)));
  return chain;
}

// Picks each token of the reply. Plain greedy decoding takes the first most
// likely token straight from the logits, as llama.cpp's greedy sampler
// does, but without the sampler chain's copy of the whole vocabulary into
// candidates on every token (0.2 ms of a token at 262,144 tokens).
class TokenPicker {
 public:
  TokenPicker(const GenerateParameters& parameters, std::int32_t vocabulary)
      : vocabulary_(vocabulary), chain_(isPlainGreedy(parameters) ? nullptr : makeSampler(parameters, vocabulary)) {}

  llama_token next(llama_context* context) {
    if (chain_) return llama_sampler_sample(chain_.get(), context, -1);
    const float* logits = llama_get_logits_ith(context, -1);
    if (!logits) fail("the model gave no logits");
    return static_cast<llama_token>(firstLargest({logits, static_cast<std::size_t>(vocabulary_)}));
  }

 private:
  std::int32_t vocabulary_;
  llama_sampler_ptr chain_;
};

struct FreeThreadpool {
  void operator()(ggml_threadpool* pool) const { ggml_threadpool_free(pool); }
};
using Threadpool = std::unique_ptr<ggml_threadpool, FreeThreadpool>;

// Threads kept with the context: without them every evaluation starts and
// ends its own.
Threadpool makeThreadpool(int threads) {
  auto parameters = ggml_threadpool_params_default(threads);
  Threadpool pool(ggml_threadpool_new(&parameters));
  if (!pool) fail("could not start the evaluation threads");
  return pool;
}

// The context's size: the caller's, else what the prompt and the longest
// allowed reply need, else what the model was trained on up to
// defaultContextTokens.
std::uint32_t contextTokens(const llama_model* model, const GenerateParameters& parameters, std::size_t promptTokens) {
  if (parameters.maxKVSize) return static_cast<std::uint32_t>(std::max(*parameters.maxKVSize, 1));
  const auto largest = std::min(static_cast<std::uint32_t>(std::max(llama_model_n_ctx_train(model), 1)),
                                defaultContextTokens);
  if (!parameters.maxTokens) return largest;
  const auto needed = promptTokens + static_cast<std::size_t>(std::max(*parameters.maxTokens, 0)) + 1;
  return static_cast<std::uint32_t>(std::min<std::size_t>(needed, largest));
}

}  // namespace

// A context with its threads, made for replies of up to `tokens` tokens in
// prompt steps of `prefillStepSize`.
struct LlamaModelContainer::Context {
  Context(const llama_model* model, const GenerateParameters& parameters, int threads, std::uint32_t tokens)
      : tokens(tokens), prefillStepSize(parameters.prefillStepSize), threadpool(makeThreadpool(threads)) {
    auto contextParameters = llama_context_default_params();
    contextParameters.n_ctx = tokens;
    contextParameters.n_batch = static_cast<std::uint32_t>(prefillStepSize);
    contextParameters.n_ubatch = contextParameters.n_batch;
    contextParameters.n_threads = threads;
    contextParameters.n_threads_batch = threads;
    contextParameters.no_perf = true;
    context.reset(llama_init_from_model(const_cast<llama_model*>(model), contextParameters));
    if (!context) fail("could not make a context");
    llama_attach_threadpool(context.get(), threadpool.get(), nullptr);
  }

  // A larger context evaluates a reply exactly as one of the reply's own
  // size: attention covers only the cells in use, rounded up alike.
  bool fits(const GenerateParameters& parameters, std::uint32_t replyTokens) const {
    return replyTokens <= tokens && parameters.prefillStepSize == prefillStepSize;
  }

  std::uint32_t tokens;
  int prefillStepSize;
  // Declared first, so that the context that uses the threads ends first.
  Threadpool threadpool;
  llama_context_ptr context;
};

LlamaModelContainer::LlamaModelContainer(ModelConfiguration configuration, std::shared_ptr<const llama_model> model,
                                         std::unique_ptr<Tokenizer> tokenizer, int threads)
    : configuration_(std::move(configuration)),
      model_(std::move(model)),
      tokenizer_(std::move(tokenizer)),
      threads_(threads) {}

LlamaModelContainer::~LlamaModelContainer() = default;

std::string LlamaModelContainer::generate(const std::vector<ChatMessage>& conversation,
                                          const GenerateParameters& parameters, std::stop_token stop) const {
  auto prompt = tokenizer_->applyChatTemplate(conversation, std::nullopt, std::nullopt);
  if (prompt.empty()) fail("the conversation rendered to nothing");
  return LlamaEvaluationThread::shared().run([&] { return evaluate(std::move(prompt), parameters, stop); });
}

std::string LlamaModelContainer::evaluate(std::vector<TokenId> prompt, const GenerateParameters& parameters,
                                          std::stop_token stop) const {
  if (parameters.kvBits) fail("a quantised key-value cache is not supported");
  if (parameters.prefillStepSize <= 0) fail("the prompt processing step must be positive");
  // The size asked for bounds the reply, not llama.cpp's rounded-up one;
  // llama.cpp caps its batch at the size asked for, so the prompt steps too.
  const auto capacity = contextTokens(model_.get(), parameters, prompt.size());
  if (prompt.size() >= capacity) fail("the prompt does not fit the context");
  // Kept again only when the reply ends well: after a failure or a
  // cancellation its state is not trusted.
  auto evaluation = std::move(kept_);
  if (evaluation && evaluation->fits(parameters, capacity))
    llama_memory_clear(llama_get_memory(evaluation->context.get()), false);
  else
    evaluation = std::make_unique<Context>(model_.get(), parameters, threads_, capacity);
  auto* context = evaluation->context.get();
  const auto* vocab = llama_model_get_vocab(model_.get());
  TokenPicker picker(parameters, llama_vocab_n_tokens(vocab));

  const auto step = std::min<std::size_t>(parameters.prefillStepSize, llama_n_batch(context));
  for (std::size_t start = 0; start < prompt.size(); start += step) {
    if (stop.stop_requested()) throw Cancelled();
    const auto count = std::min(step, prompt.size() - start);
    if (llama_decode(context, llama_batch_get_one(prompt.data() + start, static_cast<std::int32_t>(count))))
      fail("the prompt could not be evaluated");
  }

  const auto& endOfTurn = configuration_.extraEndOfTurnText;
  std::string reply;
  std::size_t used = prompt.size();
  for (int generated = 0; !parameters.maxTokens || generated < *parameters.maxTokens; ++generated) {
    if (stop.stop_requested()) throw Cancelled();
    llama_token token = picker.next(context);
    if (llama_vocab_is_eog(vocab, token)) break;

    char piece[256];
    const auto length = llama_token_to_piece(vocab, token, piece, sizeof piece, 0, true);
    if (length < 0) fail("a token could not be decoded");
    const auto searchFrom = reply.size() > endOfTurn.size() ? reply.size() - endOfTurn.size() : 0;
    reply.append(piece, static_cast<std::size_t>(length));
    if (!endOfTurn.empty()) {
      if (auto at = reply.find(endOfTurn, searchFrom); at != std::string::npos) {
        reply.resize(at);
        break;
      }
    }

    // Nothing follows the last token allowed: evaluating it would be waste.
    if (parameters.maxTokens && generated + 1 == *parameters.maxTokens) break;
    if (++used >= capacity) fail("the reply filled the context");
    if (llama_decode(context, llama_batch_get_one(&token, 1))) fail("a token could not be evaluated");
  }
  kept_ = std::move(evaluation);
  return reply;
}

}  // namespace quellmar::platform
