#pragma once

#include "pipeline/LocalModelCorrector.h"
#include "pipeline/TransformersLoader.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/llm/linux/LlamaModelLoader.h"
#include "platform/tokenizers/linux/TokenizerLibrary.h"

namespace quellmar {

// What every corrector of the application runs on, once per process: the
// shared work pool (the correctors' strands and their blocking threads,
// never the main thread), the system clock, llama.cpp's model loader, the
// tokenizer library and the model hub's client.
class CorrectorRuntime {
 public:
  static CorrectorRuntime& shared();

  platform::WorkPool& pool() { return pool_; }
  platform::Clock& clock() { return clock_; }
  LocalModelCorrector::Runtime localModelRuntime();

 private:
  CorrectorRuntime() = default;

  platform::WorkPool& pool_ = platform::WorkPool::shared();
  platform::SystemClock clock_;
  platform::LlamaModelLoader loader_;
  TransformersLoader tokenizers_{platform::loadTokenizer};
};

}  // namespace quellmar
