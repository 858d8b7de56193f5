#pragma once

#include <filesystem>

namespace quellmar::platform {

// The tokenizer of a generated model: byte-level BPE as Qwen models have
// it, or as Gemma models have it.
enum class TinyTokenizerKind { qwen, gemma };

// Writes tokenizer.json and tokenizer_config.json (and chat_template.jinja
// when `withChatTemplate`) of a tiny vocabulary of `kind` into `folder`.
void writeTinyTokenizer(const std::filesystem::path& folder, TinyTokenizerKind kind, bool withChatTemplate = true);

}  // namespace quellmar::platform
