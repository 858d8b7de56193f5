#pragma once

#include <filesystem>
#include <string_view>

#include "platform/llm/linux/GgufWriter.h"

namespace quellmar::platform {

// Writes the vocabulary of a model folder's tokenizer files
// ("tokenizer.json", "tokenizer_config.json", and the chat template of
// tokenizer_config.json, else of "chat_template.jinja") as llama.cpp's
// "tokenizer.ggml.*" and "tokenizer.chat_template" entries, with
// `preTokenizer` as "tokenizer.ggml.pre". Byte-level BPE becomes llama.cpp's
// "gpt2" tokenizer, byte-fallback BPE on "▁"-spaced text its "gemma4" one.
// The token list is filled up to config.json's "vocab_size", the rows of
// the embedding, and special tokens missing from tokenizer_config.json are
// taken from config.json's "<kind>_token_id". Throws ModelRuntimeError
// (invalidModel) naming a missing file or a tokenizer kind it does not know.
void addVocabulary(const std::filesystem::path& modelFolder, std::string_view preTokenizer, GgufWriter& gguf);

}  // namespace quellmar::platform
