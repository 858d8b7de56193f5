#include "platform/llm/linux/MlxQwen35.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/GgufTensors.h"
#include "platform/llm/linux/MlxAffine4Bit.h"
#include "platform/llm/linux/MlxConfig.h"
#include "platform/llm/linux/MlxTextModelLayout.h"

namespace quellmar::platform {

namespace {

using nlohmann::json;

ModelRuntimeError invalid(const std::string& detail) {
  return ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, detail);
}

// The dimensions that decide the tensors' names and orders.
struct Qwen35Shape {
  std::uint32_t layers = 0;
  std::uint32_t fullAttentionInterval = 4;
  std::uint32_t keyHeads = 0;    // of the linear-attention layers
  std::uint32_t valueHeads = 0;  // a multiple of keyHeads
  std::uint32_t keyHeadSize = 0;
  std::uint32_t valueHeadSize = 0;

  bool isLinear(std::uint32_t layer) const { return (layer + 1) % fullAttentionInterval != 0; }
  std::int64_t keyChannels() const { return std::int64_t{keyHeads} * keyHeadSize; }
  std::int64_t valueChannels() const { return std::int64_t{valueHeads} * valueHeadSize; }
};

Qwen35Shape writeHyperParameters(const json& settings, GgufWriter& gguf) {
  Qwen35Shape shape;
  shape.layers = requiredPositiveCount(settings, "num_hidden_layers");
  shape.fullAttentionInterval = optionalPositiveCount(settings, "full_attention_interval").value_or(4);
  shape.keyHeads = requiredPositiveCount(settings, "linear_num_key_heads");
  shape.valueHeads = requiredPositiveCount(settings, "linear_num_value_heads");
  shape.keyHeadSize = requiredPositiveCount(settings, "linear_key_head_dim");
  shape.valueHeadSize = requiredPositiveCount(settings, "linear_value_head_dim");
  if (shape.valueHeads % shape.keyHeads != 0)
    throw invalidSetting("linear_num_value_heads", "is not a multiple of \"linear_num_key_heads\"");

  const auto embedding = requiredPositiveCount(settings, "hidden_size");
  const auto heads = requiredPositiveCount(settings, "num_attention_heads");
  // Multi-token-prediction layers are not repacked, so only the decoder's layers count.
  gguf.setUInt32("qwen35.block_count", shape.layers);
  gguf.setUInt32("qwen35.context_length", requiredPositiveCount(settings, "max_position_embeddings"));
  gguf.setUInt32("qwen35.embedding_length", embedding);
  gguf.setUInt32("qwen35.feed_forward_length", requiredPositiveCount(settings, "intermediate_size"));
  gguf.setUInt32("qwen35.attention.head_count", heads);
  if (auto kvHeads = optionalPositiveCount(settings, "num_key_value_heads"))
    gguf.setUInt32("qwen35.attention.head_count_kv", *kvHeads);
  gguf.setFloat32("qwen35.attention.layer_norm_rms_epsilon", requiredNumber(settings, "rms_norm_eps"));
  const auto headSize = optionalPositiveCount(settings, "head_dim");
  if (headSize) {
    gguf.setUInt32("qwen35.attention.key_length", *headSize);
    gguf.setUInt32("qwen35.attention.value_length", *headSize);
  }
  if (const auto* causal = findSetting(settings, "is_causal"); causal && causal->is_boolean() && !causal->get<bool>())
    gguf.setBool("qwen35.attention.causal", false);

  gguf.setUInt32("qwen35.ssm.conv_kernel", requiredPositiveCount(settings, "linear_conv_kernel_dim"));
  gguf.setUInt32("qwen35.ssm.state_size", shape.keyHeadSize);
  gguf.setUInt32("qwen35.ssm.group_count", shape.keyHeads);
  gguf.setUInt32("qwen35.ssm.time_step_rank", shape.valueHeads);
  gguf.setUInt32("qwen35.ssm.inner_size", static_cast<std::uint32_t>(shape.valueChannels()));
  gguf.setUInt32("qwen35.full_attention_interval", shape.fullAttentionInterval);

  // Rotary settings sit in "rope_parameters" (older configs: "rope_scaling"), some of them also at the top.
  json rope = json::object();
  for (const auto* key : {"rope_parameters", "rope_scaling"})
    if (const auto* found = findSetting(settings, key); found && found->is_object()) {
      rope = *found;
      break;
    }
  const auto partialRotary = optionalNumber(rope, "partial_rotary_factor").or_else([&] {
    return optionalNumber(settings, "partial_rotary_factor");
  });
  const auto rotated = static_cast<double>(headSize.value_or(embedding / heads)) * partialRotary.value_or(0.25f);
  gguf.setUInt32("qwen35.rope.dimension_count", static_cast<std::uint32_t>(rotated));
  if (auto theta = optionalNumber(rope, "rope_theta").or_else([&] { return optionalNumber(settings, "rope_theta"); }))
    gguf.setFloat32("qwen35.rope.freq_base", *theta);
  // Qwen3.5 always rotates by interleaved sections; llama.cpp needs them, so the model's default stands in.
  std::vector<std::int32_t> sections{11, 11, 10, 0};
  if (const auto* given = findSetting(rope, "mrope_section")) {
    if (!given->is_array() || given->size() > 4)
      throw invalidSetting("mrope_section", "is not a list of up to four counts");
    sections.assign(4, 0);
    for (std::size_t i = 0; i < given->size(); ++i) {
      const auto& section = (*given)[i];
      if (!section.is_number_unsigned() || section.get<std::uint64_t>() > 1024)
        throw invalidSetting("mrope_section", "is not a list of up to four counts");
      sections[i] = section.get<std::int32_t>();
    }
  }
  gguf.setInt32s("qwen35.rope.dimension_sections", sections);
  if (const auto* type = findSetting(rope, "rope_type"); type && type->is_string()) {
    const auto factor = optionalNumber(rope, "factor");
    if (*type == "linear" && factor) {
      gguf.setString("qwen35.rope.scaling.type", "linear");
      gguf.setFloat32("qwen35.rope.scaling.factor", *factor);
    } else if (*type == "yarn" && factor) {
      gguf.setString("qwen35.rope.scaling.type", "yarn");
      gguf.setFloat32("qwen35.rope.scaling.factor", *factor);
      gguf.setUInt32("qwen35.rope.scaling.original_context_length",
                     requiredPositiveCount(rope, "original_max_position_embeddings"));
    }
  }
  return shape;
}

// Which source row (or column) each row (or column) of a repacked tensor
// takes; empty when the order is unchanged.
using Order = std::vector<std::int64_t>;

// llama.cpp broadcasts the key heads over the value heads tiled
// (k0 k1 … k0 k1 …), while the checkpoint groups the value heads by key head
// (k0's heads, then k1's …): the value heads of `rows`, after the first
// `firstRow`, regrouped into the tiled order.
Order tiledValueHeads(const Qwen35Shape& shape, std::int64_t rows, std::int64_t firstRow, std::int64_t headSize) {
  const std::int64_t perKeyHead = shape.valueHeads / shape.keyHeads;
  if (perKeyHead == 1) return {};
  Order order(static_cast<std::size_t>(rows));
  for (std::int64_t row = 0; row < rows; ++row) {
    if (row < firstRow) {
      order[row] = row;
      continue;
    }
    const auto head = (row - firstRow) / headSize;
    const auto repeat = head / shape.keyHeads;
    const auto keyHead = head % shape.keyHeads;
    order[row] = firstRow + (keyHead * perKeyHead + repeat) * headSize + (row - firstRow) % headSize;
  }
  return order;
}

// The order of whole runs of `unit` columns that `order` makes, or none
// when it splits a run.
std::optional<Order> runOrder(const Order& order, std::int64_t unit) {
  if (order.empty()) return Order{};
  if (order.size() % unit != 0) return std::nullopt;
  Order runs;
  for (std::size_t run = 0; run < order.size() / unit; ++run) {
    const auto first = order[run * unit];
    if (first % unit != 0) return std::nullopt;
    for (std::int64_t i = 1; i < unit; ++i)
      if (order[run * unit + i] != first + i) return std::nullopt;
    runs.push_back(first / unit);
  }
  return runs;
}

template <typename T>
std::vector<T> reordered(std::span<const T> source, std::int64_t rows, std::int64_t columns, const Order& rowOrder,
                         const Order& columnOrder) {
  std::vector<T> result;
  result.reserve(source.size());
  for (std::int64_t row = 0; row < rows; ++row) {
    const auto* from = source.data() + (rowOrder.empty() ? row : rowOrder[row]) * columns;
    for (std::int64_t column = 0; column < columns; ++column)
      result.push_back(from[columnOrder.empty() ? column : columnOrder[column]]);
  }
  return result;
}

void checkOrder(std::string_view tensor, std::string_view dimension, std::int64_t size, const Order& order) {
  if (!order.empty() && static_cast<std::int64_t>(order.size()) != size)
    throw invalid("tensor " + std::string(tensor) + " has " + std::to_string(size) + " " + std::string(dimension) +
                  ", the settings give " + std::to_string(order.size()));
}

// "<module>.weight" with its rows and columns reordered. A 4-bit matrix in
// groups of 64 stays exact when whole groups move: its q, scales and biases
// are moved as they are. Any other matrix is reordered as MLX's values.
void addReorderedWeight(GgufWriter& gguf, const MlxCheckpoint& checkpoint, const std::string& module,
                        std::string_view name, const Order& rowOrder, const Order& columnOrder) {
  if (rowOrder.empty() && columnOrder.empty()) return addWeight(gguf, checkpoint, module, name);
  const auto weight = module + ".weight";
  const auto quantisation = checkpoint.quantisation(module);
  if (quantisation && quantisation->bits == 4 && quantisation->groupSize == MlxAffine4Bit::groupSize) {
    const auto& packed = checkpoint.tensor(weight);
    const auto rows = packed.shape.at(0);
    const auto words = packed.shape.at(1);
    const auto columns = words * 8;
    checkOrder(weight, "rows", rows, rowOrder);
    checkOrder(weight, "columns", columns, columnOrder);
    const auto wordOrder = runOrder(columnOrder, 8);
    const auto groupOrder = runOrder(columnOrder, MlxAffine4Bit::groupSize);
    if (wordOrder && groupOrder) {
      auto moved = affine4BitWeight(checkpoint, module);
      const auto groups = columns / MlxAffine4Bit::groupSize;
      moved.packed = reordered<std::uint32_t>(moved.packed, rows, words, rowOrder, *wordOrder);
      moved.scales = reordered<float>(moved.scales, rows, groups, rowOrder, *groupOrder);
      moved.biases = reordered<float>(moved.biases, rows, groups, rowOrder, *groupOrder);
      gguf.addTensor(name, ggufShape({rows, columns}), GgufTensorType::q4_1, repackAsQ4_1(moved.matrix()));
      return;
    }
  }
  auto tensor = checkpoint.values(weight);
  if (tensor.shape.size() != 2) throw invalid("tensor " + weight + " is not a matrix");
  const auto rows = tensor.shape[0];
  const auto columns = tensor.shape[1];
  checkOrder(weight, "rows", rows, rowOrder);
  checkOrder(weight, "columns", columns, columnOrder);
  tensor.values = reordered<float>(tensor.values, rows, columns, rowOrder, columnOrder);
  // As addWeight stores it: a quantised matrix requantised as Q8_0, a float one as it is.
  if (quantisation)
    gguf.addTensor(name, ggufShape(tensor.shape), tensor.values, GgufTensorType::q8_0);
  else
    addValues(gguf, name, tensor);
}

// A float tensor of the linear attention, its rows reordered and each value
// passed through `transform`. MLX keeps a depthwise convolution's kernel as
// [channels, kernel, 1]; llama.cpp wants [channels, kernel].
void addReorderedValues(GgufWriter& gguf, const MlxCheckpoint& checkpoint, const std::string& source,
                        std::string_view name, const Order& rowOrder, float (*transform)(float) = nullptr) {
  auto tensor = checkpoint.values(source);
  if (tensor.shape.size() == 3 && tensor.shape[2] == 1) tensor.shape.pop_back();
  if (tensor.shape.empty() || tensor.shape.size() > 2) throw invalid("tensor " + source + " has an unexpected shape");
  const auto rows = tensor.shape[0];
  const auto columns = tensor.shape.size() == 2 ? tensor.shape[1] : 1;
  checkOrder(source, "rows", rows, rowOrder);
  tensor.values = reordered<float>(tensor.values, rows, columns, rowOrder, {});
  if (transform)
    for (auto& value : tensor.values) value = transform(value);
  addValues(gguf, name, tensor);
}

float negatedExponential(float value) { return -std::exp(value); }

// The vision tower and the multi-token-prediction head, which llama.cpp's
// text model does not use.
constexpr std::array<std::string_view, 8> skippedPrefixes{
    "vision_tower.", "visual.", "model.visual.", "mtp.", "model.mtp.", "language_model.mtp.",
    "language_model.model.mtp.", "model.language_model.mtp.",
};

// One tensor of the repacked file: "<source>.weight" of a module
// (quantised or not), or the float tensor `source`.
struct TensorStep {
  enum class Kind { weight, floats };
  Kind kind;
  std::string source;
  std::string name;
  Order rowOrder;
  Order columnOrder;
  float (*transform)(float) = nullptr;
};

void addAttention(std::vector<TensorStep>& steps, const std::string& source, const std::string& target) {
  using enum TensorStep::Kind;
  // q_proj yields each head's query followed by its gate, as llama.cpp splits it.
  steps.push_back({weight, source + "q_proj", target + "attn_q.weight", {}, {}});
  steps.push_back({weight, source + "k_proj", target + "attn_k.weight", {}, {}});
  steps.push_back({weight, source + "v_proj", target + "attn_v.weight", {}, {}});
  steps.push_back({weight, source + "o_proj", target + "attn_output.weight", {}, {}});
  steps.push_back({weight, source + "q_norm", target + "attn_q_norm.weight", {}, {}});
  steps.push_back({weight, source + "k_norm", target + "attn_k_norm.weight", {}, {}});
}

void addLinearAttention(std::vector<TensorStep>& steps, const Qwen35Shape& shape, const std::string& source,
                        const std::string& target) {
  using enum TensorStep::Kind;
  const auto qk = 2 * shape.keyChannels();
  const auto values = shape.valueChannels();
  const auto channelOrder = tiledValueHeads(shape, qk + values, qk, shape.valueHeadSize);
  const auto valueOrder = tiledValueHeads(shape, values, 0, shape.valueHeadSize);
  const auto headOrder = tiledValueHeads(shape, shape.valueHeads, 0, 1);
  steps.push_back({weight, source + "in_proj_qkv", target + "attn_qkv.weight", channelOrder, {}});
  steps.push_back({weight, source + "in_proj_z", target + "attn_gate.weight", valueOrder, {}});
  steps.push_back({weight, source + "in_proj_b", target + "ssm_beta.weight", headOrder, {}});
  steps.push_back({weight, source + "in_proj_a", target + "ssm_alpha.weight", headOrder, {}});
  steps.push_back({weight, source + "out_proj", target + "ssm_out.weight", {}, valueOrder});
  // The gated norm is shared by all value heads.
  steps.push_back({weight, source + "norm", target + "ssm_norm.weight", {}, {}});
  steps.push_back({floats, source + "conv1d.weight", target + "ssm_conv1d.weight", channelOrder, {}});
  steps.push_back({floats, source + "dt_bias", target + "ssm_dt.bias", headOrder, {}});
  // llama.cpp multiplies by A = -exp(A_log) directly.
  steps.push_back({floats, source + "A_log", target + "ssm_a", headOrder, {}, negatedExponential});
}

// Every tensor of the repacked file. The decoder norms are taken as stored:
// mlx-lm already added the 1 that the Hugging Face weights leave out.
std::vector<TensorStep> tensorSteps(const MlxCheckpoint& checkpoint, const json& settings, const Qwen35Shape& shape) {
  using enum TensorStep::Kind;
  const auto [decoder, head] = textModelLayout(checkpoint);
  std::vector<TensorStep> steps;
  steps.push_back({weight, decoder + "embed_tokens", "token_embd.weight", {}, {}});
  steps.push_back({weight, decoder + "norm", "output_norm.weight", {}, {}});
  // Without its own head the model reads its output through the embedding.
  if (checkpoint.contains(head + ".weight") || !settings.value("tie_word_embeddings", true))
    steps.push_back({weight, head, "output.weight", {}, {}});
  for (std::uint32_t layer = 0; layer < shape.layers; ++layer) {
    const auto source = decoder + "layers." + std::to_string(layer) + ".";
    const auto target = "blk." + std::to_string(layer) + ".";
    steps.push_back({weight, source + "input_layernorm", target + "attn_norm.weight", {}, {}});
    steps.push_back({weight, source + "post_attention_layernorm", target + "post_attention_norm.weight", {}, {}});
    steps.push_back({weight, source + "mlp.gate_proj", target + "ffn_gate.weight", {}, {}});
    steps.push_back({weight, source + "mlp.up_proj", target + "ffn_up.weight", {}, {}});
    steps.push_back({weight, source + "mlp.down_proj", target + "ffn_down.weight", {}, {}});
    if (shape.isLinear(layer))
      addLinearAttention(steps, shape, source + "linear_attn.", target);
    else
      addAttention(steps, source + "self_attn.", target);
  }
  return steps;
}

// Fails naming the first tensor of the checkpoint that no step reads and
// that is not skipped on purpose.
void checkEveryTensorIsKnown(const MlxCheckpoint& checkpoint, const std::vector<TensorStep>& steps) {
  std::set<std::string, std::less<>> known;
  for (const auto& step : steps)
    if (step.kind == TensorStep::Kind::weight)
      for (const auto* suffix : {".weight", ".scales", ".biases"}) known.insert(step.source + suffix);
    else
      known.insert(step.source);
  for (const auto& tensor : checkpoint.names())
    if (!known.contains(tensor) && !startsWithAny(tensor, skippedPrefixes)) throw invalid("unknown tensor " + tensor);
}

}  // namespace

void repackQwen35(const MlxCheckpoint& checkpoint, GgufWriter& gguf) {
  const auto settings = textSettings(checkpoint.config());
  const auto shape = writeHyperParameters(settings, gguf);
  const auto steps = tensorSteps(checkpoint, settings, shape);
  checkEveryTensorIsKnown(checkpoint, steps);
  for (const auto& step : steps)
    if (step.kind == TensorStep::Kind::weight)
      addReorderedWeight(gguf, checkpoint, step.source, step.name, step.rowOrder, step.columnOrder);
    else
      addReorderedValues(gguf, checkpoint, step.source, step.name, step.rowOrder, step.transform);
}

}  // namespace quellmar::platform
