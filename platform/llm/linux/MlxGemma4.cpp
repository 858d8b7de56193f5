#include "platform/llm/linux/MlxGemma4.h"

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

void repackGemma4(const MlxCheckpoint&, GgufWriter&) {
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "the gemma4 architecture cannot be repacked yet");
}

}  // namespace quellmar::platform
