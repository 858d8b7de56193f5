/*
 * Checks the repacking of a Qwen3.5 checkpoint from MLX's layout into a GGUF file by comparing the
 * two sides element by element. The fixture writes one tiny model, repacks it once for the whole
 * suite and keeps both sides open for the tests to read. Tests that need another layout, setting
 * or fault build a changed copy in a temporary folder of their own and repack that. Where value
 * heads are reordered, tiledChannel turns a position in the GGUF file into the checkpoint position
 * that must supply it.
 */
#include "platform/llm/linux/MlxQwen35.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ggml.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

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
using nlohmann::json;

// Repacks `folder` into `file`.
void repack(const fs::path& folder, const fs::path& file) {
  // Writing comes last, so a checkpoint that makes open or repackQwen35 throw leaves no file
  // behind; the test of faulty checkpoints relies on that.
  const auto checkpoint = MlxCheckpoint::open(folder);
  GgufWriter gguf;
  repackQwen35(*checkpoint, gguf);
  gguf.write(file);
}

// The prefix of the decoder's tensors in the tiny model. It ends in a dot, so that module names
// can be appended directly.
const std::string decoder = "language_model.model.";

// In the tiny model two value heads share each of the two key heads; the
// checkpoint groups them by key head (k0 k0 k1 k1), llama.cpp tiles them
// (k0 k1 k0 k1): the repacked heads in the checkpoint's numbering.
constexpr std::int64_t tiledHeads[] = {0, 2, 1, 3};
// Channels per head in the linear-attention layers; the four value heads together span 256
// channels.
constexpr std::int64_t linearHeadSize = 64;

// Maps a channel of the repacked tensor to its source in the checkpoint. Channels below `first`
// stay put; after them whole heads move while the offset within a head is kept. With the defaults,
// channel 70 is offset 6 of head 1, which comes from head 2: 2 * 64 + 6 = 134. The channel must
// lie within the four heads after `first`, or tiledHeads is read past its end.
std::int64_t tiledChannel(std::int64_t channel, std::int64_t first = 0, std::int64_t headSize = linearHeadSize) {
  if (channel < first) return channel;
  const auto inValues = channel - first;
  return first + tiledHeads[inValues / headSize] * headSize + inValues % headSize;
}

// Holds the shared model as raw static pointers, set up before the first test and deleted after
// the last. Tests must not change the files in model(), since later tests compare against them and
// copy them.
class MlxQwen35Test : public ::testing::Test {
 protected:
  // The order matters: model() needs `folder`, repacking needs the written model, and both readers
  // need finished files. The GGUF file goes beside the model's folder rather than into it, so
  // copies of model() start without a model.gguf.
  static void SetUpTestSuite() {
    folder = new TemporaryFolder;
    writeTinyQwen35Model(model());
    repack(model(), folder->path() / "model.gguf");
    // The fixture takes over ownership from the smart pointer; TearDownTestSuite deletes the
    // checkpoint.
    checkpoint = MlxCheckpoint::open(model()).release();
    gguf = new GgufFile(folder->path() / "model.gguf");
  }
  // Runs in reverse order of creation, so both readers are gone before the folder that holds their
  // files.
  static void TearDownTestSuite() {
    delete gguf;
    delete checkpoint;
    delete folder;
  }
  // Dereferences `folder`, so it may be called only once SetUpTestSuite has created it.
  static fs::path model() { return folder->path() / "model"; }

  // Expects `name` to hold the quantised `module` exactly, element (row,
  // column) taken from (rowSource(row), columnSource(column)).
  static void expectExactly(const std::string& name, const std::string& module,
                            const std::function<std::int64_t(std::int64_t)>& rowSource = {},
                            const std::function<std::int64_t(std::int64_t)>& columnSource = {}) {
    // The ASSERT macros below return from this helper alone, not from the calling test, so a
    // caller goes on to its next tensor. The trace adds the tensor's name to each failure.
    SCOPED_TRACE(name);
    const auto matrix = storedQuantised(*checkpoint, decoder + module);
    const auto stored = gguf->tensor(name);
    EXPECT_EQ(stored.type, GGML_TYPE_Q4_1);
    // GGUF lists the dimension that varies fastest first, so a matrix of 256 rows and 64 columns
    // has the shape {64, 256}, while its values still lie row after row.
    ASSERT_EQ(stored.shape, (std::vector<std::int64_t>{matrix.columns, matrix.rows}));
    // An empty source function stands for the identity. Equality is exact because Q4_1 keeps a
    // scale and an offset for each block, which lets it take over 4-bit affine values without
    // rounding them again.
    for (std::int64_t row = 0; row < matrix.rows; ++row)
      for (std::int64_t column = 0; column < matrix.columns; ++column)
        ASSERT_EQ(stored.values[row * matrix.columns + column],
                  matrix.value(rowSource ? rowSource(row) : row, columnSource ? columnSource(column) : column))
            << "row " << row << ", column " << column;
  }

  // Takes the name without the decoder's prefix and returns the values flat, in the checkpoint's
  // own order.
  static std::vector<float> floats(const std::string& tensor) { return checkpoint->values(decoder + tensor).values; }

  // The tiny model's tensors in `file`, each under the name `rename` gives
  // it, or left out when that is empty.
  static void addTensors(SafetensorsWriter& file, const std::function<std::string(const std::string&)>& rename) {
    // Copies the stored type, shape and bytes unchanged, so quantised tensors stay as they were.
    // It can be called repeatedly on one file, as the test with a separate head does to add the
    // embedding a second time.
    for (const auto& name : checkpoint->names())
      if (const auto renamed = rename(name); !renamed.empty()) {
        const auto& tensor = checkpoint->tensor(name);
        file.add(renamed, tensor.dtype, tensor.shape, {tensor.data.begin(), tensor.data.end()});
      }
  }

  // The tiny model in `copy` with its text settings changed by `change`.
  static void copyWithSettings(const fs::path& copy, const std::function<void(json& textSettings)>& change) {
    // `copy` may exist already: a recursive copy then puts the model's contents into it.
    fs::copy(model(), copy, fs::copy_options::recursive);
    // The settings are parsed completely, and the reading stream is closed, before the same file
    // is opened for writing, which empties it.
    json config = json::parse(std::ifstream(copy / "config.json"));
    change(config["text_config"]);
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // when the caller repacks the copy.
    std::ofstream(copy / "config.json") << config.dump();
  }

  static inline TemporaryFolder* folder = nullptr;
  static inline const MlxCheckpoint* checkpoint = nullptr;
  static inline const GgufFile* gguf = nullptr;
};

TEST_F(MlxQwen35Test, HyperParametersComeFromTheTextSettings) {
  // Some counts are linked: four value heads of 64 channels give the inner size of 256, and a
  // quarter of a 32-wide head gives 8 rotated dimensions. An interval of 2 makes layers 1 and 3
  // the full-attention ones.
  const std::pair<const char*, std::uint32_t> counts[] = {
      {"qwen35.block_count", 4},
      {"qwen35.context_length", 4096},
      {"qwen35.embedding_length", 64},
      {"qwen35.feed_forward_length", 128},
      {"qwen35.attention.head_count", 2},
      {"qwen35.attention.head_count_kv", 1},
      {"qwen35.attention.key_length", 32},
      {"qwen35.attention.value_length", 32},
      {"qwen35.rope.dimension_count", 8},  // a quarter of each head rotates
      {"qwen35.ssm.conv_kernel", 4},
      {"qwen35.ssm.state_size", 64},
      {"qwen35.ssm.group_count", 2},
      {"qwen35.ssm.time_step_rank", 4},
      {"qwen35.ssm.inner_size", 256},
      {"qwen35.full_attention_interval", 2},
  };
  for (const auto& [key, value] : counts) EXPECT_EQ(gguf->uint32(key), value) << key;
  EXPECT_EQ(gguf->float32("qwen35.attention.layer_norm_rms_epsilon"), 1e-6f);
  EXPECT_EQ(gguf->float32("qwen35.rope.freq_base"), 1e7f);
  // The sections count rotated pairs: 2 + 1 + 1 = 4 pairs make up the 8 rotated dimensions.
  EXPECT_EQ(gguf->int32s("qwen35.rope.dimension_sections"), (std::vector<std::int32_t>{2, 1, 1, 0}));
}

// Covers tensors whose rows and columns keep their order, from both kinds of layer, so no source
// functions are passed.
TEST_F(MlxQwen35Test, WeightsDequantiseToMlxsValuesExactly) {
  const std::pair<const char*, const char*> weights[] = {
      {"token_embd.weight", "embed_tokens"},
      {"blk.0.ffn_gate.weight", "layers.0.mlp.gate_proj"},
      {"blk.0.ffn_up.weight", "layers.0.mlp.up_proj"},
      {"blk.3.ffn_down.weight", "layers.3.mlp.down_proj"},
      {"blk.1.attn_q.weight", "layers.1.self_attn.q_proj"},
      {"blk.1.attn_k.weight", "layers.1.self_attn.k_proj"},
      {"blk.3.attn_v.weight", "layers.3.self_attn.v_proj"},
      {"blk.3.attn_output.weight", "layers.3.self_attn.o_proj"},
  };
  for (const auto& [name, module] : weights) expectExactly(name, module);
}

TEST_F(MlxQwen35Test, ValueHeadsAreTiledOverTheKeyHeadsWithoutChangingAValue) {
  // The combined projection holds queries, keys and values one after another. Two key heads of 64
  // channels for the queries and two for the keys make 256 rows that must stay in place; only the
  // value rows after them are tiled. Row 320 is the start of value head 1 and comes from 256 + 2 *
  // 64 = 384.
  const std::int64_t queriesAndKeys = 2 * 2 * linearHeadSize;
  for (const auto* layer : {"0", "2"}) {
    const std::string source = std::string("layers.") + layer + ".linear_attn.";
    const std::string target = std::string("blk.") + layer + ".";
    expectExactly(target + "attn_qkv.weight", source + "in_proj_qkv",
                  [&](std::int64_t row) { return tiledChannel(row, queriesAndKeys); });
    expectExactly(target + "attn_gate.weight", source + "in_proj_z",
                  [](std::int64_t row) { return tiledChannel(row); });
    // These two projections have a single row per value head, so the row number is itself the head
    // number and needs no splitting into channels.
    expectExactly(target + "ssm_beta.weight", source + "in_proj_b", [](std::int64_t row) { return tiledHeads[row]; });
    expectExactly(target + "ssm_alpha.weight", source + "in_proj_a", [](std::int64_t row) { return tiledHeads[row]; });
    // The output projection consumes the value heads, so here the columns move instead of the
    // rows. A head's 64 columns are two whole Q4_1 blocks of 32, so blocks can move without being
    // quantised again.
    expectExactly(target + "ssm_out.weight", source + "out_proj", {},
                  [](std::int64_t column) { return tiledChannel(column); });
  }
}

TEST_F(MlxQwen35Test, AMatrixOfAnotherQuantisationIsReorderedAsItsValues) {
  // The tiny model with the gate of layer 0 quantised to 8 bits, which Q4_1 cannot hold.
  TemporaryFolder copy;
  // Only the settings are copied; the weights are written anew below, with the gate replaced.
  fs::copy_file(model() / "config.json", copy.path() / "config.json");
  const auto gate = decoder + "layers.0.linear_attn.in_proj_z";
  SafetensorsWriter file;
  // The dot after the module's name limits the match to the gate's own tensors, which are dropped
  // here so that addQuantised can supply them without duplicates.
  addTensors(file, [&](const std::string& name) { return name.starts_with(gate + ".") ? "" : name; });
  const auto eightBits = quantiseMlx(checkpoint->values(gate + ".weight").values, 256, 64, 8);
  addQuantised(file, gate, eightBits);
  file.write(copy.path() / "model.safetensors");
  repack(copy.path(), copy.path() / "model.gguf");

  // The expected values are those of the 8-bit matrix, not of the 4-bit one it was made from, so
  // only the loss of the step to Q8_0 is measured.
  const auto stored = GgufFile(copy.path() / "model.gguf").tensor("blk.0.attn_gate.weight");
  EXPECT_EQ(stored.type, GGML_TYPE_Q8_0);
  // With a largest value near 0.5 the step is 0.5 / 127 = 1/254. Rounding alone errs by at most
  // half of that, which leaves the other half for the step's own rounding to half precision.
  ASSERT_EQ(stored.shape, (std::vector<std::int64_t>{64, 256}));
  // Q8_0 rounds each value to a step of 1/127 of its block's largest (here
  // near 0.5), with that step in half precision.
  for (std::int64_t row = 0; row < 256; ++row)
    for (std::int64_t column = 0; column < 64; ++column)
      ASSERT_NEAR(stored.values[row * 64 + column], eightBits.value(tiledChannel(row), column), 1.0 / 254)
          << "row " << row << ", column " << column;
}

TEST_F(MlxQwen35Test, FloatTensorsHoldTheConvertersValues) {
  const std::string linear = "layers.2.linear_attn.";
  // The kernel of each channel, [channels, kernel, 1] in MLX, as [channels, kernel].
  const auto kernel = floats(linear + "conv1d.weight");
  const auto conv = gguf->tensor("blk.2.ssm_conv1d.weight");
  EXPECT_EQ(conv.type, GGML_TYPE_F32);
  ASSERT_EQ(conv.shape, (std::vector<std::int64_t>{4, 512}));
  // The first 256 channels keep their place and the other 256 are tiled by head: channel 330 is
  // offset 10 of value head 1 and comes from 256 + 128 + 10 = 394.
  for (std::int64_t channel = 0; channel < 512; ++channel)
    for (std::int64_t tap = 0; tap < 4; ++tap)
      ASSERT_EQ(conv.values[channel * 4 + tap], kernel[tiledChannel(channel, 256) * 4 + tap]) << channel;

  const auto aLog = floats(linear + "A_log");
  const auto dtBias = floats(linear + "dt_bias");
  const auto a = gguf->tensor("blk.2.ssm_a");
  const auto dt = gguf->tensor("blk.2.ssm_dt.bias");
  // The sizes are asserted first because the loop indexes both vectors by head.
  ASSERT_EQ(a.values.size(), 4u);
  ASSERT_EQ(dt.values.size(), 4u);
  for (std::size_t head = 0; head < 4; ++head) {
    // The checkpoint holds the logarithm, the GGUF file the negated exponential. std::exp of a
    // float stays in single precision, so exact equality holds only if the repacking computes it
    // in the same way.
    EXPECT_EQ(a.values[head], -std::exp(aLog[tiledHeads[head]]));
    EXPECT_EQ(dt.values[head], dtBias[tiledHeads[head]]);
  }

  // mlx-lm already stores the decoder norms' multipliers, so they are taken as they are.
  const std::pair<const char*, const char*> norms[] = {
      {"output_norm.weight", "norm.weight"},
      {"blk.0.attn_norm.weight", "layers.0.input_layernorm.weight"},
      {"blk.1.post_attention_norm.weight", "layers.1.post_attention_layernorm.weight"},
      {"blk.1.attn_q_norm.weight", "layers.1.self_attn.q_norm.weight"},
      {"blk.3.attn_k_norm.weight", "layers.3.self_attn.k_norm.weight"},
      {"blk.2.ssm_norm.weight", "layers.2.linear_attn.norm.weight"},
  };
  for (const auto& [name, tensor] : norms) {
    const auto stored = gguf->tensor(name);
    EXPECT_EQ(stored.type, GGML_TYPE_F32) << name;
    EXPECT_EQ(stored.values, floats(tensor)) << name;
  }
}

TEST_F(MlxQwen35Test, RotarySettingsFollowTheConfig) {
  // An empty optional means that the repacked file must report no value for that key, not a zero
  // or a default.
  struct Case {
    const char* settings;
    std::function<void(json& textSettings)> change;
    std::uint32_t rotated;
    std::vector<std::int32_t> sections;
    std::optional<std::string> scaling;
    std::optional<float> factor;
    std::optional<std::uint32_t> originalContext;
    std::optional<float> base;
  };
  const std::vector<std::int32_t> given{2, 1, 1, 0};
  // Expected whenever the settings give no sections, whatever the number of rotated dimensions.
  const std::vector<std::int32_t> byDefault{11, 11, 10, 0};
  const Case cases[] = {
      {"no sections", [](json& text) { text["rope_parameters"].erase("mrope_section"); }, 8, byDefault, {}, {}, {},
       1e7f},
      {"half of each head rotates", [](json& text) { text["rope_parameters"]["partial_rotary_factor"] = 0.5; }, 16,
       given, {}, {}, {}, 1e7f},
      {"linear scaling", [](json& text) { text["rope_parameters"].update({{"rope_type", "linear"}, {"factor", 2}}); },
       8, given, "linear", 2.0f, {}, 1e7f},
      {"YaRN scaling",
       [](json& text) {
         // update merges into the existing object, so the sections and the base frequency given
         // there stay in force and only the scaling keys are new.
         text["rope_parameters"].update(
             {{"rope_type", "yarn"}, {"factor", 4}, {"original_max_position_embeddings", 1024}});
       },
       8, given, "yarn", 4.0f, 1024u, 1e7f},
      {"older settings at the top",
       [](json& text) {
         // Erasing the whole object also removes the sections, hence the default ones in this
         // case; the base and the rotated share must then come from the top level, with 32 * 0.25
         // = 8 dimensions.
         text.erase("rope_parameters");
         text["rope_theta"] = 5e5;
         text["partial_rotary_factor"] = 0.25;
       },
       8, byDefault, {}, {}, {}, 5e5f},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.settings);
    TemporaryFolder copy;
    copyWithSettings(copy.path(), test.change);
    repack(copy.path(), copy.path() / "model.gguf");
    const GgufFile repacked(copy.path() / "model.gguf");
    EXPECT_EQ(repacked.uint32("qwen35.rope.dimension_count"), test.rotated);
    EXPECT_EQ(repacked.int32s("qwen35.rope.dimension_sections"), test.sections);
    EXPECT_EQ(repacked.string("qwen35.rope.scaling.type"), test.scaling);
    EXPECT_EQ(repacked.float32("qwen35.rope.scaling.factor"), test.factor);
    EXPECT_EQ(repacked.uint32("qwen35.rope.scaling.original_context_length"), test.originalContext);
    EXPECT_EQ(repacked.float32("qwen35.rope.freq_base"), test.base);
  }
}

TEST_F(MlxQwen35Test, TheDecoderIsFoundUnderEachPrefixCheckpointsUse) {
  const std::pair<std::string, std::string> layouts[] = {
      {"model.language_model.", "lm_head"},  // as Hugging Face has it
      {"model.", "lm_head"},                 // a text-only checkpoint
  };
  const auto embedding = decoder + "embed_tokens.";
  for (const auto& [prefix, head] : layouts) {
    SCOPED_TRACE(prefix);
    TemporaryFolder copy;
    // Untying is what makes the repacking look for a separate head; the tiny model's own settings
    // produce none.
    copyWithSettings(copy.path(), [](json& text) { text["tie_word_embeddings"] = false; });
    SafetensorsWriter file;
    addTensors(file, [&](const std::string& name) {
      // Swaps only the decoder's prefix: "language_model.model.norm.weight" becomes
      // "model.norm.weight" in the second layout. Tensors outside the decoder keep their names.
      return name.starts_with(decoder) ? prefix + name.substr(decoder.size()) : name;
    });
    // A head of its own: the embedding's matrix again.
    addTensors(file, [&](const std::string& name) {
      // The empty result for other names makes addTensors skip them, so this pass adds just the
      // embedding's tensors under the head's name.
      return name.starts_with(embedding) ? head + "." + name.substr(embedding.size()) : "";
    });
    file.write(copy.path() / "model.safetensors");
    repack(copy.path(), copy.path() / "model.gguf");
    const GgufFile repacked(copy.path() / "model.gguf");
    // The separate head is the one additional tensor; a larger difference would mean that a
    // renamed tensor was taken twice or wrongly let through.
    EXPECT_EQ(repacked.tensorNames().size(), gguf->tensorNames().size() + 1);
    EXPECT_EQ(repacked.tensor("output.weight").values, gguf->tensor("token_embd.weight").values);
    EXPECT_EQ(repacked.tensor("blk.2.attn_qkv.weight").values, gguf->tensor("blk.2.attn_qkv.weight").values);
  }

  // A head that the settings call for must be there.
  TemporaryFolder untied;
  // The weights are unchanged here and hold no head, so the error must name the tensor that was
  // looked for, under the prefix this checkpoint uses.
  copyWithSettings(untied.path(), [](json& text) { text["tie_word_embeddings"] = false; });
  EXPECT_THAT([&] { repack(untied.path(), untied.path() / "model.gguf"); },
              ::testing::ThrowsMessage<ModelRuntimeError>(HasSubstr("language_model.lm_head.weight")));
}

TEST_F(MlxQwen35Test, TheTiedHeadAndTheOtherTowersAreLeftOut) {
  // Two tensors of the whole model, fourteen per linear-attention layer, eleven per full-attention one.
  const auto names = gguf->tensorNames();
  // That is 2 + 28 + 22 = 52 tensors. An output.weight for the tied head would break both the
  // count and the check of the names below.
  EXPECT_EQ(names.size(), 2u + 2 * 14 + 2 * 11);
  for (const auto& name : names)
    EXPECT_TRUE(name.starts_with("blk.") || name == "token_embd.weight" || name == "output_norm.weight") << name;

  // Multi-token-prediction weights beside the decoder's are skipped as well.
  TemporaryFolder copy;
  fs::copy(model(), copy.path(), fs::copy_options::recursive);
  // A second safetensors file in the folder is read along with the first, so these tensors do
  // reach the repacking and have to be skipped by name.
  SafetensorsWriter extra;
  const std::vector<float> values(64, 0.5f);
  extra.addBF16("mtp.layers.0.input_layernorm.weight", {64}, values);
  extra.addBF16("mtp.fc.weight", {1, 64}, values);
  extra.write(copy.path() / "mtp.safetensors");
  repack(copy.path(), copy.path() / "model.gguf");
  EXPECT_EQ(GgufFile(copy.path() / "model.gguf").tensorNames(), names);
}

TEST_F(MlxQwen35Test, AFaultyCheckpointFailsNamingTheFault) {
  // A case changes the settings, adds a tensor or both; an empty function or a null name leaves
  // that part alone.
  struct Case {
    const char* fault;
    std::function<void(json& textConfig)> changeSettings;
    const char* extraTensor;
    const char* message;
  };
  const Case cases[] = {
      {"a tensor it does not know", {}, "language_model.model.layers.0.linear_attn.in_proj_qkvz.weight",
       "unknown tensor language_model.model.layers.0.linear_attn.in_proj_qkvz.weight"},
      {"a missing setting", [](json& text) { text.erase("linear_num_key_heads"); }, nullptr,
       "config.json has no setting \"linear_num_key_heads\""},
      {"a setting of the wrong kind", [](json& text) { text["hidden_size"] = "64"; }, nullptr,
       "config.json setting \"hidden_size\" is not a positive whole number"},
      {"value heads that do not share key heads evenly", [](json& text) { text["linear_num_value_heads"] = 3; },
       nullptr, "config.json setting \"linear_num_value_heads\" is not a multiple of \"linear_num_key_heads\""},
      {"a layer without its tensors", [](json& text) { text["num_hidden_layers"] = 5; }, nullptr, "layers.4."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.fault);
    TemporaryFolder copy;
    // Calling an empty std::function would throw std::bad_function_call, so cases without a change
    // get a function that does nothing.
    copyWithSettings(copy.path(), test.changeSettings ? test.changeSettings : [](json&) {});
    if (test.extraTensor) {
      SafetensorsWriter extra;
      const std::vector<float> values(64, 0.5f);
      extra.addBF16(test.extraTensor, {1, 64}, values);
      extra.write(copy.path() / "extra.safetensors");
    }
    // ADD_FAILURE records the failure without throwing, so the remaining cases still run. An
    // exception of another type is not caught here and ends the test as failed.
    try {
      repack(copy.path(), copy.path() / "model.gguf");
      ADD_FAILURE() << "no failure";
    } catch (const ModelRuntimeError& error) {
      EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::invalidModel);
      EXPECT_THAT(error.what(), HasSubstr(test.message));
    }
    EXPECT_FALSE(fs::exists(copy.path() / "model.gguf"));
  }
}

}  // namespace
}  // namespace quellmar::platform
