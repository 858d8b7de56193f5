#include "pipeline/EmbeddedOnDeviceModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "pipeline/CorrectionPrompts.h"
#include "pipeline/EditGuardrail.h"
#include "pipeline/RetryPrompt.h"
#include "pipeline/SpellCheck.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/systemmodel/GenerationError.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"
#include "platform/text/Words.h"

namespace quellmar {

namespace {

using platform::GenerationError;
using platform::GenerationErrorKind;
using Availability = platform::SystemLanguageModel::Availability;

constexpr std::size_t maxFixDistance = 2;
// A word with more spellings than this to try keeps its spelling.
constexpr std::size_t maxUmlautSpellings = 6;

struct CorrectionRequest {
  CorrectionLanguage language;
  bool startsText = false;
  std::u16string text;
};

// The language and start flag of this system's instructions; none for any
// other instructions.
std::optional<std::pair<CorrectionLanguage, bool>> readInstructions(std::u16string_view given) {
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
    for (const std::u16string& header :
         {prompt(language, u"", false), retryPrompt(language, u"")}) {
      if (!given.starts_with(header)) continue;
      std::u16string_view body = given.substr(header.size());
      // A chunk holds no line break, so a body ending in one is quoted.
      if (body.size() >= 3 && body.front() == u'"' && body.ends_with(u"\"\n")) body = body.substr(1, body.size() - 3);
      return std::pair{language, std::u16string(body)};
    }
  }
  return std::nullopt;
}

std::optional<CorrectionRequest> readRequest(std::u16string_view instructions, std::u16string_view prompt) {
  const auto asked = readInstructions(instructions);
  const auto chunk = readPrompt(prompt);
  if (!asked || !chunk) return std::nullopt;
  return CorrectionRequest{chunk->first, asked->second, chunk->second};
}

std::u16string collapsingSpaces(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u' ' && !out.empty() && out.back() == u' ') continue;
    out += c;
  }
  return out;
}

enum class LetterCase { lower, capitals, capitalised, mixed };

LetterCase letterCase(std::u16string_view word) {
  if (!text::anyCharacter(word, text::isUppercaseCharacter)) return LetterCase::lower;
  if (!text::anyCharacter(word, text::isLowercaseCharacter) && text::countCharacters(word, text::is::letter) > 1) {
    return LetterCase::capitals;
  }
  const std::u16string_view first = text::characterAfter(word, 0);
  const bool restLower = !text::anyCharacter(word.substr(first.size()), text::isUppercaseCharacter);
  return text::isUppercaseCharacter(first) && restLower ? LetterCase::capitalised : LetterCase::mixed;
}

std::u16string inCase(LetterCase letterCase, std::u16string_view word) {
  switch (letterCase) {
    case LetterCase::lower: return text::lowercased(word);
    case LetterCase::capitals: return text::uppercased(word);
    case LetterCase::capitalised: return text::withFirstCharacterUppercased(text::lowercased(word));
    case LetterCase::mixed: break;
  }
  return std::u16string(word);
}

// The spell checker's best suggestion for an unknown word, when it is close
// and, in the word's letter case, a known word itself. A word not of mixed
// case is looked up in lower case, so that its capitals do not change what
// the checker suggests.
std::optional<std::u16string> closeSuggestion(std::u16string_view word, CorrectionLanguage language) {
  const LetterCase wordCase = letterCase(word);
  const std::u16string asked = wordCase == LetterCase::mixed ? std::u16string(word) : text::lowercased(word);
  const std::vector<std::u16string> suggestions = spellingSuggestions(asked, language);
  if (suggestions.empty()) return std::nullopt;
  const std::u16string& best = suggestions.front();
  if (text::anyCharacter(best, text::is::whitespace)) return std::nullopt;
  std::u16string fix = inCase(wordCase, best);
  if (EditGuardrail::editDistance(text::lowercased(word), text::lowercased(fix)) > maxFixDistance) return std::nullopt;
  if (!isKnownWord(fix, language)) return std::nullopt;
  return fix;
}

struct Spelling {
  std::size_t at;             // UTF-16 offset in the word
  std::u16string_view typed;  // "ae", "Oe", "ss", ...
  std::u16string_view umlaut;
};

// Where the word writes ae, oe, ue or ss (in either case) for an umlaut or ß.
std::vector<Spelling> umlautSpellings(std::u16string_view word) {
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 7> forms{{
      {u"ae", u"ä"}, {u"oe", u"ö"}, {u"ue", u"ü"}, {u"Ae", u"Ä"}, {u"Oe", u"Ö"}, {u"Ue", u"Ü"}, {u"ss", u"ß"},
  }};
  std::vector<Spelling> found;
  for (std::size_t at = 0; at + 1 < word.size();) {
    auto form = std::ranges::find_if(forms, [&](const auto& f) { return word.substr(at, 2) == f.first; });
    if (form == forms.end()) {
      ++at;
      continue;
    }
    found.push_back({at, form->first, form->second});
    at += 2;
  }
  return found;
}

// The word with umlauts for some of its spellings, fewest replacements
// first, when the spell checker knows that form.
std::optional<std::u16string> knownUmlautForm(std::u16string_view word) {
  const std::vector<Spelling> spellings = umlautSpellings(word);
  if (spellings.empty() || spellings.size() > maxUmlautSpellings) return std::nullopt;
  std::vector<unsigned> choices;
  for (unsigned choice = 1; choice < (1u << spellings.size()); ++choice) choices.push_back(choice);
  std::ranges::stable_sort(choices, {}, [](unsigned choice) { return std::popcount(choice); });
  for (unsigned choice : choices) {
    std::u16string form;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < spellings.size(); ++i) {
      if (!(choice & (1u << i))) continue;
      form.append(word.substr(copied, spellings[i].at - copied)).append(spellings[i].umlaut);
      copied = spellings[i].at + spellings[i].typed.size();
    }
    form.append(word.substr(copied));
    if (isKnownWord(form, CorrectionLanguage::german)) return form;
  }
  return std::nullopt;
}

std::optional<std::u16string> fixedWord(std::u16string_view word, CorrectionLanguage language) {
  // Numbers and the markers that stand for protected text stay as they are.
  if (text::anyCharacter(word, text::is::number) || isKnownWord(word, language)) return std::nullopt;
  if (language == CorrectionLanguage::german) {
    if (auto umlauts = knownUmlautForm(word)) return umlauts;
  }
  return closeSuggestion(word, language);
}

std::u16string fixingWords(std::u16string_view text, CorrectionLanguage language, const std::stop_token& stop) {
  std::u16string out;
  std::size_t copied = 0;
  for (const text::Word& word : text::words(text)) {
    if (stop.stop_requested()) throw platform::Cancelled();
    if (word.kind != text::WordKind::letters) continue;
    const auto fix = fixedWord(text::slice(text, word.range), language);
    if (!fix) continue;
    out.append(text.substr(copied, word.range.start - copied)).append(*fix);
    copied = word.range.end;
  }
  out.append(text.substr(copied));
  return out;
}

// The first letter upper-cased, when only punctuation comes before it.
std::u16string capitalisingStart(std::u16string text) {
  for (const text::Range character : text::graphemeRanges(text)) {
    const std::u16string_view c = text::slice(text, character);
    if (text::isPunctuation(c)) continue;
    if (text::isLowercaseCharacter(c)) text.replace(character.start, character.length(), text::uppercased(c));
    break;
  }
  return text;
}

std::u16string corrected(const CorrectionRequest& request, const std::stop_token& stop) {
  std::u16string text = fixingWords(collapsingSpaces(request.text), request.language, stop);
  return request.startsText ? capitalisingStart(std::move(text)) : text;
}

}  // namespace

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
  const auto correction = readRequest(request.instructions, request.prompt);
  if (!correction) {
    throw GenerationError(GenerationErrorKind::unsupportedLanguageOrLocale, "not a correction request");
  }
  const std::string property = request.schema.properties.front().name;
  auto work = [correction = *correction, property](std::stop_token stop) {
    const nlohmann::json reply = {{property, text::toUtf8(corrected(correction, stop))}};
    return reply.dump();
  };
  co_return co_await blocking_.run(std::move(work));
}

}  // namespace quellmar
