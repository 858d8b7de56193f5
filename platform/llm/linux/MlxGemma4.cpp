/*
 * Repacks the text part of a Gemma 4 checkpoint as GGUF. repackGemma4 merges the settings, derives
 * a Gemma4Shape from them, and hands that shape to the steps that write the hyper-parameters, the
 * rope factors and the tensors, so all three agree on the layers and head sizes. Two name tables
 * drive the tensor step: they tell which tensors must exist and what each is called in GGUF.
 * Tensors of the vision and audio towers are passed over, while any other tensor without a GGUF
 * name ends the repack with an error.
 */
#include "platform/llm/linux/MlxGemma4.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/GgufTensors.h"
#include "platform/llm/linux/MlxConfig.h"
#include "platform/llm/linux/MlxTextModelLayout.h"

namespace quellmar::platform {

namespace {

using nlohmann::json;

// Being noreturn, it lets callers use an optional right after the check that calls it.
[[noreturn]] void fail(const std::string& what) { throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, what); }

std::string key(std::string_view name) { return "gemma4." + std::string(name); }

// A setting that full-attention layers may have apart from the sliding
// ones: its own key, else the first full layer's entry in
// "per_layer_config".
std::optional<std::uint32_t> fullAttentionSetting(const json& settings, std::string_view ownKey,
                                                  std::string_view perLayerKey, const std::vector<bool>& sliding) {
  // The own key wins over the per-layer entries, and errors name the path the value really came
  // from.
  if (const auto* own = findSetting(settings, ownKey)) return settingCount(*own, ownKey);
  // Full layers without an entry are passed over, and the first value found stands for all full
  // layers. If layers 0 to 4 slide and layer 5 is full, the first path tried for "head_dim" is
  // "per_layer_config.5.head_dim".
  for (std::size_t layer = 0; layer < sliding.size(); ++layer) {
    if (sliding[layer]) continue;
    const auto path = "per_layer_config." + std::to_string(layer) + "." + std::string(perLayerKey);
    if (const auto* value = findSetting(settings, path)) return settingCount(*value, path);
  }
  // The caller decides what none means: shapeOf throws for the head size, while
  // writeHyperParameters falls back to a single key-value head count for all layers.
  return std::nullopt;
}

// What the hyper-parameters and the tensors both depend on.
struct Gemma4Shape {
  std::uint32_t layers = 0;
  std::vector<bool> sliding;  // per layer: sliding-window or full attention
  std::uint32_t sharedKvLayers = 0;  // the last ones, which reuse earlier layers' keys and values
  std::uint32_t slidingHeadDim = 0;
  std::uint32_t fullHeadDim = 0;
  std::uint32_t perLayerInput = 0;  // 0 without per-layer embeddings

  // With 30 layers of which 10 are shared, layers 0 to 19 have their own and 20 to 29 do not. The
  // unsigned subtraction cannot wrap because shapeOf refuses a shared count that reaches the layer
  // count.
  bool hasOwnKeysAndValues(std::uint32_t layer) const { return layer < layers - sharedKvLayers; }
};

Gemma4Shape shapeOf(const json& settings) {
  Gemma4Shape shape;
  shape.layers = requiredCount(settings, "num_hidden_layers");
  const auto& layerTypes = requiredSetting(settings, "layer_types");
  // One type per layer is what lets later code index `sliding` with any layer below `layers`.
  if (!layerTypes.is_array() || layerTypes.size() != shape.layers)
    throw invalidSetting("layer_types", "does not list num_hidden_layers layers");
  for (const auto& type : layerTypes) {
    if (type != "sliding_attention" && type != "full_attention")
      throw invalidSetting("layer_types", "holds the unknown layer type " + type.dump());
    shape.sliding.push_back(type == "sliding_attention");
  }
  shape.sharedKvLayers = requiredCount(settings, "num_kv_shared_layers");
  // This also refuses a model of zero layers, since a shared count of 0 already reaches it.
  if (shape.sharedKvLayers >= shape.layers)
    throw invalidSetting("num_kv_shared_layers", "leaves no layer with its own keys and values");
  shape.slidingHeadDim = requiredCount(settings, "head_dim");
  // Needs `sliding` filled in, because the fallback searches the full-attention layers for the
  // size.
  const auto fullHeadDim = fullAttentionSetting(settings, "global_head_dim", "head_dim", shape.sliding);
  if (!fullHeadDim) throw missingSetting("global_head_dim");
  shape.fullHeadDim = *fullHeadDim;
  shape.perLayerInput = optionalCount(settings, "hidden_size_per_layer_input").value_or(0);
  return shape;
}

// Builds the arrays that GGUF keeps for values that differ by layer: element n belongs to layer n,
// so the length equals block_count.
std::vector<std::int32_t> perLayer(const Gemma4Shape& shape, auto&& valueOfLayer) {
  std::vector<std::int32_t> values;
  for (std::uint32_t layer = 0; layer < shape.layers; ++layer)
    values.push_back(static_cast<std::int32_t>(valueOfLayer(layer)));
  return values;
}

// Required settings are read between the writes, so when one is missing the exception leaves the
// keys set before it in `gguf`.
void writeHyperParameters(const json& settings, const Gemma4Shape& shape, GgufWriter& gguf) {
  gguf.setUInt32(key("block_count"), shape.layers);
  gguf.setUInt32(key("context_length"), requiredCount(settings, "max_position_embeddings"));
  gguf.setUInt32(key("embedding_length"), requiredCount(settings, "hidden_size"));

  // Layers that reuse keys and values have a feed-forward twice as wide
  // when "use_double_wide_mlp" says so.
  const auto feedForward = requiredCount(settings, "intermediate_size");
  // A value that is not a boolean counts as false. With a width of 8192, 30 layers and 10 of them
  // shared, the array holds 8192 twenty times and then 16384 ten times; without the flag the key
  // holds the single number 8192.
  const auto* doubleWide = findSetting(settings, "use_double_wide_mlp");
  if (doubleWide && doubleWide->is_boolean() && doubleWide->get<bool>())
    gguf.setInt32s(key("feed_forward_length"), perLayer(shape, [&](std::uint32_t layer) {
                     return shape.hasOwnKeysAndValues(layer) ? feedForward : 2 * feedForward;
                   }));
  else
    gguf.setUInt32(key("feed_forward_length"), feedForward);

  gguf.setUInt32(key("attention.head_count"), requiredCount(settings, "num_attention_heads"));
  const auto slidingKvHeads = requiredCount(settings, "num_key_value_heads");
  // Only full layers take this count; sliding ones keep num_key_value_heads. The key becomes an
  // array as soon as a separate count is found, even if the two are equal.
  const auto fullKvHeads =
      fullAttentionSetting(settings, "num_global_key_value_heads", "num_key_value_heads", shape.sliding);
  if (fullKvHeads)
    gguf.setInt32s(key("attention.head_count_kv"), perLayer(shape, [&](std::uint32_t layer) {
                     return shape.sliding[layer] ? slidingKvHeads : *fullKvHeads;
                   }));
  else
    gguf.setUInt32(key("attention.head_count_kv"), slidingKvHeads);

  gguf.setFloat32(key("attention.layer_norm_rms_epsilon"), requiredNumber(settings, "rms_norm_eps"));
  // The plain keys describe the full-attention layers and those ending in "_swa" the sliding ones;
  // swapping them would give each kind the other's head size.
  gguf.setUInt32(key("attention.key_length"), shape.fullHeadDim);
  gguf.setUInt32(key("attention.value_length"), shape.fullHeadDim);
  gguf.setUInt32(key("attention.key_length_swa"), shape.slidingHeadDim);
  gguf.setUInt32(key("attention.value_length_swa"), shape.slidingHeadDim);
  gguf.setUInt32(key("attention.sliding_window"), requiredCount(settings, "sliding_window"));
  gguf.setInt32s(key("attention.sliding_window_pattern"),
                 perLayer(shape, [&](std::uint32_t layer) { return shape.sliding[layer] ? 1 : 0; }));
  gguf.setUInt32(key("attention.shared_kv_layers"), shape.sharedKvLayers);
  gguf.setUInt32(key("embedding_length_per_layer_input"), shape.perLayerInput);

  gguf.setFloat32(key("rope.freq_base"), requiredNumber(settings, "rope_parameters.full_attention.rope_theta"));
  // Unlike the full layers' base, this one may be absent; the key is then left out instead of
  // being filled with a guess.
  if (const auto slidingTheta = optionalNumber(settings, "rope_parameters.sliding_attention.rope_theta"))
    gguf.setFloat32(key("rope.freq_base_swa"), *slidingTheta);
  // Full layers rotate every dimension of a head as far as llama.cpp is
  // concerned; "rope_freqs" keeps the unrotated ones still.
  gguf.setUInt32(key("rope.dimension_count"), shape.fullHeadDim);
  // Without the factor the whole head rotates. The product is cut to a whole number: a head of 256
  // gives 256 at 1.0 and 128 at 0.5.
  const auto slidingRotary = optionalNumber(settings, "rope_parameters.partial_rotary_factor").value_or(1.0f);
  gguf.setUInt32(key("rope.dimension_count_swa"),
                 static_cast<std::uint32_t>(static_cast<float>(shape.slidingHeadDim) * slidingRotary));

  // A cap of 0 is treated like a missing one, so no key is written for it.
  if (const auto softcap = optionalNumber(settings, "final_logit_softcapping"); softcap && *softcap != 0)
    gguf.setFloat32(key("final_logit_softcapping"), *softcap);
}

// Full-attention layers rotate only the first part of each half of a head
// ("proportional" rope): a frequency factor of 1e30 keeps a dimension
// practically unrotated.
DenseTensor fullAttentionRopeFactors(const json& settings, const Gemma4Shape& shape) {
  // The factors below hold for this rope type alone, so any other value, even one that is not a
  // string, is refused and quoted in the error.
  const auto& ropeType = requiredSetting(settings, "rope_parameters.full_attention.rope_type");
  if (ropeType != "proportional")
    throw invalidSetting("rope_parameters.full_attention.rope_type",
                         "is " + ropeType.dump() + ", not \"proportional\"");
  const auto factor = requiredNumber(settings, "rope_parameters.full_attention.partial_rotary_factor");
  // One factor serves a pair of dimensions, hence half the head size. For a head of 512 and a
  // partial factor of 0.25, `half` is 256 and `rotated` is 64: the first 64 factors are 1 and the
  // other 192 stay at 1e30.
  const auto half = static_cast<std::int64_t>(shape.fullHeadDim / 2);
  const auto rotated = static_cast<std::int64_t>(static_cast<float>(shape.fullHeadDim) * factor / 2);
  DenseTensor factors{{half}, std::vector<float>(static_cast<std::size_t>(half), 1e30f)};
  // The second bound keeps the writes inside the array when the partial factor is above 1.
  for (std::int64_t i = 0; i < rotated && i < half; ++i) factors.values[static_cast<std::size_t>(i)] = 1.0f;
  return factors;
}

// The vision and audio towers and their projectors, which llama.cpp reads
// from a separate file.
constexpr std::array<std::string_view, 8> towerPrefixes{
    "vision_tower.",       "audio_tower.",       "embed_vision.",       "embed_audio.",
    "model.vision_tower.", "model.audio_tower.", "model.embed_vision.", "model.embed_audio.",
};

// When a model must have a tensor.
enum class Presence { always, withOwnKeysAndValues, withPerLayerInput, optional };

// A row of the tables below. ggufModuleName uses it to translate `module` to `gguf`, and
// checkRequiredTensors uses `presence`. The latter only says what must exist: a tensor that is
// present without being required is still written.
struct TensorName {
  std::string_view module;  // below the text prefix or the layer's "layers.<n>."
  std::string_view gguf;
  Presence presence;
};

// Tensors that occur once per model. The output head is not listed because writeTensors finds it
// through the layout, and a model may lack it.
constexpr std::array<TensorName, 5> modelTensors{{
    {"embed_tokens", "token_embd", Presence::always},
    {"norm", "output_norm", Presence::always},
    {"embed_tokens_per_layer", "per_layer_token_embd", Presence::withPerLayerInput},
    {"per_layer_model_projection", "per_layer_model_proj", Presence::withPerLayerInput},
    {"per_layer_projection_norm", "per_layer_proj_norm", Presence::withPerLayerInput},
}};

// Tensors that occur in each layer. The order of the rows decides only which missing tensor is
// reported first, as the tensors are written in the order of the checkpoint's names.
constexpr std::array<TensorName, 16> layerTensors{{
    {"input_layernorm", "attn_norm", Presence::always},
    {"self_attn.q_proj", "attn_q", Presence::always},
    {"self_attn.k_proj", "attn_k", Presence::withOwnKeysAndValues},
    // Without it the keys serve as values.
    {"self_attn.v_proj", "attn_v", Presence::optional},
    {"self_attn.o_proj", "attn_output", Presence::always},
    {"self_attn.q_norm", "attn_q_norm", Presence::always},
    {"self_attn.k_norm", "attn_k_norm", Presence::withOwnKeysAndValues},
    {"post_attention_layernorm", "post_attention_norm", Presence::always},
    {"pre_feedforward_layernorm", "ffn_norm", Presence::always},
    {"post_feedforward_layernorm", "post_ffw_norm", Presence::always},
    {"mlp.gate_proj", "ffn_gate", Presence::always},
    {"mlp.up_proj", "ffn_up", Presence::always},
    {"mlp.down_proj", "ffn_down", Presence::always},
    {"per_layer_input_gate", "inp_gate", Presence::withPerLayerInput},
    {"per_layer_projection", "proj", Presence::withPerLayerInput},
    {"post_per_layer_input_norm", "post_norm", Presence::withPerLayerInput},
}};

// A layer's scale of its output: a bare tensor, not a module's weight.
constexpr std::string_view layerScalar = "layer_scalar";

// `layer` is none for the tensors of the whole model, which therefore cannot be required on
// account of a layer's keys and values.
bool isRequired(Presence presence, const Gemma4Shape& shape, std::optional<std::uint32_t> layer) {
  switch (presence) {
    case Presence::always:
      return true;
    case Presence::withOwnKeysAndValues:
      return layer && shape.hasOwnKeysAndValues(*layer);
    case Presence::withPerLayerInput:
      return shape.perLayerInput > 0;
    case Presence::optional:
      break;
  }
  return false;
}

// llama.cpp's name of a module of the text model (its path below the text
// prefix), or none for a module it does not have.
std::optional<std::string> ggufModuleName(std::string_view module, const Gemma4Shape& shape) {
  for (const auto& tensor : modelTensors)
    if (module == tensor.module) return std::string(tensor.gguf);
  constexpr std::string_view layersPrefix = "layers.";
  // "layers.12.mlp.up_proj" becomes "blk.12.ffn_up". The result carries no ".weight"; the caller
  // appends it.
  if (!module.starts_with(layersPrefix)) return std::nullopt;
  module.remove_prefix(layersPrefix.size());
  const auto dot = module.find('.');
  const auto digits = module.substr(0, dot);
  // Allowing one to four digits and nothing else means std::stoul below can neither throw nor
  // overflow.
  if (dot == std::string_view::npos || digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const auto layer = std::stoul(std::string(digits));
  // Comparing the number written back refuses leading zeros. Otherwise "layers.07" and "layers.7"
  // would both map to "blk.7" and give two tensors one name.
  if (layer >= shape.layers || std::to_string(layer) != digits) return std::nullopt;
  const auto rest = module.substr(dot + 1);
  for (const auto& tensor : layerTensors)
    if (rest == tensor.module) return "blk." + std::to_string(layer) + "." + std::string(tensor.gguf);
  // The scalar is kept out of layerTensors because checkRequiredTensors would look for
  // "layer_scalar.weight", whereas it is stored without that ending. As a result its absence is
  // not reported.
  if (rest == layerScalar) return "blk." + std::to_string(layer) + ".layer_output_scale";
  return std::nullopt;
}

// Runs before the first checkpoint tensor is added, so an incomplete checkpoint fails early with
// the full name of what it lacks. Only the presence of the weight is checked here, not its shape
// or its scales and biases.
void checkRequiredTensors(const MlxCheckpoint& checkpoint, std::string_view prefix, const Gemma4Shape& shape) {
  auto check = [&](const std::string& module) {
    if (!checkpoint.contains(module + ".weight")) fail("the model has no tensor " + module + ".weight");
  };
  for (const auto& tensor : modelTensors)
    if (isRequired(tensor.presence, shape, std::nullopt)) check(std::string(prefix) + std::string(tensor.module));
  for (std::uint32_t layer = 0; layer < shape.layers; ++layer)
    for (const auto& tensor : layerTensors)
      if (isRequired(tensor.presence, shape, layer))
        check(std::string(prefix) + "layers." + std::to_string(layer) + "." + std::string(tensor.module));
}

void writeTensors(const MlxCheckpoint& checkpoint, const Gemma4Shape& shape, GgufWriter& gguf) {
  const auto layout = textModelLayout(checkpoint);
  const std::string_view prefix = layout.decoder;
  checkRequiredTensors(checkpoint, prefix, shape);
  for (const auto& name : checkpoint.names()) {
    // Comes first, since tower tensors have no GGUF name and would otherwise be rejected as
    // unknown.
    if (startsWithAny(name, towerPrefixes)) continue;
    const std::string_view tensor = name;
    // Splits at the last dot, because module paths contain dots themselves:
    // "layers.3.mlp.up_proj.weight" gives the module "layers.3.mlp.up_proj" and the part "weight".
    // A name without a dot is all module and has an empty part.
    const auto dot = tensor.rfind('.');
    const auto module = tensor.substr(0, dot);
    const auto part = dot == std::string_view::npos ? std::string_view() : tensor.substr(dot + 1);
    // A quantised module's scales and biases go with its weight.
    if ((part == "scales" || part == "biases") && checkpoint.contains(std::string(module) + ".weight")) continue;

    // Tested before the prefix, as the head need not lie below the decoder's prefix.
    if (part == "weight" && module == layout.head) {
      addWeight(gguf, checkpoint, module, "output.weight");
      continue;
    }
    // The second test makes sure the module is at least as long as the prefix, or the substr calls
    // below would throw std::out_of_range. With the prefix "model.", the name "model.weight"
    // starts with it, but its module "model" is shorter.
    if (!tensor.starts_with(prefix) || dot < prefix.size()) fail("the model has the unknown tensor " + name);
    if (part == layerScalar) {
      // Here the whole name is looked up, since the scalar's last part belongs to its path and is
      // not an ending like "weight".
      const auto ggufName = ggufModuleName(tensor.substr(prefix.size()), shape);
      if (!ggufName) fail("the model has the unknown tensor " + name);
      auto scale = checkpoint.values(name);
      if (scale.values.size() != 1) fail("tensor " + name + " is not a single value");
      // Whatever dimensions the single value was stored with, it is written as a list of one.
      scale.shape = {1};
      addValues(gguf, *ggufName + ".weight", scale);
      continue;
    }
    // Parts other than "weight" have no counterpart, so a "bias", or "scales" without a weight
    // beside them, ends in the error below.
    const auto ggufName = part == "weight" ? ggufModuleName(module.substr(prefix.size()), shape) : std::nullopt;
    if (!ggufName) fail("the model has the unknown tensor " + name);
    addWeight(gguf, checkpoint, module, *ggufName + ".weight");
  }
}

}  // namespace

void repackGemma4(const MlxCheckpoint& checkpoint, GgufWriter& gguf) {
  const auto settings = textSettings(checkpoint.config());
  // Done before the first write, so a bad layer list or head size is reported while `gguf` is
  // still untouched.
  const auto shape = shapeOf(settings);
  writeHyperParameters(settings, shape, gguf);
  // This tensor has no source in the checkpoint; it is computed from the settings alone.
  addValues(gguf, "rope_freqs.weight", fullAttentionRopeFactors(settings, shape));
  writeTensors(checkpoint, shape, gguf);
}

}  // namespace quellmar::platform
