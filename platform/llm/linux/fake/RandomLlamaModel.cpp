/*
 * Writes a complete GGUF model of the "llama" architecture with random weights. The metadata and a
 * tiny vocabulary go into one GgufWriter first, then the tensors layer by layer, and the file is
 * written at the end. The tokenizer has to come before the tensors because the size it returns
 * sets the width of the embedding and output matrices.
 */
#include "platform/llm/linux/fake/RandomLlamaModel.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/llm/linux/GgufVocabulary.h"

namespace quellmar::platform {

namespace {

// The tokenizer files live beside the model file while it is written.
struct TokenizerFolder {
  std::filesystem::path path;
  // Runs on an exception as well, so a failed write does not leave the folder behind.
  ~TokenizerFolder() { std::filesystem::remove_all(path); }
};

}  // namespace

void writeRandomLlamaModel(const std::filesystem::path& file, const RandomModelShape& shape) {
  GgufWriter writer;
  writer.setString("general.architecture", "llama");
  writer.setString("general.name", "random");
  writer.setUInt32("llama.context_length", shape.contextTokens);
  writer.setUInt32("llama.embedding_length", shape.embedding);
  writer.setUInt32("llama.block_count", shape.layers);
  writer.setUInt32("llama.feed_forward_length", shape.feedForward);
  writer.setUInt32("llama.attention.head_count", shape.heads);
  writer.setUInt32("llama.attention.head_count_kv", shape.kvHeads);
  writer.setFloat32("llama.attention.layer_norm_rms_epsilon", 1e-5f);
  writer.setFloat32("llama.rope.freq_base", 10000.0f);
  // The suffix is appended to the whole name, so "m.gguf" gets the folder "m.gguf.tokenizer"
  // beside it.
  const TokenizerFolder tokenizer{std::filesystem::path(file) += ".tokenizer"};
  const std::int64_t vocabulary =
      writeTinyTokenizer(tokenizer.path, shape.tokenizer, shape.withChatTemplate, shape.vocabularyTokens);
  addVocabulary(tokenizer.path, "default", writer);
  writer.setUInt32("llama.vocab_size", static_cast<std::uint32_t>(vocabulary));

  // One generator feeds the matrices in turn, so adding or reordering one changes the weights of
  // those after it for the same seed.
  std::mt19937 random(shape.seed);
  auto matrix = [&](const std::string& name, std::int64_t inputs, std::int64_t outputs) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    // Keeps the sums over a row at a similar size whatever its length: 64 inputs give values
    // within ±0.125.
    const float scale = 1.0f / std::sqrt(static_cast<float>(inputs));
    std::vector<float> values(static_cast<std::size_t>(inputs * outputs));
    for (auto& value : values) value = uniform(random) * scale;
    // The row length comes first in the shape, the reverse of the rows-then-columns order of
    // safetensors.
    writer.addTensor(name, {inputs, outputs}, values, shape.storedAs);
  };
  // Norms stay f32 whatever storedAs says, and being all ones they draw nothing from the
  // generator.
  auto norm = [&](const std::string& name) {
    std::vector<float> ones(shape.embedding, 1.0f);
    writer.addTensor(name, {shape.embedding}, ones, GgufTensorType::f32);
  };

  const std::int64_t embedding = shape.embedding;
  // Divides before multiplying, so heads must divide embedding: the defaults give 64 / 4 × 2 = 32.
  const std::int64_t kvWidth = embedding / shape.heads * shape.kvHeads;
  matrix("token_embd.weight", embedding, vocabulary);
  for (std::uint32_t layer = 0; layer < shape.layers; ++layer) {
    const auto block = "blk." + std::to_string(layer) + ".";
    norm(block + "attn_norm.weight");
    matrix(block + "attn_q.weight", embedding, embedding);
    matrix(block + "attn_k.weight", embedding, kvWidth);
    matrix(block + "attn_v.weight", embedding, kvWidth);
    matrix(block + "attn_output.weight", embedding, embedding);
    norm(block + "ffn_norm.weight");
    matrix(block + "ffn_gate.weight", embedding, shape.feedForward);
    matrix(block + "ffn_up.weight", embedding, shape.feedForward);
    matrix(block + "ffn_down.weight", shape.feedForward, embedding);
  }
  norm("output_norm.weight");
  // With tied embeddings the tensor is left out and no extra numbers are drawn, so the other
  // weights are the same either way.
  if (!shape.tiedEmbeddings) matrix("output.weight", embedding, vocabulary);
  writer.write(file);
}

}  // namespace quellmar::platform
