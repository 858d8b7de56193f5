/*
 * Turns a model folder's JSON tokenizer files into the tokenizer entries of a GGUF writer.
 * addVocabulary wraps writeVocabulary, which reads the files, lets bpeForm decide between the two
 * supported kinds, and hands that choice to the token list, because it affects the token types as
 * well as the flags written later. A token's id is its position in the list, so texts and types
 * stay parallel and gaps get placeholders. Unsupported or malformed content is reported as
 * ModelRuntimeError; entries set before such a failure stay in the writer.
 */
#include "platform/llm/linux/GgufVocabulary.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// llama.cpp's token types.
enum TokenType : std::int32_t { normal = 1, control = 3, userDefined = 4, unused = 5, byte = 6 };

[[noreturn]] void fail(const std::string& detail) {
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, detail);
}

std::optional<std::string> readText(const fs::path& file) {
  auto contents = readFileContents(file);
  if (!contents) return std::nullopt;
  return std::move(*contents);
}

// Keeps absent and malformed apart: without text the result is nullopt and the caller decides
// whether the file was required, while text that does not parse ends in fail.
std::optional<Json> readJson(const fs::path& file) {
  const auto text = readText(file);
  if (!text) return std::nullopt;
  try {
    return Json::parse(*text);
  } catch (const Json::exception& error) {
    fail(file.filename().string() + " is not valid JSON: " + error.what());
  }
}

// The two forms of BPE the runtime knows: byte-level (every byte written as
// a visible character, llama.cpp's "gpt2"), and BPE on text whose spaces
// are "▁" with a "<0xHH>" token for each byte outside the vocabulary (its
// "gemma4").
enum class BpeForm { byteLevel, byteFallback };

// Searches the node and everything nested in it, because a part may be wrapped in a sequence:
// {"type": "Sequence", "pretokenizers": [{"type": "ByteLevel"}]} matches "ByteLevel" two levels
// down. Null and other scalars give false, so bpeForm can pass Json() for an entry that is absent.
bool hasPartOfType(const Json& node, std::string_view type) {
  if (node.is_object()) {
    if (node.value("type", "") == type) return true;
    for (const auto& [key, value] : node.items())
      if (hasPartOfType(value, type)) return true;
  } else if (node.is_array()) {
    for (const auto& value : node)
      if (hasPartOfType(value, type)) return true;
  }
  return false;
}

BpeForm bpeForm(const Json& tokenizer) {
  const auto& model = tokenizer.at("model");
  const auto type = model.value("type", "");
  if (type != "BPE") fail("tokenizer.json: the tokenizer model " + (type.empty() ? "(none)" : type) + " is not supported");
  const auto decoder = tokenizer.value("decoder", Json());
  // Tested before the byte-level search, so a model with this flag and a Sequence decoder counts
  // as byte-fallback even when a ByteLevel part is present too. The flag alone does not decide:
  // without such a decoder the search below still runs.
  if (model.value("byte_fallback", false) && decoder.is_object() && decoder.value("type", "") == "Sequence")
    return BpeForm::byteFallback;
  if (hasPartOfType(tokenizer.value("pre_tokenizer", Json()), "ByteLevel") ||
      hasPartOfType(decoder, "ByteLevel"))
    return BpeForm::byteLevel;
  fail("tokenizer.json: a BPE tokenizer that is neither byte-level nor byte-fallback is not supported");
}

// Tokens that stay visible in decoded text, special or not, because the
// reply's reader looks for them.
const std::unordered_set<std::string> alwaysRenderedTokens{
    "<|channel>", "<channel|>", "<|tool_call>", "<tool_call|>", "<|tool_response>", "<tool_response|>", "<|\"|>"};

// "<0xHH>", the token of one byte.
bool isByteToken(std::string_view text) {
  // The cast is needed because isxdigit is undefined for negative values, which the bytes of a
  // non-ASCII character can have as plain char.
  auto hex = [](char digit) { return std::isxdigit(static_cast<unsigned char>(digit)) != 0; };
  // The size test comes first so that positions 3 and 4 exist: "<0x0A>" passes, the five
  // characters of "<0xA>" do not.
  return text.size() == 6 && text.starts_with("<0x") && text.ends_with('>') && hex(text[3]) && hex(text[4]);
}

// Entry i of both lists describes the token with id i, so they must grow together.
struct Vocabulary {
  std::vector<std::string> tokens;
  std::vector<std::int32_t> types;
};

std::optional<std::size_t> configuredVocabularySize(const Json& config) {
  // The top level wins over "text_config", and a vocab_size that is not an unsigned integer is
  // passed over as if it were absent.
  for (const auto* scope : {&config, config.contains("text_config") ? &config["text_config"] : nullptr})
    if (scope && scope->contains("vocab_size") && (*scope)["vocab_size"].is_number_unsigned())
      return (*scope)["vocab_size"].get<std::size_t>();
  return std::nullopt;
}

// Builds the list in two passes: texts are placed by id in whatever order the JSON gives them,
// then each id gets a text and a type. With a vocab of a = 0 and b = 1, a special added token at 3
// and a configured size of 6, texts grows to 4 and then 6; ids 2, 4 and 5 become "[PAD2]",
// "[PAD4]" and "[PAD5]" of type unused, and id 3 becomes control.
Vocabulary vocabulary(const Json& tokenizer, BpeForm form, std::optional<std::size_t> configuredSize) {
  std::vector<std::optional<std::string>> texts;
  Vocabulary result;
  // A second text for an id replaces the first. Added tokens are placed after the vocabulary, so
  // their content wins where both name the same id.
  auto place = [&](std::size_t id, const std::string& text) {
    if (id >= texts.size()) texts.resize(id + 1);
    texts[id] = text;
  };
  for (const auto& [text, id] : tokenizer.at("model").at("vocab").items()) {
    if (!id.is_number_unsigned()) fail("tokenizer.json: the token " + text + " has no valid id");
    place(id.get<std::size_t>(), text);
  }
  // Kept apart from the texts and possibly shorter than them, hence the bounds test where it is
  // read; an empty entry means that the id was not an added token.
  std::vector<std::optional<std::int32_t>> addedTypes;
  for (const auto& added : tokenizer.value("added_tokens", Json::array())) {
    if (!added.contains("id") || !added["id"].is_number_unsigned() || !added.contains("content"))
      fail("tokenizer.json: an added token has no valid id or content");
    const auto id = added["id"].get<std::size_t>();
    const auto text = added["content"].get<std::string>();
    place(id, text);
    if (id >= addedTypes.size()) addedTypes.resize(id + 1);
    addedTypes[id] = added.value("special", false) ? control : userDefined;
  }

  if (configuredSize && texts.size() > *configuredSize)
    fail(fmt::format("tokenizer.json has {} tokens, more than config.json's vocab_size {}", texts.size(),
                     *configuredSize));
  // Only ever grows the list; without a configured size it ends at the highest id used.
  texts.resize(std::max(texts.size(), configuredSize.value_or(0)));

  for (std::size_t id = 0; id < texts.size(); ++id) {
    if (!texts[id]) {
      // The embedding has rows that no token uses.
      result.tokens.push_back(fmt::format("[PAD{}]", id));
      result.types.push_back(unused);
      continue;
    }
    result.tokens.push_back(*texts[id]);
    // The order of these tests matters. The always rendered tokens come first, so that one marked
    // special still becomes userDefined instead of control; an added token's own type comes next,
    // and only then is the text checked for the byte form.
    if (form == BpeForm::byteFallback && alwaysRenderedTokens.contains(*texts[id]))
      result.types.push_back(userDefined);
    else if (id < addedTypes.size() && addedTypes[id])
      result.types.push_back(*addedTypes[id]);
    else if (form == BpeForm::byteFallback && isByteToken(*texts[id]))
      result.types.push_back(byte);
    else
      result.types.push_back(normal);
  }
  return result;
}

// Merges as "left right"; a space inside a part is written as U+0120, as
// byte-level vocabularies write it.
std::vector<std::string> merges(const Json& tokenizer) {
  std::vector<std::string> result;
  for (const auto& merge : tokenizer.at("model").value("merges", Json::array())) {
    if (merge.is_string()) {
      result.push_back(merge.get<std::string>());
    } else if (merge.is_array() && merge.size() == 2 && merge[0].is_string() && merge[1].is_string()) {
      std::string joined;
      for (const auto& part : merge) {
        if (!joined.empty()) joined += ' ';
        // After this the only plain space is the one between the two parts, so the pair can still
        // be told apart: ["a b", "c"] becomes "aĠb c". Going byte by byte is fine for UTF-8, where
        // the space byte never occurs inside a longer character.
        for (char character : part.get<std::string>()) joined += character == ' ' ? "\u0120" : std::string(1, character);
      }
      result.push_back(joined);
    } else {
      fail("tokenizer.json: a merge is neither \"left right\" nor a pair of strings");
    }
  }
  return result;
}

// The id of tokenizer_config.json's "<kind>_token" among the added tokens,
// else config.json's "<kind>_token_id".
std::optional<std::uint32_t> specialTokenId(std::string_view kind, const Json& tokenizer, const Json& tokenizerConfig,
                                            const Json& config) {
  // The entry may be a plain string or an object with a "content" string. Null, an absent entry or
  // a text that no added token has leads on to the ids in config.json.
  const auto entry = tokenizerConfig.value(std::string(kind) + "_token", Json());
  const auto content = entry.is_object() ? entry.value("content", Json()) : entry;
  if (content.is_string())
    for (const auto& added : tokenizer.value("added_tokens", Json::array()))
      if (added.value("content", "") == content.get<std::string>()) return added.at("id").get<std::uint32_t>();
  const auto key = std::string(kind) + "_token_id";
  auto id = config.value(key, Json());
  // "text_config" is asked only when the top level has no value; a top-level value of another
  // kind, such as a list of ids, gives nullopt.
  if (id.is_null() && config.contains("text_config")) id = config["text_config"].value(key, Json());
  if (id.is_number_unsigned()) return id.get<std::uint32_t>();
  return std::nullopt;
}

// tokenizer_config.json's "chat_template" (a text, or the one named
// "default" among named ones), else chat_template.jinja.
std::optional<std::string> chatTemplate(const fs::path& modelFolder, const Json& tokenizerConfig) {
  const auto configured = tokenizerConfig.value("chat_template", Json());
  if (configured.is_string()) return configured.get<std::string>();
  if (configured.is_array())
    for (const auto& named : configured)
      if (named.is_object() && named.value("name", "") == "default" && named.contains("template") &&
          named["template"].is_string())
        return named["template"].get<std::string>();
  // Also reached when the configured list has no usable "default" template. Without this file
  // either, the result is nullopt and no template entry is written.
  return readText(modelFolder / "chat_template.jinja");
}

void writeVocabulary(const fs::path& modelFolder, std::string_view preTokenizer, GgufWriter& gguf) {
  const auto tokenizer = readJson(modelFolder / "tokenizer.json");
  if (!tokenizer) fail("tokenizer.json is missing in " + modelFolder.string());
  // Only tokenizer.json is required. The other two files become empty objects when absent, so
  // every lookup in them finds nothing and the fallbacks apply.
  const auto tokenizerConfig = readJson(modelFolder / "tokenizer_config.json").value_or(Json::object());
  const auto config = readJson(modelFolder / "config.json").value_or(Json::object());
  // Checked up front so that the at("model") and at("vocab") lookups in the helpers find objects.
  if (!tokenizer->is_object() || !tokenizer->contains("model") || !(*tokenizer)["model"].is_object() ||
      !(*tokenizer)["model"].contains("vocab") || !(*tokenizer)["model"]["vocab"].is_object())
    fail("tokenizer.json has no model vocabulary");

  const auto form = bpeForm(*tokenizer);
  const auto [tokens, types] = vocabulary(*tokenizer, form, configuredVocabularySize(config));
  gguf.setString("tokenizer.ggml.model", form == BpeForm::byteFallback ? "gemma4" : "gpt2");
  gguf.setString("tokenizer.ggml.pre", preTokenizer);
  gguf.setStrings("tokenizer.ggml.tokens", tokens);
  gguf.setInt32s("tokenizer.ggml.token_type", types);
  gguf.setStrings("tokenizer.ggml.merges", merges(*tokenizer));
  if (form == BpeForm::byteFallback) {
    // Scores are unused by BPE; the runtime still reads one per token.
    gguf.setFloat32s("tokenizer.ggml.scores", std::vector<float>(tokens.size(), -1000.0f));
    // Keeps the runtime from putting a space in front of the text, which would change how its
    // first word is encoded.
    gguf.setBool("tokenizer.ggml.add_space_prefix", false);
  }

  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> specialTokens{{
      {"bos", "tokenizer.ggml.bos_token_id"},
      {"eos", "tokenizer.ggml.eos_token_id"},
      {"unk", "tokenizer.ggml.unknown_token_id"},
      {"pad", "tokenizer.ggml.padding_token_id"},
  }};
  // A token whose id is found nowhere gets no entry at all, rather than a made-up id.
  for (const auto& [kind, key] : specialTokens)
    if (auto id = specialTokenId(kind, *tokenizer, tokenizerConfig, config)) gguf.setUInt32(key, *id);

  // This family's prompts always start with the beginning token.
  if (form == BpeForm::byteFallback)
    gguf.setBool("tokenizer.ggml.add_bos_token", true);
  else if (tokenizerConfig.contains("add_bos_token") && tokenizerConfig["add_bos_token"].is_boolean())
    gguf.setBool("tokenizer.ggml.add_bos_token", tokenizerConfig["add_bos_token"].get<bool>());
  // A flag that is absent or null is left out of the file, so that the runtime's own default
  // holds.
  if (tokenizerConfig.contains("add_eos_token") && tokenizerConfig["add_eos_token"].is_boolean())
    gguf.setBool("tokenizer.ggml.add_eos_token", tokenizerConfig["add_eos_token"].get<bool>());

  if (auto source = chatTemplate(modelFolder, tokenizerConfig)) gguf.setString("tokenizer.chat_template", *source);
}

}  // namespace

// Converts only JSON exceptions; a ModelRuntimeError thrown by fail is of another type and passes
// through with its more exact message.
void addVocabulary(const fs::path& modelFolder, std::string_view preTokenizer, GgufWriter& gguf) {
  try {
    writeVocabulary(modelFolder, preTokenizer, gguf);
  } catch (const Json::exception& error) {
    // A value of an unexpected kind somewhere in the files.
    fail(std::string("the tokenizer files are not understood: ") + error.what());
  }
}

}  // namespace quellmar::platform
