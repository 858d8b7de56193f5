#include "platform/llm/linux/GgufVocabulary.h"

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

void addVocabulary(const std::filesystem::path& modelFolder, std::string_view, GgufWriter&) {
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "the tokenizer of " + modelFolder.string() +
                                                                   " cannot be repacked yet");
}

}  // namespace quellmar::platform
