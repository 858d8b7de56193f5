#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/llm/fake/TinyTokenizerFiles.h"
#include "platform/llm/linux/GgufWriter.h"

namespace quellmar::platform {

// The size of a generated model of llama.cpp's "llama" architecture.
struct RandomModelShape {
  std::uint32_t embedding = 64;
  std::uint32_t layers = 2;
  std::uint32_t feedForward = 128;
  std::uint32_t heads = 4;
  std::uint32_t kvHeads = 2;
  std::uint32_t contextTokens = 512;
  std::uint32_t seed = 1;
  GgufTensorType storedAs = GgufTensorType::f32;
  TinyTokenizerKind tokenizer = TinyTokenizerKind::qwen;
  bool withChatTemplate = true;
  std::uint32_t vocabularyTokens = 0;  // more than the tokenizer's own: padded (TinyTokenizerFiles.h)
  bool tiedEmbeddings = false;         // the output projection is the token embedding, as in small models
};

// Writes a model with random weights for tests and benchmarks. Its
// vocabulary is the tiny one of `shape.tokenizer` (TinyTokenizerFiles.h);
// the default is byte-level: the 256 bytes, a few merges ("th", "he",
// "the", " the"), and the special tokens "<|endoftext|>" (beginning),
// "<|im_start|>" and "<|im_end|>" (end). Its chat template, when it has
// one, writes each message as "<|im_start|>role\ncontent<|im_end|>\n".
void writeRandomLlamaModel(const std::filesystem::path& file, const RandomModelShape& shape = {});

}  // namespace quellmar::platform
