/*
 * Loads one tokenizer folder twice, directly through the platform's function and through the
 * pipeline's loader, and requires both to give the same tokens, text, chat prompt and end token.
 * The direct one is the reference, so no expected token values are written down.
 */
#include "pipeline/TokenizerBridge.h"

#include <gtest/gtest.h>

#include "pipeline/TransformersLoader.h"
#include "platform/llm/linux/fake/RandomLlamaModel.h"
#include "platform/tokenizers/TokenizerError.h"
#include "platform/tokenizers/linux/TokenizerLibrary.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using platform::TokenizerError;

TEST(TokenizerBridge, TheLoadedTokenizerWorksExactlyAsTheLibrarysOwn) {
  TemporaryFolder folder;
  platform::writeRandomLlamaModel(folder.path() / "model.gguf");
  const auto own = platform::loadTokenizer(folder.path());
  const auto bridged = TransformersLoader(platform::loadTokenizer).load(folder.path());
  // The last text is UTF-8 for a two-byte letter, a space and a four-byte emoji, so characters
  // longer than a byte are covered too.
  for (const std::string text : {"the theme", "", "<|im_start|>x", "\xc3\xa4 \xf0\x9f\x98\x80"}) {
    SCOPED_TRACE(text);
    for (const bool special : {false, true}) {
      const auto tokens = own->encode(text, special);
      EXPECT_EQ(bridged->encode(text, special), tokens);
      // Both decode the reference's tokens, so a difference in encoding does not show up here a
      // second time.
      EXPECT_EQ(bridged->decode(tokens, special), own->decode(tokens, special));
    }
  }
  const std::vector<platform::ChatMessage> conversation{{"system", "Fix it."}, {"user", "teh cat"}};
  EXPECT_EQ(bridged->applyChatTemplate(conversation, std::nullopt, std::nullopt),
            own->applyChatTemplate(conversation, std::nullopt, std::nullopt));
  EXPECT_EQ(bridged->eosToken(), own->eosToken());

  // A folder with no model must fail with the platform's own error type, passed through the
  // loader.
  TemporaryFolder empty;
  EXPECT_THROW(TransformersLoader(platform::loadTokenizer).load(empty.path()), TokenizerError);
}

}  // namespace
}  // namespace quellmar
