/*
 * Writes a tiny multimodal Gemma 4 checkpoint in MLX's form: tokenizer files, config.json and one
 * safetensors file. The tokenizer's size flows into both the config and the embedding matrices.
 * The constants at the top feed configFor and the tensor shapes alike, so the two agree only as
 * long as both keep using them. Some vision and audio tensors are added beside the text model.
 */
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/llm/linux/fake/TinyMlxModel.h"
#include "platform/llm/linux/fake/TinyMlxWeights.h"
#include "platform/llm/fake/TinyTokenizerFiles.h"

namespace quellmar::platform {

namespace {

// Small enough to be written and run in moments, with every matrix's rows
// a multiple of 64 values so that all of them can be quantised. The layers
// cover sliding and full attention, each with and without keys and values
// of their own.
constexpr std::int64_t hidden = 128;
// Together with the head sizes this sets the rows of o_proj: 2 × 32 = 64 values in sliding layers
// and 2 × 64 = 128 in full ones, both multiples of the group size.
constexpr std::int64_t heads = 2;
constexpr std::int64_t kvHeads = 1;
constexpr std::int64_t slidingHeadDim = 32;
constexpr std::int64_t fullHeadDim = 64;
constexpr std::int64_t feedForward = 128;
constexpr std::int64_t perLayerInput = 64;
constexpr std::int64_t layers = 6;
// The last two layers, 4 and 5. One is sliding and one is full, so sharing is covered for both
// kinds of attention.
constexpr std::int64_t sharedKvLayers = 2;
constexpr const char* text = "language_model.model.";
// One module quantised with 8 bits, as mixed-precision conversions have it.
constexpr const char* eightBitModule = "language_model.model.layers.0.mlp.down_proj";

// The values of the matrices and of the other tensors that are not norms.
constexpr TinyNormal smallValues{0.0f, 0.05f};

// Layers 0, 2 and 4 slide; 1, 3 and 5 have full attention. The config's layer_types and the tensor
// shapes both ask here, so they cannot disagree.
bool isSliding(std::int64_t layer) { return layer % 2 == 0; }

// Builds the config from nested lists: nlohmann::json makes an object of a list whose items are
// all pairs starting with a string, and an array of the single name under "architectures".
nlohmann::json configFor(std::uint32_t vocabulary) {
  nlohmann::json layerTypes = nlohmann::json::array();
  for (std::int64_t layer = 0; layer < layers; ++layer)
    layerTypes.push_back(isSliding(layer) ? "sliding_attention" : "full_attention");
  // The general setting is 4 bits, and the module with 8 bits is an entry under its own full name.
  // These numbers must match the bits with which the matrices are written, or a reader would
  // unpack the words wrongly.
  const nlohmann::json quantization{
      {"group_size", 64}, {"bits", 4}, {eightBitModule, {{"group_size", 64}, {"bits", 8}}}};
  return {
      {"architectures", {"Gemma4ForConditionalGeneration"}},
      {"model_type", "gemma4"},
      {"tie_word_embeddings", true},
      {"text_config",
       {
           {"model_type", "gemma4_text"},
           {"vocab_size", vocabulary},
           {"vocab_size_per_layer_input", vocabulary},
           {"hidden_size", hidden},
           {"intermediate_size", feedForward},
           {"use_double_wide_mlp", true},
           {"num_hidden_layers", layers},
           {"layer_types", layerTypes},
           {"num_attention_heads", heads},
           {"num_key_value_heads", kvHeads},
           {"num_global_key_value_heads", nullptr},
           {"head_dim", slidingHeadDim},
           {"global_head_dim", fullHeadDim},
           {"attention_k_eq_v", false},
           {"hidden_size_per_layer_input", perLayerInput},
           {"num_kv_shared_layers", sharedKvLayers},
           {"sliding_window", 16},
           {"max_position_embeddings", 1024},
           {"rope_parameters",
            {{"full_attention", {{"rope_type", "proportional"}, {"partial_rotary_factor", 0.25}, {"rope_theta", 1e6}}},
             {"sliding_attention", {{"rope_type", "default"}, {"rope_theta", 1e4}}}}},
           {"rms_norm_eps", 1e-6},
           {"final_logit_softcapping", 30.0},
           {"hidden_activation", "gelu_pytorch_tanh"},
           {"enable_moe_block", false},
           {"tie_word_embeddings", true},
       }},
      {"vision_config", {{"model_type", "gemma4_vision"}, {"hidden_size", 64}}},
      {"audio_config", {{"model_type", "gemma4_audio"}, {"hidden_size", 64}}},
      {"quantization", quantization},
      {"quantization_config", quantization},
  };
}

}  // namespace

void writeTinyGemma4Model(const std::filesystem::path& folder, const TinyMlxModelOptions& options) {
  // Comes first because the size it returns is needed by the config and by both embedding
  // matrices.
  const auto vocabulary = writeTinyTokenizer(folder, TinyTokenizerKind::gemma, options.withChatTemplate);
  std::ofstream config(folder / "config.json");
  config << configFor(vocabulary).dump(2);
  // Flushing pushes the buffered text out now, so a file that could not be opened or a full disk
  // is noticed here and not when the stream closes.
  if (!config.flush()) throw std::runtime_error("could not write " + (folder / "config.json").string());

  TinyMlxWeights weights(options.seed, smallValues, TinyNormal{1.0f, 0.1f});
  const std::string model = text;
  weights.matrix(model + "embed_tokens", vocabulary, hidden);
  // One row holds a token's inputs for all layers side by side: 6 × 64 = 384 values.
  weights.matrix(model + "embed_tokens_per_layer", vocabulary, layers * perLayerInput);
  // Its 384 rows match the columns of the table above, so each layer has its own 64 values in
  // both.
  weights.matrix(model + "per_layer_model_projection", layers * perLayerInput, hidden);
  weights.norm(model + "per_layer_projection_norm.weight", perLayerInput);
  weights.norm(model + "norm.weight", hidden);
  for (std::int64_t layer = 0; layer < layers; ++layer) {
    const auto prefix = model + "layers." + std::to_string(layer) + ".";
    // The head size follows the kind of attention, so q_proj has 64 rows in layer 0 and 128 in
    // layer 1, while k_proj and v_proj have 32 and 64.
    const auto headDim = isSliding(layer) ? slidingHeadDim : fullHeadDim;
    // Layers 0 to 3 are 128 wide and the sharing layers 4 and 5 are 256, in step with
    // use_double_wide_mlp and num_kv_shared_layers in the config.
    const auto width = layer < layers - sharedKvLayers ? feedForward : 2 * feedForward;
    weights.norm(prefix + "input_layernorm.weight", hidden);
    weights.matrix(prefix + "self_attn.q_proj", heads * headDim, hidden);
    // Keys and values are written for each layer, including the two that the config counts as
    // sharing them.
    weights.matrix(prefix + "self_attn.k_proj", kvHeads * headDim, hidden);
    weights.matrix(prefix + "self_attn.v_proj", kvHeads * headDim, hidden);
    weights.matrix(prefix + "self_attn.o_proj", hidden, heads * headDim);
    weights.norm(prefix + "self_attn.q_norm.weight", headDim);
    weights.norm(prefix + "self_attn.k_norm.weight", headDim);
    weights.norm(prefix + "post_attention_layernorm.weight", hidden);
    weights.norm(prefix + "pre_feedforward_layernorm.weight", hidden);
    weights.norm(prefix + "post_feedforward_layernorm.weight", hidden);
    weights.matrix(prefix + "mlp.gate_proj", width, hidden);
    weights.matrix(prefix + "mlp.up_proj", width, hidden);
    const auto downProjection = prefix + "mlp.down_proj";
    // The names are compared as text, so only layer 0 gets 8 bits, and eightBitModule has to begin
    // with the same prefix as `text`.
    weights.matrix(downProjection, hidden, width, downProjection == eightBitModule ? 8 : 4);
    weights.matrix(prefix + "per_layer_input_gate", perLayerInput, hidden);
    weights.matrix(prefix + "per_layer_projection", hidden, perLayerInput);
    weights.norm(prefix + "post_per_layer_input_norm.weight", hidden);
    // A single value per layer, drawn in the same way as the norms.
    weights.norm(prefix + "layer_scalar", 1);
  }
  // The towers, which the text model leaves aside.
  weights.matrix("vision_tower.encoder.layers.0.self_attn.q_proj.linear", 64, 64);
  // The names from here on lie outside the prefix in `text`, and the shapes include three and four
  // dimensions, unlike the two-dimensional matrices of the decoder.
  weights.floats("vision_tower.patch_embedder.position_embedding_table", {2, 16, 64}, smallValues);
  weights.floats("embed_vision.embedding_projection.weight", {hidden, 64}, smallValues);
  weights.floats("audio_tower.subsample_conv_projection.layer0.conv.weight", {8, 3, 3, 1}, smallValues);
  weights.floats("embed_audio.embedding_projection.weight", {hidden, 64}, smallValues);
  // Comes last, once the tensors of the text model and the towers have been collected in
  // `weights`.
  weights.write(folder / "model.safetensors");
}

}  // namespace quellmar::platform
