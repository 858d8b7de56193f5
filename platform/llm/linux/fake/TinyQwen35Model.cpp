/*
 * Generates a small Qwen 3.5 model folder: tokenizer, configuration and random weights. The
 * constants below feed both configuration() and writeWeights(), so the shapes the configuration
 * announces and those in the weights file change together. The vocabulary size is the one
 * dimension not fixed here: it comes from the tokenizer, which is therefore written first and its
 * size passed to both.
 */
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/llm/linux/fake/TinyMlxModel.h"
#include "platform/llm/linux/fake/TinyMlxWeights.h"
#include "platform/llm/fake/TinyTokenizerFiles.h"

namespace quellmar::platform {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every quantised matrix's rows are a multiple of 64 long; two value heads
// per key head, so that the value heads are regrouped.
constexpr std::int64_t embedding = 64;
constexpr std::int64_t feedForward = 128;
constexpr std::int64_t layers = 4;
constexpr std::int64_t fullAttentionInterval = 2;  // layers 1 and 3 attend fully
// The attention output has heads * headSize = 64 values, which is also the row length of o_proj
// and so has to stay a multiple of 64.
constexpr std::int64_t heads = 2;
// Fewer than the query heads, so one key and value head is shared by both of them.
constexpr std::int64_t kvHeads = 1;
// With a partial rotary factor of 0.25, 8 of the 32 values are rotated, which makes 4 pairs: the
// sum of the mrope sections 2 + 1 + 1 in configuration(). Changing the head size means changing
// the sections too.
constexpr std::int64_t headSize = 32;
constexpr std::int64_t keyHeads = 2;
constexpr std::int64_t valueHeads = 4;
constexpr std::int64_t linearHeadSize = 64;
constexpr std::int64_t convKernel = 4;
// The values of the matrices and of most other tensors.
constexpr TinyUniform smallValues{-0.5f, 0.5f};

// Describes the tensors that writeWeights() adds; a shape changed there without its entry here
// leaves a folder whose two files disagree.
json configuration(std::int64_t vocabulary) {
  json layerTypes = json::array();
  // The same test picks the tensors of a layer in writeWeights(). With an interval of 2, layer 0
  // gives 1 % 2 = 1 and is linear, layer 1 gives 2 % 2 = 0 and attends fully.
  for (std::int64_t layer = 0; layer < layers; ++layer)
    layerTypes.push_back((layer + 1) % fullAttentionInterval == 0 ? "full_attention" : "linear_attention");
  // Has to agree with TinyMlxWeights::matrix, whose default of 4 bits is what writeWeights()
  // relies on. The same object is stored under two keys below.
  const json quantisation{{"group_size", 64}, {"bits", 4}};
  return {
      {"architectures", {"Qwen3_5ForConditionalGeneration"}},
      {"model_type", "qwen3_5"},
      {"tie_word_embeddings", true},
      {"text_config",
       {
           {"model_type", "qwen3_5_text"},
           {"vocab_size", vocabulary},
           {"hidden_size", embedding},
           {"intermediate_size", feedForward},
           {"num_hidden_layers", layers},
           {"num_attention_heads", heads},
           {"num_key_value_heads", kvHeads},
           {"head_dim", headSize},
           {"attn_output_gate", true},
           {"hidden_act", "silu"},
           {"rms_norm_eps", 1e-6},
           {"max_position_embeddings", 4096},
           {"full_attention_interval", fullAttentionInterval},
           {"layer_types", layerTypes},
           {"linear_conv_kernel_dim", convKernel},
           {"linear_key_head_dim", linearHeadSize},
           {"linear_value_head_dim", linearHeadSize},
           {"linear_num_key_heads", keyHeads},
           {"linear_num_value_heads", valueHeads},
           {"mtp_num_hidden_layers", 1},
           {"tie_word_embeddings", true},
           {"rope_parameters",
            {{"rope_type", "default"},
             {"rope_theta", 10000000},
             {"partial_rotary_factor", 0.25},
             {"mrope_interleaved", true},
             {"mrope_section", {2, 1, 1}}}},
       }},
      {"vision_config", {{"model_type", "qwen3_5"}, {"depth", 1}, {"hidden_size", 16}, {"out_hidden_size", embedding}}},
      {"quantization", quantisation},
      {"quantization_config", quantisation},
  };
}

// Adds every tensor in a fixed order, so one seed and one vocabulary size repeat the same draws.
// Inserting a tensor in the middle changes the values of those after it.
void writeWeights(const fs::path& file, std::int64_t vocabulary, std::uint32_t seed) {
  // Norm weights as mlx-lm stores them: the multiplier itself, near 1.
  TinyMlxWeights weights(seed, smallValues, TinyUniform{0.8f, 1.2f});
  const std::string decoder = "language_model.model.";
  // matrix() takes a module name and adds the suffixes itself, while norm() and floats() take the
  // whole tensor name, hence the ".weight" spelled out in those calls. No separate output matrix
  // follows, as the configuration ties it to this embedding.
  weights.matrix(decoder + "embed_tokens", vocabulary, embedding);
  weights.norm(decoder + "norm.weight", embedding);
  const auto keyChannels = keyHeads * linearHeadSize;
  const auto valueChannels = valueHeads * linearHeadSize;
  // Queries and keys take 2 * 64 = 128 channels each and values 4 * 64 = 256, which makes 512 in
  // all.
  const auto convChannels = 2 * keyChannels + valueChannels;
  for (std::int64_t layer = 0; layer < layers; ++layer) {
    const auto prefix = decoder + "layers." + std::to_string(layer) + ".";
    weights.norm(prefix + "input_layernorm.weight", embedding);
    weights.norm(prefix + "post_attention_layernorm.weight", embedding);
    weights.matrix(prefix + "mlp.gate_proj", feedForward, embedding);
    weights.matrix(prefix + "mlp.up_proj", feedForward, embedding);
    // Rows are outputs and columns inputs, so the way back down swaps the two sizes of the
    // projections above.
    weights.matrix(prefix + "mlp.down_proj", embedding, feedForward);
    if ((layer + 1) % fullAttentionInterval == 0) {
      const auto attention = prefix + "self_attn.";
      // Twice the 64 query values, 128 rows in all, because attn_output_gate is on in the
      // configuration.
      weights.matrix(attention + "q_proj", 2 * heads * headSize, embedding);  // queries and their gates
      weights.matrix(attention + "k_proj", kvHeads * headSize, embedding);
      weights.matrix(attention + "v_proj", kvHeads * headSize, embedding);
      weights.matrix(attention + "o_proj", embedding, heads * headSize);
      // The size of one head, not of all heads together, so the same 32 weights serve each head.
      weights.norm(attention + "q_norm.weight", headSize);
      weights.norm(attention + "k_norm.weight", headSize);
    } else {
      const auto linear = prefix + "linear_attn.";
      // One matrix yields queries, keys and values together, hence the 512 rows.
      weights.matrix(linear + "in_proj_qkv", convChannels, embedding);
      weights.matrix(linear + "in_proj_z", valueChannels, embedding);
      // One row for each value head, so 4 rows of 64.
      weights.matrix(linear + "in_proj_b", valueHeads, embedding);
      weights.matrix(linear + "in_proj_a", valueHeads, embedding);
      weights.matrix(linear + "out_proj", embedding, valueChannels);
      // Again the size of a single head, 64, rather than the 256 value channels.
      weights.norm(linear + "norm.weight", linearHeadSize);
      weights.floats(linear + "conv1d.weight", {convChannels, convKernel, 1}, smallValues);  // MLX: [out, kernel, in]
      weights.floats(linear + "dt_bias", {valueHeads}, smallValues);
      weights.floats(linear + "A_log", {valueHeads}, TinyUniform{-1.0f, 1.0f});
    }
  }
  // The checkpoint keeps the vision tower, which the text model does not use.
  weights.floats("vision_tower.patch_embed.proj.weight", {16, 3 * 2 * 2 * 2}, smallValues);
  // The tensors are only gathered until here; the file is written once all of them have been
  // added.
  weights.write(file);
}

}  // namespace

void writeTinyQwen35Model(const fs::path& folder, const TinyMlxModelOptions& options) {
  fs::create_directories(folder);
  // The folder has to exist before this call, and the returned size has to be known before the two
  // files below can be written.
  const std::int64_t vocabulary = writeTinyTokenizer(folder, TinyTokenizerKind::qwen, options.withChatTemplate);
  // The temporary stream closes at the end of the statement, so the configuration is flushed
  // before the weights are begun.
  std::ofstream(folder / "config.json") << configuration(vocabulary).dump(2);
  writeWeights(folder / "model.safetensors", vocabulary, options.seed);
}

}  // namespace quellmar::platform
