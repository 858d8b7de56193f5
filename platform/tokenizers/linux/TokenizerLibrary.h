#pragma once

#include <filesystem>
#include <memory>

#include "platform/llm/Tokenizer.h"

namespace quellmar::platform {

// The tokenizer of a model folder on disk, from its tokenizer files and
// chat template. Strict: files it does not fully understand fail the load
// rather than give a tokenizer that differs from the model's. Throws
// TokenizerError (invalidTokenizer). Its applyChatTemplate throws
// TokenizerError (missingChatTemplate) when the folder has no template.
std::unique_ptr<Tokenizer> loadTokenizer(const std::filesystem::path& modelFolder);

}  // namespace quellmar::platform
