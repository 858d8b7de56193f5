/*
 * Repacks a tiny Gemma 4 model from MLX's format into a GGUF file and compares the two. The main
 * fixture does this once and its tests share the results: hyperparameters, tensor names, quantised
 * weights, float tensors and rotary factors. Two further tests each start from a changed copy of
 * the model, one with an output matrix of its own and one with a series of faults that must stop
 * the repack with a message naming the cause. The name tables here are written out by hand, so a
 * new tensor in the fixture needs an entry in them.
 */
#include "platform/llm/linux/MlxGemma4.h"

#include <ggml.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "GgufFile.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/fake/MlxQuantiser.h"
#include "platform/llm/fake/SafetensorsWriter.h"
#include "platform/llm/linux/fake/TinyMlxModel.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Tensors outside this prefix are not taken for part of the text model's body. The output matrix
// is one of them, as it lies directly under "language_model.".
constexpr std::string_view text = "language_model.model.";
// Has to agree with the tiny model's layer count: the expected names and tensor counts below are
// worked out from it.
constexpr int layers = 6;

// llama.cpp's names of the text model's tensors, by their place below the
// text prefix ("layers.<n>." left out for a layer's).
const std::map<std::string, std::string> modelNames{
    {"embed_tokens", "token_embd"},
    {"norm", "output_norm"},
    {"embed_tokens_per_layer", "per_layer_token_embd"},
    {"per_layer_model_projection", "per_layer_model_proj"},
    {"per_layer_projection_norm", "per_layer_proj_norm"},
};
// 17 tensors a layer: 9 quantised matrices and 8 float tensors, which the counts in the tests
// below rely on.
const std::map<std::string, std::string> layerNames{
    {"input_layernorm", "attn_norm"},
    {"self_attn.q_proj", "attn_q"},
    {"self_attn.k_proj", "attn_k"},
    {"self_attn.v_proj", "attn_v"},
    {"self_attn.o_proj", "attn_output"},
    {"self_attn.q_norm", "attn_q_norm"},
    {"self_attn.k_norm", "attn_k_norm"},
    {"post_attention_layernorm", "post_attention_norm"},
    {"pre_feedforward_layernorm", "ffn_norm"},
    {"post_feedforward_layernorm", "post_ffw_norm"},
    {"mlp.gate_proj", "ffn_gate"},
    {"mlp.up_proj", "ffn_up"},
    {"mlp.down_proj", "ffn_down"},
    {"per_layer_input_gate", "inp_gate"},
    {"per_layer_projection", "proj"},
    {"post_per_layer_input_norm", "post_norm"},
    {"layer_scalar", "layer_output_scale"},
};

// The GGUF name of a text module of the fixture.
std::string ggufNameOf(std::string module) {
  // For "language_model.model.layers.3.self_attn.q_proj" this leaves "layers.3.self_attn.q_proj".
  // The dot after the number is then found, giving layer "3" and the rest "self_attn.q_proj", and
  // the result is "blk.3.attn_q.weight".
  module = module.substr(text.size());
  // Names outside the layers must be settled first, since the code below takes for granted that a
  // layer number follows.
  if (const auto found = modelNames.find(module); found != modelNames.end()) return found->second + ".weight";
  const auto dot = module.find('.', std::string_view("layers.").size());
  const auto layer = module.substr(std::string_view("layers.").size(), dot - std::string_view("layers.").size());
  // at() throws for a module the table lacks, so an unexpected tensor fails the test and is not
  // passed over.
  return "blk." + layer + "." + layerNames.at(module.substr(dot + 1)) + ".weight";
}

// The file is written last, so a repack that throws leaves none behind; the fault test checks
// this.
void repack(const fs::path& folder, const fs::path& file) {
  const auto checkpoint = MlxCheckpoint::open(folder);
  GgufWriter gguf;
  gguf.setString("general.architecture", "gemma4");
  repackGemma4(*checkpoint, gguf);
  gguf.write(file);
}

// `name` in the file holds `matrix`: 4-bit groups exactly as Q4_1 (the
// fixture's bfloat16 scales and biases are exact in half precision), other
// widths requantised as Q8_0, off by at most half a step of 8 bits.
void expectTheMlxValues(const GgufFile& gguf, const std::string& name, const MlxQuantisedMatrix& matrix) {
  SCOPED_TRACE(name);
  const auto tensor = gguf.tensor(name);
  // GGUF lists the dimension that varies fastest first, so a matrix of rows x columns has the
  // shape {columns, rows}. The values themselves are still row by row.
  ASSERT_EQ(tensor.shape, (std::vector<std::int64_t>{matrix.columns, matrix.rows}));
  ASSERT_EQ(tensor.type, matrix.bits == 4 ? GGML_TYPE_Q4_1 : GGML_TYPE_Q8_0);
  const auto& values = tensor.values;
  for (std::int64_t row = 0; row < matrix.rows; ++row)
    for (std::int64_t start = 0; start < matrix.columns; start += 32) {
      // Q8_0 has one scale for each block of 32 values, so the tolerance is worked out block by
      // block. The columns must be a multiple of 32, or the inner loops would run past the row.
      float largest = 0;
      for (std::int64_t column = start; column < start + 32; ++column)
        largest = std::max(largest, std::fabs(matrix.value(row, column)));
      // A step is largest / 127; 0.51 of it is half a step and a little room for float rounding.
      // The second term covers the block's scale being kept in half precision. For a largest value
      // of 1.27 the sum is 0.0051 + 0.0012, about 0.0063.
      const float tolerance = matrix.bits == 4 ? 0 : largest / 127 * 0.51f + largest / 1024;
      for (std::int64_t column = start; column < start + 32; ++column)
        ASSERT_NEAR(values[static_cast<std::size_t>(row * matrix.columns + column)], matrix.value(row, column),
                    tolerance)
            << "(" << row << ", " << column << ")";
    }
}

class MlxGemma4Test : public ::testing::Test {
 protected:
  // Runs once for the whole suite, and the tests only read what it leaves. The order matters: the
  // model has to be on disk before it is repacked, and the GGUF file has to exist before it is
  // opened.
  static void SetUpTestSuite() {
    folder = std::make_unique<TemporaryFolder>();
    writeTinyGemma4Model(folder->path());
    repack(folder->path(), folder->path() / "model.gguf");
    checkpoint = MlxCheckpoint::open(folder->path());
    gguf = std::make_unique<GgufFile>(folder->path() / "model.gguf");
  }
  static void TearDownTestSuite() {
    // The readers are released before the folder whose files they were opened from.
    gguf.reset();
    checkpoint.reset();
    folder.reset();
  }

  // Lists the text modules that are quantised, or those that are not, by their names without
  // ".weight". It can only be called once the suite's checkpoint is open.
  static std::vector<std::string> textModules(bool quantised) {
    std::vector<std::string> modules;
    for (const auto& name : checkpoint->names()) {
      if (!name.starts_with(text)) continue;
      // A quantised module has several tensors but one ".scales", so looking for that lists it
      // once. The 7 is the length of ".scales", and of ".weight" below.
      if (quantised && name.ends_with(".scales")) modules.push_back(name.substr(0, name.size() - 7));
      // The weight, scales and biases of a quantised module share a stem with a ".scales" and are
      // all skipped here. A layer_scalar is stored without a ".weight" suffix, so its name is kept
      // whole.
      if (!quantised && !checkpoint->contains(name.substr(0, name.rfind('.')) + ".scales"))
        modules.push_back(name.ends_with(".weight") ? name.substr(0, name.size() - 7) : name);
    }
    return modules;
  }

  static inline std::unique_ptr<TemporaryFolder> folder;
  static inline std::unique_ptr<MlxCheckpoint> checkpoint;
  static inline std::unique_ptr<GgufFile> gguf;
};

TEST_F(MlxGemma4Test, HyperParametersAreTheTextConfigsInLlamaCppsTerms) {
  // Keys ending in _swa hold the settings of sliding-window layers, whose heads have size 32.
  // Their plain counterparts hold those of full-attention layers, with heads of size 64.
  const std::map<std::string, std::uint32_t> counts{
      {"gemma4.block_count", layers},
      {"gemma4.context_length", 1024},
      {"gemma4.embedding_length", 128},
      {"gemma4.attention.head_count", 2},
      {"gemma4.attention.head_count_kv", 1},
      {"gemma4.attention.key_length", 64},
      {"gemma4.attention.value_length", 64},
      {"gemma4.attention.key_length_swa", 32},
      {"gemma4.attention.value_length_swa", 32},
      {"gemma4.attention.sliding_window", 16},
      {"gemma4.attention.shared_kv_layers", 2},
      {"gemma4.embedding_length_per_layer_input", 64},
      {"gemma4.rope.dimension_count", 64},
      {"gemma4.rope.dimension_count_swa", 32},
  };
  for (const auto& [key, value] : counts) EXPECT_EQ(gguf->uint32(key), value) << key;
  const std::map<std::string, float> numbers{
      {"gemma4.attention.layer_norm_rms_epsilon", 1e-6f},
      {"gemma4.rope.freq_base", 1e6f},
      {"gemma4.rope.freq_base_swa", 1e4f},
      {"gemma4.final_logit_softcapping", 30.0f},
  };
  for (const auto& [key, value] : numbers) EXPECT_EQ(gguf->float32(key), value) << key;
  // The layers that reuse keys and values have a feed-forward twice as wide.
  EXPECT_THAT(gguf->int32s("gemma4.feed_forward_length"), ::testing::ElementsAre(128, 128, 128, 128, 256, 256));
  // A 1 marks a sliding-window layer and a 0 a full-attention one, so the kinds alternate over the
  // six layers.
  EXPECT_THAT(gguf->int32s("gemma4.attention.sliding_window_pattern"), ::testing::ElementsAre(1, 0, 1, 0, 1, 0));
}

TEST_F(MlxGemma4Test, EveryTextTensorIsThereUnderLlamaCppsNameAndTheTowersAreLeftOut) {
  // This tensor has no counterpart in the checkpoint; the repack makes it from the rotary
  // settings.
  std::set<std::string> expected{"rope_freqs.weight"};
  for (const auto& [module, name] : modelNames) expected.insert(name + ".weight");
  for (int layer = 0; layer < layers; ++layer)
    for (const auto& [module, name] : layerNames)
      expected.insert("blk." + std::to_string(layer) + "." + name + ".weight");
  const auto names = gguf->tensorNames();
  // Comparing whole sets catches a missing tensor as well as one too many: 1 + 5 + 6 * 17 = 108
  // names. The towers' tensors are in neither table, so one that slipped through would fail here.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

TEST_F(MlxGemma4Test, QuantisedWeightsDequantiseToMlxsValues) {
  const auto modules = textModules(true);
  // Three matrices of the model and nine of each layer make 57. Without this check an empty list
  // would pass the loop unnoticed.
  ASSERT_EQ(modules.size(), 3u + layers * 9u);
  for (const auto& module : modules)
    expectTheMlxValues(*gguf, ggufNameOf(module), storedQuantised(*checkpoint, module));
}

TEST_F(MlxGemma4Test, FloatTensorsKeepTheirValues) {
  // Gemma 4's norms multiply by their weight as stored: nothing is added.
  const auto modules = textModules(false);
  // The two norms outside the layers, and seven norms and the scalar of each layer, make 50.
  ASSERT_EQ(modules.size(), 2u + layers * 8u);
  for (const auto& module : modules) {
    // Puts back the suffix that textModules took off, except for a tensor that is stored without
    // one.
    const auto stored = checkpoint->values(checkpoint->contains(module + ".weight") ? module + ".weight" : module);
    const auto tensor = gguf->tensor(ggufNameOf(module));
    EXPECT_EQ(tensor.type, GGML_TYPE_F32) << module;
    EXPECT_EQ(tensor.shape.size(), 1u) << module;
    EXPECT_EQ(tensor.values, stored.values) << module;
  }
}

TEST_F(MlxGemma4Test, FullAttentionRotatesAQuarterOfEachHead) {
  // Head size 64 with a partial rotary factor of 0.25: 8 of the 32
  // frequencies turn, the others are held still.
  std::vector<float> expected(32, 1e30f);
  // ggml divides the rotation frequencies by these factors, so 1 leaves one as it is and 1e30
  // brings it practically to 0. A quarter of 64 is 16 dimensions, and they turn in pairs, which
  // gives 8.
  std::fill_n(expected.begin(), 8, 1.0f);
  EXPECT_EQ(gguf->tensor("rope_freqs.weight").values, expected);
}

// A change of the fixture's text settings, and tensors for an extra file.
using Change = std::function<void(nlohmann::json& textConfig, SafetensorsWriter& extra)>;

void writeChangedModel(const fs::path& folder, const Change& change) {
  writeTinyGemma4Model(folder);
  // The stream is a temporary and is closed at the end of this statement, before the same file is
  // opened again for writing.
  auto config = nlohmann::json::parse(std::ifstream(folder / "config.json"));
  SafetensorsWriter extra;
  // The settings are changed in place through the reference, so the config must be written out
  // after this call.
  change(config["text_config"], extra);
  std::ofstream(folder / "config.json") << config.dump();
  // Tensors are added through a second safetensors file, which the checkpoint reads along with the
  // model's own. It is written even when the change adds none.
  extra.write(folder / "extra.safetensors");
}

TEST(MlxGemma4Output, AnOutputMatrixOfItsOwnBecomesLlamaCppsOutput) {
  TemporaryFolder folder;
  MlxQuantisedMatrix head;
  // The change runs inside this call and fills `head`, which the comparison after the repack
  // needs.
  writeChangedModel(folder.path(), [&](auto& config, auto& extra) {
    // An output matrix has one row for each entry of the vocabulary, and 128 is the model's
    // embedding length.
    const auto rows = config["vocab_size"].template get<std::int64_t>();
    std::vector<float> values(static_cast<std::size_t>(rows * 128));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::sin(static_cast<float>(i));
    head = quantiseMlx(values, rows, 128);
    addQuantised(extra, "language_model.lm_head", head);
    // Says that the output no longer shares the embedding's matrix.
    config["tie_word_embeddings"] = false;
  });
  repack(folder.path(), folder.path() / "model.gguf");
  expectTheMlxValues(GgufFile(folder.path() / "model.gguf"), "output.weight", head);
}

// A fixture with one change, and the message its repack fails with.
struct Fault {
  std::string change;
  Change apply;
  std::string message;
};

TEST(MlxGemma4Faults, ASettingOrTensorItCannotUseFailsNamingIt) {
  // Each fault changes one thing in a model that otherwise repacks, so the message can be put down
  // to that change.
  const std::vector<Fault> faults{
      {"no shared layer count", [](auto& config, auto&) { config.erase("num_kv_shared_layers"); },
       "config.json has no setting \"num_kv_shared_layers\""},
      {"no layer types", [](auto& config, auto&) { config.erase("layer_types"); },
       "config.json has no setting \"layer_types\""},
      {"no sliding window", [](auto& config, auto&) { config.erase("sliding_window"); },
       "config.json has no setting \"sliding_window\""},
      {"no full head size", [](auto& config, auto&) { config.erase("global_head_dim"); },
       "config.json has no setting \"global_head_dim\""},
      {"no full rope", [](auto& config, auto&) { config["rope_parameters"].erase("full_attention"); },
       "config.json has no setting \"rope_parameters.full_attention.rope_theta\""},
      {"a count that is text", [](auto& config, auto&) { config["hidden_size"] = "128"; },
       "config.json setting \"hidden_size\" is not a whole number"},
      {"an unknown layer type", [](auto& config, auto&) { config["layer_types"][3] = "chunked_attention"; },
       "unknown layer type \"chunked_attention\""},
      {"an unknown tensor",
       [](auto&, auto& extra) {
         // The layer exists but the tensor's name is unknown. The repack must stop here, since
         // leaving the tensor out would give a model that is quietly different.
         extra.addBF16("language_model.model.layers.0.self_attn.mystery.weight", {4}, std::vector<float>(4, 1.0f));
       },
       "unknown tensor language_model.model.layers.0.self_attn.mystery.weight"},
      {"a tensor beside the layers",
       [](auto&, auto& extra) { extra.addBF16("language_model.model.weight", {4}, std::vector<float>(4, 1.0f)); },
       "unknown tensor language_model.model.weight"},
      {"a layer beyond the last",
       [](auto&, auto& extra) {
         // The layers run from 0 to 5, so a familiar tensor name under layer 6 still counts as
         // unknown.
         extra.addBF16("language_model.model.layers.6.input_layernorm.weight", {4}, std::vector<float>(4, 1.0f));
       },
       "unknown tensor language_model.model.layers.6.input_layernorm.weight"},
      {"a missing layer",
       [](auto& config, auto&) {
         // The count and the list of layer types grow together, so the settings still agree with
         // each other and the failure comes from the tensors that layer 6 lacks.
         config["num_hidden_layers"] = layers + 1;
         config["layer_types"].push_back("full_attention");
       },
       "no tensor language_model.model.layers.6.input_layernorm.weight"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.change);
    // A new folder for each fault, so that no file from an earlier one can affect the check at the
    // end.
    TemporaryFolder folder;
    writeChangedModel(folder.path(), fault.apply);
    try {
      repack(folder.path(), folder.path() / "model.gguf");
      // Reached only when nothing was thrown. It does not end the test, so the remaining faults
      // are still tried.
      ADD_FAILURE() << "the repack succeeded";
    } catch (const ModelRuntimeError& error) {
      EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::invalidModel);
      EXPECT_THAT(error.detail(), HasSubstr(fault.message));
    }
    // A failed repack must not leave a partial model that could later be taken for a whole one.
    EXPECT_FALSE(fs::exists(folder.path() / "model.gguf"));
  }
}

}  // namespace
}  // namespace quellmar::platform
