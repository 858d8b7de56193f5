/*
 * Exercises a bridge that hands tokenizer calls on to a shared upstream tokenizer, with a mock in
 * the upstream's place. Expectations fix the arguments that must arrive and the answer to give,
 * and the bridge's own answer is then compared with it. The one change expected is in
 * applyChatTemplate, where a missing template is reported as a ModelRuntimeError.
 */
#include "pipeline/TokenizerBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/tokenizers/TokenizerError.h"

namespace quellmar {
namespace {

using platform::TokenId;
using platform::TokenizerError;
using platform::TokenizerErrorKind;
using ::testing::ElementsAre;
using ::testing::Return;
using ::testing::Throw;

class MockTokenizer : public platform::Tokenizer {
 public:
  MOCK_METHOD(std::vector<TokenId>, encode, (std::string_view, bool), (const, override));
  MOCK_METHOD(std::string, decode, (std::span<const TokenId>, bool), (const, override));
  MOCK_METHOD(std::optional<TokenId>, convertTokenToId, (std::string_view), (const, override));
  MOCK_METHOD(std::optional<std::string>, convertIdToToken, (TokenId), (const, override));
  MOCK_METHOD(std::optional<std::string>, bosToken, (), (const, override));
  MOCK_METHOD(std::optional<std::string>, eosToken, (), (const, override));
  MOCK_METHOD(std::optional<std::string>, unknownToken, (), (const, override));
  MOCK_METHOD(std::vector<TokenId>, applyChatTemplate,
              (const std::vector<platform::ChatMessage>&, const std::optional<std::vector<nlohmann::json>>&,
               const std::optional<nlohmann::json>&),
              (const, override));
};

TEST(TokenizerBridge, EveryOperationIsTheLibrarysWithTheSameArgumentsAndResult) {
  auto upstream = std::make_shared<MockTokenizer>();
  const TokenizerBridge bridge(upstream);
  const std::vector<TokenId> tokens{4, 5};
  // WillOnce asks for exactly one call, so a repeated or missing call fails as well as a wrong
  // argument. Missing ones are reported when the mock is destroyed.
  EXPECT_CALL(*upstream, encode(std::string_view("hi"), true)).WillOnce(Return(tokens));
  EXPECT_CALL(*upstream, decode(::testing::ElementsAreArray(tokens), false)).WillOnce(Return("text"));
  // An empty answer is part of the contract: it must come back as nullopt and not as some default
  // token.
  EXPECT_CALL(*upstream, convertTokenToId(std::string_view("<s>"))).WillOnce(Return(std::nullopt));
  EXPECT_CALL(*upstream, convertIdToToken(7)).WillOnce(Return("seven"));
  EXPECT_CALL(*upstream, bosToken()).WillOnce(Return("<s>"));
  EXPECT_CALL(*upstream, eosToken()).WillOnce(Return("</s>"));
  EXPECT_CALL(*upstream, unknownToken()).WillOnce(Return(std::nullopt));
  const std::vector<platform::ChatMessage> messages{{"user", "hello"}};
  const std::optional<std::vector<nlohmann::json>> tools{{{{"name", "none"}}}};
  const std::optional<nlohmann::json> context{{{"enable_thinking", false}}};
  EXPECT_CALL(*upstream, applyChatTemplate(messages, tools, context)).WillOnce(Return(std::vector<TokenId>{9}));

  EXPECT_EQ(bridge.encode("hi", true), tokens);
  EXPECT_EQ(bridge.decode(tokens, false), "text");
  EXPECT_EQ(bridge.convertTokenToId("<s>"), std::nullopt);
  EXPECT_EQ(bridge.convertIdToToken(7), "seven");
  EXPECT_EQ(bridge.bosToken(), "<s>");
  EXPECT_EQ(bridge.eosToken(), "</s>");
  EXPECT_EQ(bridge.unknownToken(), std::nullopt);
  EXPECT_THAT(bridge.applyChatTemplate(messages, tools, context), ElementsAre(9));
}

TEST(TokenizerBridge, OnlyAMissingChatTemplateBecomesTheRuntimesError) {
  auto upstream = std::make_shared<MockTokenizer>();
  const TokenizerBridge bridge(upstream);
  // Without an argument list any arguments match. The two actions run in order, so the first call
  // lacks a template and the second fails for another reason.
  EXPECT_CALL(*upstream, applyChatTemplate)
      .WillOnce(Throw(TokenizerError(TokenizerErrorKind::missingChatTemplate, "")))
      .WillOnce(Throw(TokenizerError(TokenizerErrorKind::tokenisationFailed, "chat template: bad")));
  // The same error kind as in the first template call, to show that the translation depends on the
  // operation and not on the error alone.
  EXPECT_CALL(*upstream, encode).WillOnce(Throw(TokenizerError(TokenizerErrorKind::missingChatTemplate, "")));
  // Written as try and catch because the error's kind is examined too. FAIL ends the test if
  // nothing is thrown, and an exception of another type leaves the block and fails it.
  try {
    bridge.applyChatTemplate({}, std::nullopt, std::nullopt);
    FAIL();
  } catch (const platform::ModelRuntimeError& error) {
    EXPECT_EQ(error.kind(), platform::ModelRuntimeErrorKind::missingChatTemplate);
  }
  try {
    bridge.applyChatTemplate({}, std::nullopt, std::nullopt);
    FAIL();
  } catch (const TokenizerError& error) {
    // Kind and message both arrive as the upstream threw them.
    EXPECT_EQ(error.description(), "tokenisationFailed: chat template: bad");
  }
  // Other operations change no error.
  EXPECT_THROW(bridge.encode("x", false), TokenizerError);
}

}  // namespace
}  // namespace quellmar
