/*
 * Counts the program's llama_decode calls and hands each count to a callback. The count and
 * callback are shared by the whole program, so only one watch can be in use at a time: a new one
 * resets both.
 */
#include "LlamaDecodeWatch.h"

#include <llama.h>

#include <atomic>

namespace {

std::function<void(int)> afterEach;
std::atomic<int> evaluationCount{0};

}  // namespace

extern "C" int __real_llama_decode(llama_context* context, llama_batch batch);
// Counts failed evaluations too, and passes the result on unchanged.
extern "C" int __wrap_llama_decode(llama_context* context, llama_batch batch) {
  const int result = __real_llama_decode(context, batch);
  const int count = ++evaluationCount;
  if (afterEach) afterEach(count);
  return result;
}

namespace quellmar::testing {

LlamaDecodeWatch::LlamaDecodeWatch(std::function<void(int)> watch) {
  evaluationCount = 0;
  afterEach = std::move(watch);
}

LlamaDecodeWatch::~LlamaDecodeWatch() { afterEach = {}; }

int LlamaDecodeWatch::evaluations() const { return evaluationCount; }

}  // namespace quellmar::testing
