/*
 * Creates the evaluation thread on the first call to shared, once per process.
 */
#include "platform/llm/linux/LlamaEvaluationThread.h"

namespace quellmar::platform {

LlamaEvaluationThread& LlamaEvaluationThread::shared() {
  static LlamaEvaluationThread thread;
  return thread;
}

}  // namespace quellmar::platform
