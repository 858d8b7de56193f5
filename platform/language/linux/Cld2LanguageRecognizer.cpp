#include "platform/language/linux/Cld2LanguageRecognizer.h"

#include <cstdio>  // CLD2's header uses FILE without including it

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <malloc.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <limits>

#include "platform/text/Characters.h"
#include "platform/text/Utf.h"

namespace quellmar::platform {

namespace {

// Fewer letters than this are too few to be sure of a language: CLD2
// vouches for English readings of plain French or Italian sentences of 30
// to 45 letters.
constexpr std::size_t shortestSureText = 50;
// What an unsure reading of the whole text stays below: even odds count as sure.
constexpr double unsureCeiling = 0.49;

struct Share {
  std::string language;
  int percent = 0;
};

struct Reading {
  std::vector<Share> shares;
  bool reliable = false;
};

// CLD2 takes and frees a large scoring buffer for every short text; with
// glibc's default trimming each call then faults fresh pages in from the
// kernel, a hundred times the cost of the reading itself. Up to 8 MB of free
// memory stay at the top of the heap instead.
void keepFreedHeapTop() {
  static const bool kept = mallopt(M_TRIM_THRESHOLD, 8 << 20) == 1;
  (void)kept;
}

// CLD2 reads only interchange-valid UTF-8 and stops at the first character
// outside it: C0 controls but tab and line ends, DEL, C1 controls and the
// noncharacters.
bool interchangeValid(UChar32 scalar) {
  if (scalar < 0x20) return scalar == '\t' || scalar == '\n' || scalar == '\r';
  if (scalar >= 0x7F && scalar < 0xA0) return false;
  if (scalar >= 0xFDD0 && scalar <= 0xFDEF) return false;
  return (scalar & 0xFFFE) != 0xFFFE;
}

// The text with every character CLD2 would stop at (NUL among them) made a
// space; unpaired surrogates become U+FFFD on the way to UTF-8.
std::string interchangeable(std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    UChar32 scalar;
    U16_NEXT(text.data(), i, text.size(), scalar);
    if (interchangeValid(scalar))
      kept.append(text.substr(start, i - start));
    else
      kept.push_back(u' ');
  }
  return text::toUtf8(kept);
}

Reading read(const std::string& utf8, const char* boosted) {
  keepFreedHeapTop();
  const CLD2::CLDHints hints{boosted, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
  CLD2::Language languages[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
  int percents[3] = {};
  double scores[3] = {};
  int textBytes = 0;
  int validBytes = 0;
  Reading reading;
  const int length = static_cast<int>(std::min<std::size_t>(utf8.size(), std::numeric_limits<int>::max()));
  CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.data(), length, true, &hints, CLD2::kCLDFlagBestEffort, languages,
                                          percents, scores, nullptr, &textBytes, &reading.reliable, &validBytes);
  // On text it refuses CLD2 returns before it has read anything.
  if (validBytes < length) return {};
  for (int i = 0; i < 3; ++i)
    if (languages[i] != CLD2::UNKNOWN_LANGUAGE && percents[i] > 0)
      reading.shares.push_back({CLD2::LanguageCode(languages[i]), percents[i]});
  return reading;
}

}  // namespace

void Cld2LanguageRecognizer::setLanguageConstraints(std::vector<std::string> languages) {
  constraints_ = std::move(languages);
}

void Cld2LanguageRecognizer::processString(std::u16string_view text) {
  hypotheses_.clear();
  const std::string utf8 = interchangeable(text);
  auto allowed = [&](const Share& share) {
    return constraints_.empty() || std::ranges::find(constraints_, share.language) != constraints_.end();
  };
  Reading reading = read(utf8, nullptr);
  std::erase_if(reading.shares, [&](const Share& share) { return !allowed(share); });
  if (reading.shares.empty() && !constraints_.empty()) {
    std::string boosted;
    for (const std::string& language : constraints_) boosted += (boosted.empty() ? "" : ",") + language;
    reading = read(utf8, boosted.c_str());
    reading.reliable = false;
    std::erase_if(reading.shares, [&](const Share& share) { return !allowed(share); });
  }
  // CLD2 vouches for readings of a few words that are plainly wrong ("Alles
  // klar." as English), so a short text is never sure.
  if (text::countCharacters(text, text::is::letter) < shortestSureText) reading.reliable = false;
  int total = 0;
  for (const Share& share : reading.shares) total += share.percent;
  for (const Share& share : reading.shares) {
    const double probability = reading.reliable ? static_cast<double>(share.percent) / total
                                                : share.percent / 100.0 * unsureCeiling;
    hypotheses_.push_back({share.language, probability});
  }
  std::ranges::stable_sort(hypotheses_, std::ranges::greater{}, &LanguageHypothesis::probability);
}

std::optional<std::string> Cld2LanguageRecognizer::dominantLanguage() const {
  if (hypotheses_.empty()) return std::nullopt;
  return hypotheses_.front().language;
}

std::vector<LanguageHypothesis> Cld2LanguageRecognizer::languageHypotheses(std::size_t maximum) const {
  return {hypotheses_.begin(), hypotheses_.begin() + static_cast<std::ptrdiff_t>(std::min(maximum, hypotheses_.size()))};
}

}  // namespace quellmar::platform
