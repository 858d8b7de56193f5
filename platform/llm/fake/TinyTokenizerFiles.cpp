/*
 * Writes a small tokenizer folder in a Qwen or a Gemma style: tokenizer.json,
 * tokenizer_config.json and, on request, chat_template.jinja. Each writer fills a Vocabulary in a
 * fixed order, since a token's id is the number of tokens added before it, and then puts it into
 * the JSON. Both share the four merges and the padding, but differ in how they write a space and
 * raw bytes and in where the special tokens stand. The count returned is the final vocabulary
 * size, which is paddedTo or more.
 */
#include "platform/llm/fake/TinyTokenizerFiles.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quellmar::platform {

namespace {

using Json = nlohmann::ordered_json;

// The merges both vocabularies have; `space` is how the vocabulary writes a
// space.
std::vector<std::pair<std::string, std::string>> merges(const std::string& space) {
  // Earlier merges win, and each uses pieces already made: " the" goes from four tokens to "th",
  // then "the", then the one token with the space.
  return {{"t", "h"}, {"h", "e"}, {"th", "e"}, {space, "the"}};
}

std::string utf8(char32_t scalar) {
  std::string text;
  if (scalar < 0x80) {
    text += static_cast<char>(scalar);
  } else {
    text += static_cast<char>(0xC0 | (scalar >> 6));
    text += static_cast<char>(0x80 | (scalar & 0x3F));
  }
  return text;
}

// The byte-level alphabet: printable bytes stand for themselves, the
// others are shifted above U+0100 so that every token is visible text.
std::vector<std::string> byteLevelAlphabet() {
  std::vector<std::string> tokens(256);
  char32_t shifted = 256;
  for (int byte = 0; byte < 256; ++byte) {
    const bool printable = (byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xAC) || byte >= 0xAE;
    tokens[static_cast<std::size_t>(byte)] = utf8(printable ? static_cast<char32_t>(byte) : shifted++);
  }
  return tokens;
}

struct Vocabulary {
  Json vocab = Json::object();
  Json addedTokens = Json::array();
  int size = 0;

  // The token must be new: a repeat would move it to the new id and leave a gap at the old one.
  void add(const std::string& token) { vocab[token] = size++; }
  void addSpecial(const std::string& token) {
    addedTokens.push_back({{"id", size},
                           {"content", token},
                           {"single_word", false},
                           {"lstrip", false},
                           {"rstrip", false},
                           {"normalized", false},
                           {"special", true}});
    // Comes last because it raises size, and the entry above must carry the same id as vocab.
    add(token);
  }
};

// Words of a space and five letters, none of which the merges make.
void padVocabulary(Vocabulary& vocabulary, const std::string& space, std::uint32_t paddedTo, int specialsToCome) {
  constexpr int words = 26 * 26 * 26 * 26;
  // specialsToCome keeps room for tokens added afterwards: from 260 tokens with 3 to come and
  // paddedTo 300, 37 words are made and the specials end at id 299. A paddedTo already reached
  // adds nothing.
  for (int word = 0; vocabulary.size + specialsToCome < static_cast<int>(paddedTo); ++word) {
    if (word == words) throw std::invalid_argument("a tiny vocabulary pads to at most 456,976 words");
    // The word number in base 26 fills the last four letters: 0 is "xaaaa", 1 is "xaaab" and 26 is
    // "xaaba".
    std::string letters = "xaaaa";
    for (std::size_t at = 4, rest = static_cast<std::size_t>(word); at > 0; --at, rest /= 26)
      letters[at] = static_cast<char>('a' + rest % 26);
    // Appended without the object's search for the key, which would make
    // a large vocabulary quadratic: no other token has their form.
    vocabulary.vocab.get_ref<Json::object_t&>().emplace_back(space + letters, vocabulary.size++);
  }
}

void writeJson(const std::filesystem::path& file, const Json& json) {
  std::ofstream out(file);
  out << json.dump(2) << '\n';
  if (!out) throw std::runtime_error("could not write " + file.string());
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  if (!out) throw std::runtime_error("could not write " + file.string());
}

std::string chatTemplate(const std::string& open, const std::string& close, const std::string& replyRole) {
  // Doubled braces are fmt's escape and come out single, so four leave the two that Jinja needs;
  // only {0}, {1} and {2} are filled. The doubled backslash leaves \n for Jinja to read as a line
  // break.
  return fmt::format(
      "{{% for message in messages %}}{{{{ '{0}' + message['role'] + '\\n' + message['content'] + '{1}' + '\\n' "
      "}}}}{{% endfor %}}{{% if add_generation_prompt %}}{{{{ '{0}{2}\\n' }}}}{{% endif %}}",
      open, close, replyRole);
}

// Ids run from the bytes, 0 to 255, through the merges, 256 to 259, and any padding to the
// specials. Without padding they are the ids writeRandomLlamaModel gives the same tokens.
std::uint32_t writeQwen(const std::filesystem::path& folder, bool withChatTemplate, std::uint32_t paddedTo) {
  Vocabulary vocabulary;
  const auto alphabet = byteLevelAlphabet();
  for (const auto& token : alphabet) vocabulary.add(token);
  Json mergeList = Json::array();
  for (const auto& [left, right] : merges(alphabet[' '])) {
    vocabulary.add(left + right);
    // Written as a pair of strings, where writeGemma joins the two with a space; a reader must
    // take both forms.
    mergeList.push_back({left, right});
  }
  const std::array specials{"<|endoftext|>", "<|im_start|>", "<|im_end|>"};
  padVocabulary(vocabulary, alphabet[' '], paddedTo, static_cast<int>(specials.size()));
  for (const char* special : specials) vocabulary.addSpecial(special);

  // Split cuts the text before any merge: " the" stays one piece, so the merge with the space can
  // apply, while "42" becomes two pieces. ByteLevel then only maps bytes to the alphabet, its own
  // regex being off.
  writeJson(folder / "tokenizer.json",
            {{"version", "1.0"},
             {"truncation", nullptr},
             {"padding", nullptr},
             {"added_tokens", vocabulary.addedTokens},
             {"normalizer", {{"type", "NFC"}}},
             {"pre_tokenizer",
              {{"type", "Sequence"},
               {"pretokenizers",
                {{{"type", "Split"},
                  {"pattern", {{"Regex", R"( ?[^\s\p{L}\p{N}]+|\p{N}| ?\p{L}+|\s+(?!\S)|\s+)"}}},
                  {"behavior", "Isolated"},
                  {"invert", false}},
                 {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", false}, {"use_regex", false}}}}}},
             {"post_processor",
              {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", false}, {"use_regex", false}}},
             {"decoder",
              {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", false}, {"use_regex", false}}},
             {"model",
              {{"type", "BPE"},
               {"dropout", nullptr},
               {"unk_token", nullptr},
               {"continuing_subword_prefix", ""},
               {"end_of_word_suffix", ""},
               {"fuse_unk", false},
               {"byte_fallback", false},
               {"ignore_merges", false},
               {"vocab", vocabulary.vocab},
               {"merges", mergeList}}}});
  // "<|endoftext|>" is named as the first token but not put before the text; the end token is the
  // one that closes each message in the template.
  writeJson(folder / "tokenizer_config.json", {{"add_bos_token", false},
                                               {"add_prefix_space", false},
                                               {"bos_token", "<|endoftext|>"},
                                               {"eos_token", "<|im_end|>"},
                                               {"pad_token", "<|endoftext|>"},
                                               {"unk_token", nullptr},
                                               {"errors", "replace"},
                                               {"model_max_length", 262144},
                                               {"tokenizer_class", "Qwen2Tokenizer"}});
  if (withChatTemplate) writeText(folder / "chat_template.jinja", chatTemplate("<|im_start|>", "<|im_end|>", "assistant"));
  return static_cast<std::uint32_t>(vocabulary.size);
}

std::uint32_t writeGemma(const std::filesystem::path& folder, bool withChatTemplate, std::uint32_t paddedTo) {
  Vocabulary vocabulary;
  // The order matters: "<bos>" must get id 2, which the post-processor below writes as a number.
  for (const char* special : {"<pad>", "<eos>", "<bos>", "<unk>", "<|turn>", "<turn|>"}) vocabulary.addSpecial(special);
  // Characters without a token fall back to these: "A", byte 0x41, becomes "<0x41>" with id 6 + 65
  // = 71.
  for (int byte = 0; byte < 256; ++byte) vocabulary.add(fmt::format("<0x{:02X}>", byte));
  const std::string space = "\u2581";
  vocabulary.add(space);
  for (char letter = 'a'; letter <= 'z'; ++letter) vocabulary.add(std::string(1, letter));
  Json mergeList = Json::array();
  for (const auto& [left, right] : merges(space)) {
    vocabulary.add(left + right);
    mergeList.push_back(left + " " + right);
  }
  // The specials are already in, so no room is kept for them: 293 tokens pad to 300 with 7 words,
  // which come last.
  padVocabulary(vocabulary, space, paddedTo, 0);

  // The normalizer turns each space into the mark and the decoder turns it back, so both must use
  // the same one. With no pre-tokenizer the text is not cut before merging. The post-processor
  // puts "<bos>" in front.
  writeJson(folder / "tokenizer.json",
            {{"version", "1.0"},
             {"truncation", nullptr},
             {"padding", nullptr},
             {"added_tokens", vocabulary.addedTokens},
             {"normalizer", {{"type", "Replace"}, {"pattern", {{"String", " "}}}, {"content", space}}},
             {"pre_tokenizer", nullptr},
             {"post_processor",
              {{"type", "TemplateProcessing"},
               {"single", {{{"SpecialToken", {{"id", "<bos>"}, {"type_id", 0}}}}, {{"Sequence", {{"id", "A"}, {"type_id", 0}}}}}},
               {"pair",
                {{{"SpecialToken", {{"id", "<bos>"}, {"type_id", 0}}}},
                 {{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                 {{"SpecialToken", {{"id", "<bos>"}, {"type_id", 1}}}},
                 {{"Sequence", {{"id", "B"}, {"type_id", 1}}}}}},
               {"special_tokens", {{"<bos>", {{"id", "<bos>"}, {"ids", {2}}, {"tokens", {"<bos>"}}}}}}}},
             {"decoder",
              {{"type", "Sequence"},
               {"decoders",
                {{{"type", "Replace"}, {"pattern", {{"String", space}}}, {"content", " "}},
                 {{"type", "ByteFallback"}},
                 {{"type", "Fuse"}}}}}},
             {"model",
              {{"type", "BPE"},
               {"dropout", nullptr},
               {"unk_token", "<unk>"},
               {"continuing_subword_prefix", nullptr},
               {"end_of_word_suffix", nullptr},
               {"fuse_unk", true},
               {"byte_fallback", true},
               {"ignore_merges", false},
               {"vocab", vocabulary.vocab},
               {"merges", mergeList}}}});
  // eos_token is an object here and plain text in the Qwen config. It names "<eos>", while the
  // template closes a turn with "<turn|>".
  writeJson(folder / "tokenizer_config.json",
            {{"add_bos_token", true},
             {"add_eos_token", false},
             {"bos_token", "<bos>"},
             {"eos_token", {{"content", "<eos>"}, {"lstrip", false}, {"normalized", false}, {"rstrip", false}, {"single_word", false}}},
             {"pad_token", "<pad>"},
             {"unk_token", "<unk>"},
             {"model_max_length", 131072},
             {"tokenizer_class", "GemmaTokenizer"}});
  if (withChatTemplate) writeText(folder / "chat_template.jinja", chatTemplate("<|turn>", "<turn|>", "model"));
  return static_cast<std::uint32_t>(vocabulary.size);
}

}  // namespace

std::uint32_t writeTinyTokenizer(const std::filesystem::path& folder, TinyTokenizerKind kind, bool withChatTemplate,
                                 std::uint32_t paddedTo) {
  // The output streams do not create folders, so this must come before either writer.
  std::filesystem::create_directories(folder);
  switch (kind) {
    case TinyTokenizerKind::gemma:
      return writeGemma(folder, withChatTemplate, paddedTo);
    // Leaves the switch for the return below, so a kind without a case of its own would get the
    // Qwen files too.
    case TinyTokenizerKind::qwen:
      break;
  }
  return writeQwen(folder, withChatTemplate, paddedTo);
}

}  // namespace quellmar::platform
