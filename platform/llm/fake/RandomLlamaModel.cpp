/*
 * Writes a GGUF model of the llama architecture with random weights and a byte-level tokenizer
 * inside. Metadata, vocabulary and tensors are gathered in one GgufWriter, which writes the file
 * at the end. The vocabulary size is counted in writeVocabulary and stands as a constant beside
 * the tensors, and the two must agree. One random generator feeds the matrices in turn, so
 * changing the order of those calls changes their values.
 */
#include "platform/llm/fake/RandomLlamaModel.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace quellmar::platform {

namespace {

// The byte-level alphabet: printable bytes stand for themselves, the
// others are shifted above U+0100 so that every token is visible text.
std::vector<std::string> byteTokens() {
  std::vector<std::string> tokens(256);
  int shifted = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const bool printable = (byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xAC) || byte >= 0xAE;
    // The 68 bytes that are not printable take the scalars from U+0100 on, in byte order. The
    // space, 0x20, is the 33rd of them and becomes U+0120, written as C4 A0; the highest is
    // U+0143, so two UTF-8 bytes suffice.
    const char32_t scalar = printable ? static_cast<char32_t>(byte) : static_cast<char32_t>(256 + shifted++);
    std::string utf8;
    if (scalar < 0x80) {
      utf8 += static_cast<char>(scalar);
    } else {
      utf8 += static_cast<char>(0xC0 | (scalar >> 6));
      utf8 += static_cast<char>(0x80 | (scalar & 0x3F));
    }
    tokens[static_cast<std::size_t>(byte)] = utf8;
  }
  return tokens;
}

void writeVocabulary(GgufWriter& writer, bool withChatTemplate) {
  auto tokens = byteTokens();
  const std::string space = tokens[' '];
  // Each merge uses only pieces that exist by then: "th" comes before "the", and "the" before its
  // form with a space. The results take the ids 256 to 259.
  const std::vector<std::string> merges{"t h", "h e", "th e", space + " the"};
  for (const auto& merge : merges) {
    // The space token is in its shifted form, so the only plain space in a merge is the separator.
    auto split = merge.find(' ', 1);
    tokens.push_back(merge.substr(0, split) + merge.substr(split + 1));
  }
  std::vector<std::int32_t> types(tokens.size(), 1);  // normal
  const auto firstSpecial = static_cast<std::uint32_t>(tokens.size());
  for (const char* special : {"<|endoftext|>", "<|im_start|>", "<|im_end|>"}) {
    tokens.emplace_back(special);
    types.push_back(3);  // control
  }
  writer.setString("tokenizer.ggml.model", "gpt2");
  writer.setString("tokenizer.ggml.pre", "default");
  writer.setStrings("tokenizer.ggml.tokens", tokens);
  writer.setInt32s("tokenizer.ggml.token_type", types);
  writer.setStrings("tokenizer.ggml.merges", merges);
  writer.setUInt32("tokenizer.ggml.bos_token_id", firstSpecial);
  // The end token is "<|im_end|>", id 262, with which the template closes each message.
  writer.setUInt32("tokenizer.ggml.eos_token_id", firstSpecial + 2);
  writer.setBool("tokenizer.ggml.add_bos_token", false);
  if (withChatTemplate)
    writer.setString("tokenizer.chat_template",
                     "{% for message in messages %}{{ '<|im_start|>' + message['role'] + '\\n' + message['content'] + "
                     "'<|im_end|>' + '\\n' }}{% endfor %}{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' "
                     "}}{% endif %}");
  writer.setUInt32("llama.vocab_size", static_cast<std::uint32_t>(tokens.size()));
}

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
  writeVocabulary(writer, shape.withChatTemplate);
  // 256 bytes, four merges and three specials make 263, the count writeVocabulary records; a new
  // merge or special must be added here too.
  const std::int64_t vocabulary = 256 + 4 + 3;

  std::mt19937 random(shape.seed);
  auto matrix = [&](const std::string& name, std::int64_t inputs, std::int64_t outputs) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    // Scaling by the input count keeps wide layers from giving larger outputs: with 64 inputs the
    // weights lie within 0.125 of zero.
    const float scale = 1.0f / std::sqrt(static_cast<float>(inputs));
    std::vector<float> values(static_cast<std::size_t>(inputs * outputs));
    for (auto& value : values) value = uniform(random) * scale;
    writer.addTensor(name, {inputs, outputs}, values, shape.storedAs);
  };
  // Stored as f32 whatever shape.storedAs says; ones leave the normalised values unscaled.
  auto norm = [&](const std::string& name) {
    std::vector<float> ones(shape.embedding, 1.0f);
    writer.addTensor(name, {shape.embedding}, ones, GgufTensorType::f32);
  };

  const std::int64_t embedding = shape.embedding;
  // Divides first, so heads must be nonzero and divide embedding evenly: 64 / 4 heads * 2 kvHeads
  // gives 32.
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
  matrix("output.weight", embedding, vocabulary);
  writer.write(file);
}

}  // namespace quellmar::platform
