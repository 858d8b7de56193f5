#pragma once

#include <filesystem>
#include <string_view>

#include "platform/llm/linux/GgufWriter.h"

namespace quellmar::platform {

// Writes the vocabulary of a model folder's tokenizer files
// ("tokenizer.json", "tokenizer_config.json", the chat template of
// "chat_template.jinja" or of tokenizer_config.json) as llama.cpp's
// "tokenizer.ggml.*" and "tokenizer.chat_template" entries, with
// `preTokenizer` as "tokenizer.ggml.pre". Throws ModelRuntimeError
// (invalidModel) naming a missing file or a tokenizer kind it does not know.
void addVocabulary(const std::filesystem::path& modelFolder, std::string_view preTokenizer, GgufWriter& gguf);

}  // namespace quellmar::platform
