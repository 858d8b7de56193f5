/*
 * Checks how a Hugging Face style tokenizer folder is turned into the vocabulary entries of a GGUF
 * file. Tiny Qwen and Gemma tokenizers are written to a temporary folder and examined in two ways.
 * Some tests load a complete model file through llama.cpp and look at how text is encoded, decoded
 * and rendered as a chat. The others write the vocabulary alone and read its raw entries, often
 * after editing one JSON file, to pin down which source wins and which input is rejected.
 */
#include <gguf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <llama.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/fake/RandomLlamaModel.h"
#include "platform/llm/linux/fake/TinyMlxModel.h"
#include "platform/llm/fake/TinyTokenizerFiles.h"
#include "platform/llm/linux/GgufVocabulary.h"
#include "platform/llm/linux/LlamaModelFile.h"
#include "platform/llm/linux/MlxRepack.h"
#include "platform/tokenizers/linux/LlamaTokenizer.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ::testing::HasSubstr;

// What the tiny vocabulary of a kind has, as a loaded model shows it.
struct KindCase {
  TinyTokenizerKind kind;
  std::string name;
  std::string spaceThe;  // " the" as one token
  std::string bos;
  std::string eos;
  std::string endOfTurn;
  // Whether encoding with special tokens puts bos in front.
  bool addsBos;
  std::string conversation;  // the rendered chat
};

// The order is relied on: the repacking test takes Qwen as kinds[0] and Gemma as kinds[1]. The two
// differ in how they write a space, U+0120 against U+2581, and only Gemma has an end-of-turn token
// that differs from eos.
const std::vector<KindCase> kinds{
    {TinyTokenizerKind::qwen, "qwen", "\u0120the", "<|endoftext|>", "<|im_end|>", "<|im_end|>", false,
     "<|im_start|>system\nBe brief.<|im_end|>\n<|im_start|>user\nhi<|im_end|>\n<|im_start|>assistant\n"},
    {TinyTokenizerKind::gemma, "gemma", "\u2581the", "<bos>", "<eos>", "<turn|>", true,
     "<|turn>system\nBe brief.<turn|>\n<|turn>user\nhi<turn|>\n<|turn>model\n"},
};

// A missing file reads as empty input, on which parse throws.
Json readJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read at once.
void writeJson(const fs::path& file, const Json& json) { std::ofstream(file) << json.dump(); }

// Rewrites the whole file, so keys the change does not touch are kept.
void edit(const fs::path& file, const std::function<void(Json&)>& change) {
  auto json = readJson(file);
  change(json);
  writeJson(file, json);
}

// The entries addVocabulary writes, read back from a file.
class Entries {
 public:
  // Reads the metadata only, with no tensor data, and owns it through the unique_ptr. The entries
  // are held in memory, so they remain readable after the file is overwritten or deleted.
  explicit Entries(const fs::path& file)
      : context_(gguf_init_from_file(file.c_str(), {.no_alloc = true, .ctx = nullptr}), gguf_free) {
    if (!context_) throw std::runtime_error("unreadable " + file.string());
  }
  bool has(const char* key) const { return gguf_find_key(context_.get(), key) >= 0; }
  std::string string(const char* key) const { return gguf_get_val_str(context_.get(), find(key)); }
  std::uint32_t uint32(const char* key) const { return gguf_get_val_u32(context_.get(), find(key)); }
  // The optional forms turn a missing key into nullopt, for tests where absence is the expected
  // result. The plain getters throw instead.
  std::optional<std::uint32_t> optionalUint32(const char* key) const {
    return has(key) ? std::optional(uint32(key)) : std::nullopt;
  }
  std::optional<std::string> optionalString(const char* key) const {
    return has(key) ? std::optional(string(key)) : std::nullopt;
  }
  bool boolean(const char* key) const { return gguf_get_val_bool(context_.get(), find(key)); }
  std::size_t count(const char* key) const { return gguf_get_arr_n(context_.get(), find(key)); }
  std::vector<std::string> strings(const char* key) const {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < count(key); ++i) values.emplace_back(gguf_get_arr_str(context_.get(), find(key), i));
    return values;
  }
  std::vector<std::int32_t> int32s(const char* key) const {
    const auto* data = static_cast<const std::int32_t*>(gguf_get_arr_data(context_.get(), find(key)));
    return {data, data + count(key)};
  }
  // Tokens and types are parallel arrays, so a token's position in the first is the index of its
  // type in the second.
  std::int32_t typeOf(const std::string& token) const {
    const auto tokens = strings("tokenizer.ggml.tokens");
    const auto at = std::find(tokens.begin(), tokens.end(), token);
    if (at == tokens.end()) throw std::runtime_error("no token " + token);
    return int32s("tokenizer.ggml.token_type")[static_cast<std::size_t>(at - tokens.begin())];
  }

 private:
  // gguf reports a missing key as a negative id. Throwing here names the key in the failure and
  // keeps that id away from the getters.
  std::int64_t find(const char* key) const {
    const auto id = gguf_find_key(context_.get(), key);
    if (id < 0) throw std::runtime_error(std::string("no entry ") + key);
    return id;
  }
  std::unique_ptr<gguf_context, void (*)(gguf_context*)> context_;
};

// The numbers of llama.cpp's token types, as stored in tokenizer.ggml.token_type.
constexpr std::int32_t normal = 1, control = 3, userDefined = 4, unused = 5, byte = 6;

// Each test gets its own instance and so its own temporary folder. Within one test the file and
// folder names are fixed, and later calls write to the same paths.
class GgufVocabulary : public ::testing::Test {
 protected:
  // The path depends only on the kind. Tests that loop over cases of one kind delete the folder
  // after each, so one case's edits do not reach the next.
  fs::path tokenizerFolder(TinyTokenizerKind kind, bool withChatTemplate = true) {
    auto folder = root / (kind == TinyTokenizerKind::qwen ? "qwen" : "gemma");
    writeTinyTokenizer(folder, kind, withChatTemplate);
    return folder;
  }

  // Goes through a real file, so what is checked is what a reader would find. When addVocabulary
  // throws, nothing is written and the error reaches the test.
  Entries entries(const fs::path& folder, std::string_view preTokenizer = "qwen35") {
    GgufWriter gguf;
    addVocabulary(folder, preTokenizer, gguf);
    const auto file = root / "vocabulary.gguf";
    gguf.write(file);
    return Entries(file);
  }

  // Only the vocabulary is loaded, as these tests never run the model.
  LlamaTokenizer loadedTokenizer(TinyTokenizerKind kind, std::uint32_t paddedTo = 0) {
    const auto file = root / "model.gguf";
    writeRandomLlamaModel(file, {.tokenizer = kind, .vocabularyTokens = paddedTo});
    return LlamaTokenizer(loadLlamaModel(file, LlamaWeights::vocabularyOnly));
  }

  // Must come before root, which is initialised from it: members are initialised in the order they
  // are declared.
  TemporaryFolder temporary;
  const fs::path& root = temporary.path();
};

TEST_F(GgufVocabulary, TextRoundTripsAndMergesApplyAsTheFilesDefine) {
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    auto tokenizer = loadedTokenizer(kind.kind);
    // Includes the empty text, repeated spaces and newlines, and characters beyond ASCII, which
    // have no merges of their own and must survive as separate bytes. The false arguments keep
    // special tokens from being added or dropped.
    for (std::string text : {"", "the theme", " the the", "héllo wörld\n", "tab\tand 😀", "two\n\nlines"})
      EXPECT_EQ(tokenizer.decode(tokenizer.encode(text, false), false), text);

    auto id = [&](const std::string& token) { return *tokenizer.convertTokenToId(token); };
    // The merges are "t h", "h e", "th e" and then the space with "the". The first has priority,
    // so "the" goes from t, h, e to th, e and then to one token. Joining "he" first would leave
    // "t" and "he", which no merge combines.
    EXPECT_EQ(tokenizer.encode("the", false), std::vector<TokenId>{id("the")});
    EXPECT_EQ(tokenizer.encode(" the", false), std::vector<TokenId>{id(kind.spaceThe)});
    EXPECT_EQ(tokenizer.encode("he", false), std::vector<TokenId>{id("he")});
    EXPECT_EQ(tokenizer.encode("eh", false).size(), 2u);  // no merge joins them
  }
}

// Benchmarks pad the vocabulary to a real model's size: text must encode
// as before, and a model may reply with the extra words.
TEST_F(GgufVocabulary, APaddedVocabularyKeepsItsTokensAndAddsWords) {
  constexpr std::uint32_t padded = 20000;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    auto tiny = loadedTokenizer(kind.kind);
    auto large = loadedTokenizer(kind.kind, padded);
    // Ids run from 0, so 19999 is the last and 20000 is already outside.
    EXPECT_TRUE(large.convertIdToToken(padded - 1));
    EXPECT_FALSE(large.convertIdToToken(padded));
    for (std::string text : {"the theme", " the the", "héllo wörld\n"})
      EXPECT_EQ(large.encode(text, false), tiny.encode(text, false)) << text;
    // The text looks like one of the added words. It must still be split just as the tiny
    // vocabulary splits it, since no merges lead to those words.
    const auto withEnd = "xaaaa " + kind.endOfTurn;
    const auto tokens = large.encode(withEnd, false);
    EXPECT_EQ(tokens.size(), tiny.encode(withEnd, false).size());
    EXPECT_EQ(tokens.back(), large.convertTokenToId(kind.endOfTurn));
    EXPECT_EQ(large.decode(tokens, false), withEnd);

    // Cutting the three bytes of "the" leaves the kind's own space marker, two bytes long for Qwen
    // and three for Gemma, so the same line builds the word for both.
    const auto last = large.convertTokenToId(kind.spaceThe.substr(0, kind.spaceThe.size() - 3) + "xaabz");
    ASSERT_TRUE(last);
    EXPECT_EQ(large.decode(std::vector<TokenId>{*last}, false), " xaabz");
  }
}

TEST_F(GgufVocabulary, SpecialTokensAreNamedParsedAndEndTheTurn) {
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    auto tokenizer = loadedTokenizer(kind.kind);
    EXPECT_EQ(tokenizer.bosToken(), kind.bos);
    EXPECT_EQ(tokenizer.eosToken(), kind.eos);
    // Qwen has no unknown token because its byte symbols can spell any text.
    EXPECT_EQ(tokenizer.unknownToken(), kind.kind == TinyTokenizerKind::gemma ? std::optional<std::string>("<unk>")
                                                                             : std::nullopt);

    const auto end = *tokenizer.convertTokenToId(kind.endOfTurn);
    // The marker is written as plain text and must come back as its one token, not as its letters.
    auto tokens = tokenizer.encode("a" + kind.endOfTurn, false);
    EXPECT_EQ(tokens.back(), end);
    // With true, decoding drops special tokens, so the marker disappears from the text.
    EXPECT_EQ(tokenizer.decode(tokens, true), "a");

    auto withSpecials = tokenizer.encode("a", true);
    // Compares two truths: Gemma's tokens must start with bos and Qwen's must not.
    EXPECT_EQ(withSpecials.front() == *tokenizer.convertTokenToId(kind.bos), kind.addsBos);
  }
}

// For Qwen this follows from eos being the same token. Gemma's "<turn|>" is not its eos, so it
// must be recognised separately, or a reply would run on past its turn.
TEST_F(GgufVocabulary, EndOfTurnTokensEndGeneration) {
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const auto file = root / "model.gguf";
    writeRandomLlamaModel(file, {.tokenizer = kind.kind});
    auto model = loadLlamaModel(file, LlamaWeights::vocabularyOnly);
    // The vocabulary belongs to the model, so model has to stay alive while it is used.
    const auto* vocab = llama_model_get_vocab(model.get());
    const auto end = LlamaTokenizer(model).convertTokenToId(kind.endOfTurn);
    ASSERT_TRUE(end);
    EXPECT_TRUE(llama_vocab_is_eog(vocab, *end));
  }
}

TEST_F(GgufVocabulary, ChatTemplateRendersAsTheFilesDefine) {
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    auto tokenizer = loadedTokenizer(kind.kind);
    auto tokens = tokenizer.applyChatTemplate({{"system", "Be brief."}, {"user", "hi"}}, std::nullopt, std::nullopt);
    EXPECT_EQ(tokenizer.decode(tokens, false), kind.conversation);
    // The system and user turns are closed, while the model's turn is left open for the reply,
    // which makes two. Counting ids also shows that the markers became single tokens: spelled out
    // letter by letter they would decode to the same text.
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), *tokenizer.convertTokenToId(kind.endOfTurn)), 2);
  }
}

TEST_F(GgufVocabulary, RepackedModelsCarryTheVocabularyOfTheirFolder) {
  struct Case {
    // A reference into kinds, which lives for the whole program.
    const KindCase& kind;
    void (*write)(const fs::path&, const TinyMlxModelOptions&);
  };
  TemporaryFolder cache;
  // Points the user's cache folder at a temporary one, so the test neither uses nor fills the real
  // cache. Declared after the folder it names, it is destroyed first.
  ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
  for (const auto& test : {Case{kinds[0], writeTinyQwen35Model}, Case{kinds[1], writeTinyGemma4Model}}) {
    SCOPED_TRACE(test.kind.name);
    const auto folder = root / test.kind.name;
    test.write(folder, {});
    // Takes the longer route, from a model folder through repacking to a loaded file, and expects
    // the same results as the directly written vocabularies above.
    LlamaTokenizer tokenizer(loadLlamaModel(repackedModelFile(folder), LlamaWeights::vocabularyOnly));
    EXPECT_EQ(tokenizer.encode("the", false), std::vector<TokenId>{*tokenizer.convertTokenToId("the")});
    EXPECT_EQ(tokenizer.decode(tokenizer.encode("héllo wörld\n", false), false), "héllo wörld\n");
    EXPECT_EQ(tokenizer.bosToken(), test.kind.bos);
    EXPECT_EQ(tokenizer.eosToken(), test.kind.eos);
    auto tokens = tokenizer.applyChatTemplate({{"system", "Be brief."}, {"user", "hi"}}, std::nullopt, std::nullopt);
    EXPECT_EQ(tokenizer.decode(tokens, false), test.kind.conversation);
  }
}

TEST_F(GgufVocabulary, WritesEachFamilysTokenizerModelTypesAndScores) {
  auto qwen = entries(tokenizerFolder(TinyTokenizerKind::qwen), "qwen35");
  EXPECT_EQ(qwen.string("tokenizer.ggml.model"), "gpt2");
  EXPECT_EQ(qwen.string("tokenizer.ggml.pre"), "qwen35");
  // 256 byte symbols, the four merge results and three special tokens, so the ids run from 0 to
  // 262.
  EXPECT_EQ(qwen.count("tokenizer.ggml.tokens"), 263u);
  EXPECT_EQ(qwen.typeOf("a"), normal);
  EXPECT_EQ(qwen.typeOf("\u0120the"), normal);
  EXPECT_EQ(qwen.typeOf("<|im_start|>"), control);
  EXPECT_FALSE(qwen.has("tokenizer.ggml.scores"));
  // boolean() throws on a missing key, so this requires an entry that says false, not merely no
  // entry.
  EXPECT_FALSE(qwen.boolean("tokenizer.ggml.add_bos_token"));
  EXPECT_THAT(qwen.strings("tokenizer.ggml.merges"),
              ::testing::ElementsAre("t h", "h e", "th e", "\u0120 the"));

  auto gemma = entries(tokenizerFolder(TinyTokenizerKind::gemma), "gemma4");
  EXPECT_EQ(gemma.string("tokenizer.ggml.model"), "gemma4");
  EXPECT_EQ(gemma.string("tokenizer.ggml.pre"), "gemma4");
  EXPECT_EQ(gemma.typeOf("<0x41>"), byte);
  EXPECT_EQ(gemma.typeOf("\u2581the"), normal);
  EXPECT_EQ(gemma.typeOf("<bos>"), control);
  EXPECT_EQ(gemma.typeOf("<turn|>"), control);
  // Gemma's scores run parallel to its tokens, one each, while Qwen has no scores at all.
  EXPECT_EQ(gemma.count("tokenizer.ggml.scores"), gemma.count("tokenizer.ggml.tokens"));
  EXPECT_TRUE(gemma.boolean("tokenizer.ggml.add_bos_token"));
  EXPECT_FALSE(gemma.boolean("tokenizer.ggml.add_space_prefix"));
  EXPECT_THAT(gemma.strings("tokenizer.ggml.merges"),
              ::testing::ElementsAre("t h", "h e", "th e", "\u2581 the"));
}

TEST_F(GgufVocabulary, AddedTokensAreControlWhenSpecialElseUserDefined) {
  auto qwen = tokenizerFolder(TinyTokenizerKind::qwen);
  edit(qwen / "tokenizer.json", [](Json& json) {
    // 263 is the first id after the tiny vocabulary's last. The two tokens differ in their
    // "special" flag, which alone decides the type here.
    json["added_tokens"].push_back({{"id", 263}, {"content", "<think>"}, {"special", false}});
    json["added_tokens"].push_back({{"id", 264}, {"content", "<|fim_pad|>"}, {"special", true}});
  });
  auto entriesOfQwen = entries(qwen);
  EXPECT_EQ(entriesOfQwen.typeOf("<think>"), userDefined);
  EXPECT_EQ(entriesOfQwen.typeOf("<|fim_pad|>"), control);

  // The turn markers of tool calls and thoughts stay visible for the reply's reader.
  auto gemma = tokenizerFolder(TinyTokenizerKind::gemma);
  edit(gemma / "tokenizer.json", [](Json& json) {
    // The exception to the rule above: it is flagged special and still becomes user-defined,
    // because control tokens are dropped when a reply is decoded without special tokens.
    json["added_tokens"].push_back({{"id", 293}, {"content", "<|channel>"}, {"special", true}});
  });
  EXPECT_EQ(entries(gemma).typeOf("<|channel>"), userDefined);
}

TEST_F(GgufVocabulary, MergesMayBePairsWithSpaces) {
  auto folder = tokenizerFolder(TinyTokenizerKind::qwen);
  edit(folder / "tokenizer.json", [](Json& json) { json["model"]["merges"] = Json::array({Json::array({"a b", "c"}), Json::array({"t", "h"})}); });
  EXPECT_THAT(entries(folder).strings("tokenizer.ggml.merges"), ::testing::ElementsAre("a\u0120b c", "t h"));
}

TEST_F(GgufVocabulary, SpecialTokensComeFromTheTokenizerConfigElseTheModelConfig) {
  struct Case {
    std::string name;
    Json bosToken;
    // The whole content of config.json, where an id may stand at the top level or under
    // "text_config".
    Json config;
    std::optional<std::uint32_t> bosId;
  };
  // "<|im_start|>" has id 261, whether given as text or as an object with "content". In the fifth
  // case "the" is in the vocabulary but not an added token, so it is passed over and the model
  // config's 262 is used.
  const std::vector<Case> cases{
      {"text", "<|im_start|>", Json::object(), 261},
      {"object", {{"content", "<|im_start|>"}, {"special", true}}, Json::object(), 261},
      {"none, the model config's", nullptr, {{"bos_token_id", 262}}, 262},
      {"none, the text config's", nullptr, {{"text_config", {{"bos_token_id", 260}}}}, 260},
      {"not an added token", "the", {{"bos_token_id", 262}}, 262},
      {"nowhere", nullptr, Json::object(), std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto folder = tokenizerFolder(TinyTokenizerKind::qwen);
    edit(folder / "tokenizer_config.json", [&](Json& json) { json["bos_token"] = test.bosToken; });
    writeJson(folder / "config.json", test.config);
    auto written = entries(folder);
    EXPECT_EQ(written.optionalUint32("tokenizer.ggml.bos_token_id"), test.bosId);
    // These must stay the same in every case, since only bos is varied.
    EXPECT_EQ(written.uint32("tokenizer.ggml.eos_token_id"), 262u);
    EXPECT_EQ(written.uint32("tokenizer.ggml.padding_token_id"), 260u);
    EXPECT_FALSE(written.has("tokenizer.ggml.unknown_token_id"));
    fs::remove_all(folder);
  }
  auto gemma = entries(tokenizerFolder(TinyTokenizerKind::gemma));
  EXPECT_EQ(gemma.uint32("tokenizer.ggml.eos_token_id"), 1u);  // given as an object
  EXPECT_EQ(gemma.uint32("tokenizer.ggml.unknown_token_id"), 3u);
}

TEST_F(GgufVocabulary, AddingSpecialTokensFollowsTheTokenizerConfigExceptForGemma) {
  auto qwen = tokenizerFolder(TinyTokenizerKind::qwen);
  // Both flags are turned on, against the false that the unedited Qwen files give for bos, so the
  // entries can only come from this edit.
  edit(qwen / "tokenizer_config.json", [](Json& json) {
    json["add_bos_token"] = true;
    json["add_eos_token"] = true;
  });
  auto written = entries(qwen);
  EXPECT_TRUE(written.boolean("tokenizer.ggml.add_bos_token"));
  EXPECT_TRUE(written.boolean("tokenizer.ggml.add_eos_token"));

  edit(qwen / "tokenizer_config.json", [](Json& json) {
    // A flag missing from the config leaves its key out of the file altogether, which is not the
    // same as writing false.
    json.erase("add_bos_token");
    json.erase("add_eos_token");
  });
  auto unset = entries(qwen);
  EXPECT_FALSE(unset.has("tokenizer.ggml.add_bos_token"));
  EXPECT_FALSE(unset.has("tokenizer.ggml.add_eos_token"));

  auto gemma = tokenizerFolder(TinyTokenizerKind::gemma);
  // Gemma's entry stays true even when the config says otherwise.
  edit(gemma / "tokenizer_config.json", [](Json& json) { json["add_bos_token"] = false; });
  EXPECT_TRUE(entries(gemma).boolean("tokenizer.ggml.add_bos_token"));
}

TEST_F(GgufVocabulary, TheVocabularyFillsTheModelsEmbedding) {
  auto folder = tokenizerFolder(TinyTokenizerKind::qwen);
  // The embedding has 266 rows for 263 tokens, so ids 263, 264 and 265 are filled with
  // placeholders named after their id and marked unused.
  writeJson(folder / "config.json", {{"text_config", {{"vocab_size", 266}}}});
  auto written = entries(folder);
  const auto tokens = written.strings("tokenizer.ggml.tokens");
  ASSERT_EQ(tokens.size(), 266u);
  EXPECT_EQ(tokens[263], "[PAD263]");
  EXPECT_EQ(written.int32s("tokenizer.ggml.token_type")[265], unused);

  // This time the size is at the top level, and 200 rows cannot hold 263 tokens. Dropping tokens
  // would break the vocabulary, so it has to fail and name the setting.
  writeJson(folder / "config.json", {{"vocab_size", 200}});
  try {
    entries(folder);
    FAIL() << "expected invalidModel";
  } catch (const ModelRuntimeError& error) {
    EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::invalidModel);
    EXPECT_THAT(error.detail(), HasSubstr("vocab_size"));
  }
}

// The converter's rule: tokenizer_config.json's template, else chat_template.jinja.
TEST_F(GgufVocabulary, ChatTemplateOfTheTokenizerConfigWinsOverTheTemplateFile) {
  struct Case {
    std::string name;
    Json configured;  // tokenizer_config.json's "chat_template", null for none
    bool withFile;
    std::optional<std::string> written;
  };
  const std::string file = "{{ 'file' }}";
  // In the third case the default is listed second, so taking the first named template would give
  // the wrong text.
  const std::vector<Case> cases{
      {"the file alone", nullptr, true, file},
      {"the config's text", "{{ 'config' }}", true, "{{ 'config' }}"},
      {"the config's default of named ones",
       Json::array({{{"name", "tool_use"}, {"template", "{{ 'tools' }}"}}, {{"name", "default"}, {"template", "{{ 'default' }}"}}}),
       true, "{{ 'default' }}"},
      {"neither", nullptr, false, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto folder = tokenizerFolder(TinyTokenizerKind::gemma, test.withFile);
    // Gives the file a known text that differs from the configured ones, so the result shows which
    // source was used.
    if (test.withFile) std::ofstream(folder / "chat_template.jinja") << file;
    // For null the key is left as the tiny tokenizer wrote it, not set to null.
    if (!test.configured.is_null())
      edit(folder / "tokenizer_config.json", [&](Json& json) { json["chat_template"] = test.configured; });
    auto written = entries(folder);
    EXPECT_EQ(written.optionalString("tokenizer.chat_template"), test.written);
    fs::remove_all(folder);
  }
}

TEST_F(GgufVocabulary, TokenizersItCannotExpressFailNamingTheProblem) {
  struct Case {
    std::string name;
    // Damages a valid Qwen folder in one way, so the failure can only come from that.
    std::function<void(const fs::path&)> spoil;
    // Text the error's detail must contain, so a user can tell what is wrong with the folder.
    std::string named;
  };
  const std::vector<Case> cases{
      {"missing tokenizer.json", [](const fs::path& folder) { fs::remove(folder / "tokenizer.json"); },
       "tokenizer.json"},
      {"a unigram model",
       [](const fs::path& folder) { edit(folder / "tokenizer.json", [](Json& json) { json["model"]["type"] = "Unigram"; }); },
       "Unigram"},
      {"BPE neither byte-level nor byte-fallback",
       [](const fs::path& folder) {
         // Both fields are changed, so that neither still points to byte-level or byte-fallback
         // text.
         edit(folder / "tokenizer.json", [](Json& json) {
           json["pre_tokenizer"] = {{"type", "Whitespace"}};
           json["decoder"] = nullptr;
         });
       },
       "byte-level"},
      {"no vocabulary",
       [](const fs::path& folder) { edit(folder / "tokenizer.json", [](Json& json) { json["model"].erase("vocab"); }); },
       "vocabulary"},
      {"a merge of three parts",
       [](const fs::path& folder) {
         // A merge joins exactly two parts, so a list of three has no meaning.
         edit(folder / "tokenizer.json", [](Json& json) { json["model"]["merges"] = Json::array({Json::array({"a", "b", "c"})}); });
       },
       "merge"},
      {"broken JSON", [](const fs::path& folder) { std::ofstream(folder / "tokenizer.json") << "{\"model\": "; },
       "tokenizer.json"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto folder = tokenizerFolder(TinyTokenizerKind::qwen);
    test.spoil(folder);
    try {
      entries(folder);
      // Unlike FAIL, this does not return from the test, so the folder is still removed and the
      // remaining cases run. An exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "expected invalidModel";
    } catch (const ModelRuntimeError& error) {
      EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::invalidModel);
      EXPECT_THAT(error.detail(), HasSubstr(test.named));
    }
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace quellmar::platform
