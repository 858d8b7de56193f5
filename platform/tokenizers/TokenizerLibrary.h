#pragma once

#include <filesystem>
#include <memory>

#include "platform/tokenizers/TextTokenizer.h"

namespace quellmar::platform {

// The tokenizer of a model folder on disk, from its tokenizer files and
// chat template. Strict: files it does not fully understand fail the load
// rather than give a tokenizer that differs from the model's. Throws
// TokenizerError (invalidTokenizer).
std::unique_ptr<TextTokenizer> loadTokenizer(const std::filesystem::path& modelFolder);

}  // namespace quellmar::platform
