/*
 * Checks the text and the identity of the tokenizer, runtime, generation and hub errors. The first
 * test rethrows a table of samples, compares what() with the case name and optional detail, and
 * then reads the parts back through the accessors. The second throws a kind whose name two of the
 * types share, to show that the type picks the handler, and then compares errors with each other.
 */
#include "platform/util/CaseError.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "platform/hub/HubError.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/systemmodel/GenerationError.h"
#include "platform/tokenizers/TokenizerError.h"

namespace quellmar {
namespace {

using platform::GenerationError;
using platform::GenerationErrorKind;
using platform::HubError;
using platform::HubErrorKind;
using platform::ModelRuntimeError;
using platform::ModelRuntimeErrorKind;
using platform::TokenizerError;
using platform::TokenizerErrorKind;

TEST(CaseError, TheMessageIsTheCaseNameAndTheDetailWhenThereIsOne) {
  const struct {
    // An exception_ptr keeps the concrete type of each error, so one table can hold four unrelated
    // classes.
    std::exception_ptr error;
    std::string message;
  } cases[] = {
      {std::make_exception_ptr(TokenizerError(TokenizerErrorKind::tokenisationFailed, "chat template: bad")),
       "tokenisationFailed: chat template: bad"},
      {std::make_exception_ptr(ModelRuntimeError(ModelRuntimeErrorKind::missingChatTemplate, "")),
       "missingChatTemplate"},
      {std::make_exception_ptr(GenerationError(GenerationErrorKind::decodingFailure, "no field \"text\"")),
       "decodingFailure: no field \"text\""},
      {std::make_exception_ptr(TokenizerError(TokenizerErrorKind::invalidTokenizer)), "invalidTokenizer"},
      {std::make_exception_ptr(HubError(HubErrorKind::httpStatus, "the hub answered HTTP 503", 503)),
       "httpStatus: the hub answered HTTP 503"},
  };
  for (const auto& c : cases) {
    try {
      // Catching by std::runtime_error also proves the common base: an error that did not derive
      // from it would escape this handler and fail the test.
      std::rethrow_exception(c.error);
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  const ModelRuntimeError invalid(ModelRuntimeErrorKind::invalidModel, "model.gguf");
  EXPECT_EQ(invalid.kind(), ModelRuntimeErrorKind::invalidModel);
  EXPECT_EQ(invalid.detail(), "model.gguf");
  EXPECT_EQ(invalid.description(), "invalidModel: model.gguf");
  // The status is a number apart from the text, so it survives an empty detail; an error made
  // without one, such as a network failure, reports 0.
  EXPECT_EQ(HubError(HubErrorKind::httpStatus, "", 503).httpStatus(), 503);
  EXPECT_EQ(HubError(HubErrorKind::network, "reset").httpStatus(), 0);
}

// A bridge that turns one layer's error into another's relies on this.
TEST(CaseError, EachKindIsATypeOfItsOwnCaughtApartFromTheOthers) {
  bool caughtAsItsOwn = false;
  try {
    try {
      // ModelRuntimeErrorKind has a missingChatTemplate too, which makes this the case where a
      // mix-up would be easiest.
      throw TokenizerError(TokenizerErrorKind::missingChatTemplate, "");
    } catch (const ModelRuntimeError&) {
      FAIL() << "a tokenizer error was caught as the runtime's";
    }
  } catch (const TokenizerError& error) {
    caughtAsItsOwn = error.kind() == TokenizerErrorKind::missingChatTemplate;
  }
  EXPECT_TRUE(caughtAsItsOwn);
  // A detail left out equals an empty one, while "a" and "b" make two errors of the same kind
  // unequal.
  EXPECT_EQ(TokenizerError(TokenizerErrorKind::invalidTokenizer), TokenizerError(TokenizerErrorKind::invalidTokenizer, ""));
  EXPECT_NE(GenerationError(GenerationErrorKind::assetsUnavailable, "a"),
            GenerationError(GenerationErrorKind::assetsUnavailable, "b"));
}

}  // namespace
}  // namespace quellmar
