/*
 * Runs the embedded correction model against a fake spell checker while the set of corrected
 * languages changes between requests. It checks the corrected text, which dictionaries a request
 * used, and which ones were unloaded. The model and checker live through the whole sequence, so
 * each step starts from the state the one before left behind.
 */
#include "pipeline/EmbeddedOnDeviceModel.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <algorithm>
#include <set>

#include "platform/concurrency/Drive.h"
#include "pipeline/CorrectedText.h"
#include "pipeline/CorrectionPrompts.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/systemmodel/LanguageModelSession.h"

namespace quellmar {
namespace {

using platform::SystemLanguageModel;

// The model on a fake checker, asked for an English chunk whose «plam» is a
// word of German's dictionary only (and, later, of its word list).
TEST(EmbeddedModel, AsksOnlyTheDictionariesOfTheLanguagesItCorrects) {
  using Operation = platform::FakeSpellChecker::Operation;
  platform::FakeSpellChecker checker({"en_US", "de_DE", "fr"});
  checker.addKnownWords("en_US", {u"the", u"plan", u"is", u"ready"});
  checker.addKnownWords("de_DE", {u"plam"});
  // English does not know "plam" and offers "plan" for it, so the answer shows whether the German
  // word was taken into account.
  checker.setSuggestions("en_US", u"plam", {u"plan"});
  const platform::SharedSpellCheckerOverride shared{checker};
  asio::io_context io;
  platform::BlockingPool blocking{1};
  const auto embedded = std::make_shared<EmbeddedOnDeviceModel>(blocking);
  // The session's model shares this object, so a later setLanguages on `embedded` takes effect in
  // the next answer.
  const SystemLanguageModel model{embedded, SystemLanguageModel::UseCase::general,
                                  SystemLanguageModel::Guardrails::permissiveContentTransformations};
  // Each call opens a new session, so no earlier exchange can influence the answer; the prompt is
  // the same in every step.
  const auto answer = [&] {
    const platform::LanguageModelSession session(model, instructions(CorrectionLanguage::english, false));
    auto task = platform::spawn(io.get_executor(),
                                session.respond(prompt(CorrectionLanguage::english, u"the plam is ready", true),
                                                platform::generating<CorrectedText>, platform::IncludeSchemaInPrompt::yes, {}));
    return platform::testing::valueOf(io, task).content.text;
  };
  // The languages of the calls that need a dictionary loaded, and of the unloads.
  const auto languagesOf = [&](std::initializer_list<Operation> operations) {
    std::set<std::string> languages;
    for (const auto& call : checker.calls())
      if (std::ranges::find(operations, call.operation) != operations.end()) languages.insert(call.language);
    return languages;
  };
  // Lookups in a word list are not among these, which lets the last step tell a list from a loaded
  // dictionary.
  const auto dictionaryUses = {Operation::checkSpelling, Operation::isWord, Operation::suggestions, Operation::frequency};
  using L = CorrectionLanguage;
  struct Step {
    const char* name;
    LanguageSet corrected;
    std::initializer_list<std::u16string_view> listedInGerman;
    std::u16string expected;
    std::set<std::string> dictionaries;
    std::set<std::string> unloaded;
  };
  // The order matters. The first step unloads German and French; the third unloads just German,
  // because French has not been used since. The last step keeps the same languages, so nothing is
  // unloaded, and "plam" is left alone on the strength of the German list while English remains
  // the one dictionary used.
  const Step steps[] = {
      {"German not corrected: a typo", {L::english}, {}, u"the plan is ready", {"en_US"}, {"de_DE", "fr"}},
      {"German switched on: its word", {L::english, L::german}, {}, u"the plam is ready", {"en_US", "de_DE"}, {}},
      {"German switched off again", {L::english}, {}, u"the plan is ready", {"en_US"}, {"de_DE"}},
      {"a word of a language not corrected, from its list", {L::english}, {u"plam"}, u"the plam is ready", {"en_US"}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Clearing comes before setLanguages, so the unloads it causes are counted for this step and
    // earlier calls are not.
    checker.clearCalls();
    checker.addListedWords("de_DE", step.listedInGerman);
    embedded->setLanguages(step.corrected);
    EXPECT_EQ(answer(), step.expected);
    EXPECT_EQ(languagesOf(dictionaryUses), step.dictionaries);
    EXPECT_EQ(languagesOf({Operation::unload}), step.unloaded);
  }
}

}  // namespace
}  // namespace quellmar
