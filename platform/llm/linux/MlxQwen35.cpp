#include "platform/llm/linux/MlxQwen35.h"

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

void repackQwen35(const MlxCheckpoint&, GgufWriter&) {
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "the qwen35 architecture cannot be repacked yet");
}

}  // namespace quellmar::platform
