#pragma once

#include <cstdint>
#include <filesystem>

namespace quellmar::platform {

// The tokenizer of a generated model, in the form its family's files have.
//   qwen:  byte-level BPE: the 256 bytes, the merges "t h", "h e", "th e"
//          and "Ġ the", and the special tokens "<|endoftext|>" (beginning),
//          "<|im_start|>" and "<|im_end|>" (end). Its chat template writes
//          each message as "<|im_start|>role\ncontent<|im_end|>\n".
//   gemma: BPE on text whose spaces are "▁", with a token "<0xHH>" for every
//          byte outside the vocabulary: the special tokens "<pad>", "<eos>"
//          (end), "<bos>" (beginning, always added), "<unk>", "<|turn>" and
//          "<turn|>", the 256 byte tokens, "▁" and the letters a to z, and
//          the merges "t h", "h e", "th e" and "▁ the". Its chat template
//          writes each message as "<|turn>role\ncontent<turn|>\n".
enum class TinyTokenizerKind { qwen, gemma };

// Writes tokenizer.json and tokenizer_config.json (and chat_template.jinja
// when `withChatTemplate`) of a tiny vocabulary of `kind` into `folder`.
// A vocabulary smaller than `paddedTo` tokens is filled up with words that
// no merge reaches (a space and five letters, "xaaaa" onwards), placed
// before the qwen kind's special tokens: text encodes as without them, but
// a model can reply with them. Returns the number of tokens, the rows of
// the model's embedding.
std::uint32_t writeTinyTokenizer(const std::filesystem::path& folder, TinyTokenizerKind kind,
                                 bool withChatTemplate = true, std::uint32_t paddedTo = 0);

}  // namespace quellmar::platform
