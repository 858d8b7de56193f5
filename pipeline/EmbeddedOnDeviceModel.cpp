/*
 * Recognises a correction request by comparing its instructions and prompt with the ones the
 * prompt builders produce, corrects the chunk with a fixed chain of text steps, and replies in
 * JSON. generate does the checks and the parsing itself, then hands the correcting to the blocking
 * pool. The set of languages can change between requests; mutex_ guards it, and each request works
 * with the set it copied when it was read.
 */
#include "pipeline/EmbeddedOnDeviceModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>

#include "pipeline/CorrectionPrompts.h"
#include "pipeline/GrammarRules.h"
#include "pipeline/PunctuationSpacing.h"
#include "pipeline/RetryPrompt.h"
#include "pipeline/SpellingFixes.h"
#include "pipeline/SpellCheck.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/systemmodel/GenerationError.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Trim.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

using platform::GenerationError;
using platform::GenerationErrorKind;
using Availability = platform::SystemLanguageModel::Availability;

// `language` comes from the prompt and `startsText` from the instructions, which can be in
// different languages for a retry.
struct CorrectionRequest {
  CorrectionLanguage language;
  bool startsText = false;
  std::u16string text;
  LanguageSet languages;  // the ones corrected
};

// The language and start flag of this system's instructions; none for any
// other instructions.
std::optional<std::pair<CorrectionLanguage, bool>> readInstructions(std::u16string_view given) {
  // Rebuilds each possible text and compares the whole of it, so the wording is kept in one place
  // and any difference means no match.
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    for (bool startsText : {false, true})
      if (instructions(language, startsText) == given) return std::pair{language, startsText};
  }
  return std::nullopt;
}

// The chunk's language and text from one of this system's prompts: quoted
// or not, or the retry's wording. The language is the one the prompt names,
// as the retry's English instructions serve every language.
std::optional<std::pair<CorrectionLanguage, std::u16string>> readPrompt(std::u16string_view given) {
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    // Built around an empty text, each prompt is just the words before the chunk, which works only
    // while the chunk comes last. The first header that fits wins, so no language's header may be
    // the start of another's.
    for (const std::u16string& header :
         {prompt(language, u"", false), retryPrompt(language, u"")}) {
      if (!given.starts_with(header)) continue;
      // A quoted chunk has three units more than its text, two quotes and a line break: "Hello"
      // makes a body of 8, and 8 - 3 leaves its 5.
      std::u16string_view body = given.substr(header.size());
      // A chunk holds no line break, so a body ending in one is quoted.
      if (body.size() >= 3 && body.front() == u'"' && body.ends_with(u"\"\n")) body = body.substr(1, body.size() - 3);
      return std::pair{language, std::u16string(body)};
    }
  }
  return std::nullopt;
}

std::optional<CorrectionRequest> readRequest(std::u16string_view instructions, std::u16string_view prompt,
                                             LanguageSet languages) {
  const auto asked = readInstructions(instructions);
  const auto chunk = readPrompt(prompt);
  if (!asked || !chunk) return std::nullopt;
  return CorrectionRequest{chunk->first, asked->second, chunk->second, std::move(languages)};
}

LanguageSet everyLanguage() {
  const auto languages = allCases<CorrectionLanguage>();
  return {languages.begin(), languages.end()};
}

std::u16string collapsingSpaces(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Only U+0020 counts: tabs and no-break spaces stay, and a leading run shrinks to one space.
    if (c == u' ' && !out.empty() && out.back() == u' ') continue;
    out += c;
  }
  return out;
}

// The first letter upper-cased, when only punctuation comes before it and
// the text is written in sentences (it ends with a full stop, question or
// exclamation mark): a chat line in lower case is meant that way. Dutch
// gives the capital to the word after a leading 's, 't or 'n ("'s Morgens").
std::u16string capitalisingStart(std::u16string text, CorrectionLanguage language) {
  const std::u16string_view trimmed = text::trimmed(text, text::TrimSet::whitespacesAndNewlines);
  if (trimmed.empty() || std::u16string_view(u".!?").find(trimmed.back()) == std::u16string_view::npos) return text;
  const auto characters = text::graphemeRanges(text);
  auto at = [&](std::size_t i) { return i < characters.size() ? text::slice(text, characters[i]) : std::u16string_view(); };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::u16string_view c = at(i);
    if (text::isPunctuation(c)) continue;
    const bool elision = language == CorrectionLanguage::dutch && i > 0 && (at(i - 1) == u"'" || at(i - 1) == u"\u2019") &&
                         (c == u"s" || c == u"t" || c == u"n") && i + 1 < characters.size() &&
                         text::isWhitespace(at(i + 1));
    // In "'s morgens." the s is at 1; the step here and the loop's own take i past the blank to
    // the m at 3. Landing on the blank would end the search, as it is no punctuation.
    if (elision) {
      ++i;
      continue;
    }
    // Upper-casing can change the length and put the later ranges out of place, so the loop has to
    // end after this.
    if (text::isLowercaseCharacter(c)) text.replace(characters[i].start, characters[i].length(), text::uppercased(c));
    break;
  }
  return text;
}

std::u16string corrected(const CorrectionRequest& request, const std::stop_token& stop) {
  // Runs from the inside out: spacing, spelling, grammar, then the capital. Only the spelling step
  // is given the stop token.
  std::u16string text = fixingGrammar(fixingSpelling(closingUpCommasAndFullStops(collapsingSpaces(request.text)),
                                                     request.language, request.languages, stop),
                                      request.language);
  return request.startsText ? capitalisingStart(std::move(text), request.language) : text;
}

}  // namespace

EmbeddedOnDeviceModel::EmbeddedOnDeviceModel(platform::BlockingPool& blocking)
    : blocking_(blocking), languages_(everyLanguage()) {}

void EmbeddedOnDeviceModel::setLanguages(LanguageSet languages) {
  LanguageSet dropped;
  {
    std::scoped_lock lock(mutex_);
    // Needs the old set, so it comes before the move. Going from {dutch, english} to {english}
    // drops dutch.
    std::ranges::set_difference(languages_, languages, std::inserter(dropped, dropped.end()));
    languages_ = std::move(languages);
  }
  // Done outside the lock, so that readers of the set need not wait for the unloading.
  for (CorrectionLanguage language : dropped) unloadDictionary(language);
}

LanguageSet EmbeddedOnDeviceModel::languages() const {
  std::scoped_lock lock(mutex_);
  return languages_;
}

Availability EmbeddedOnDeviceModel::availability() const {
  const auto languages = allCases<CorrectionLanguage>();
  const bool anyDictionary = std::ranges::any_of(languages, [](CorrectionLanguage l) {
    return spellCheckerLanguage(l).has_value();
  });
  return anyDictionary ? Availability::available()
                       : Availability::unavailable(Availability::UnavailableReason::other);
}

asio::awaitable<std::string> EmbeddedOnDeviceModel::generate(platform::GenerationRequest request) {
  if (!availability().isAvailable()) {
    throw GenerationError(GenerationErrorKind::assetsUnavailable, "no dictionary is installed");
  }
  if (request.schema.properties.size() != 1) {
    throw GenerationError(GenerationErrorKind::decodingFailure, "this model gives replies of one property only");
  }
  const auto correction = readRequest(request.instructions, request.prompt, languages());
  if (!correction) {
    throw GenerationError(GenerationErrorKind::unsupportedLanguageOrLocale, "not a correction request");
  }
  const std::string property = request.schema.properties.front().name;
  // The job holds copies and touches no member, so it needs no lock on the pool's thread.
  auto work = [correction = *correction, property](std::stop_token stop) {
    // The nested braces make an object with one key, such as {"text":"Hi"}; dump escapes quotes
    // and line breaks in the text.
    const nlohmann::json reply = {{property, text::toUtf8(corrected(correction, stop))}};
    return reply.dump();
  };
  co_return co_await blocking_.run(std::move(work));
}

}  // namespace quellmar
