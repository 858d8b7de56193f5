#include "platform/language/linux/Cld2LanguageRecognizer.h"

#include <cstdio>  // CLD2's header uses FILE without including it

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <malloc.h>

#include <algorithm>
#include <limits>

#include "platform/text/Utf.h"

namespace quellmar::platform {

namespace {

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

// CLD2 reads only interchange-valid UTF-8 and gives up on anything else:
// control characters (NUL among them) become spaces.
std::string interchangeable(std::u16string_view text) {
  std::string utf8 = text::toUtf8(text);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c0 = (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
    if (c0) utf8[i] = ' ';
    if (c1) utf8.replace(i, 2, "  ");
  }
  return utf8;
}

Reading read(const std::string& utf8, const char* boosted) {
  keepFreedHeapTop();
  const CLD2::CLDHints hints{boosted, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
  CLD2::Language languages[3];
  int percents[3];
  double scores[3];
  int textBytes = 0;
  int validBytes = 0;
  Reading reading;
  const int length = static_cast<int>(std::min<std::size_t>(utf8.size(), std::numeric_limits<int>::max()));
  CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.data(), length, true, &hints, CLD2::kCLDFlagBestEffort, languages,
                                          percents, scores, nullptr, &textBytes, &reading.reliable, &validBytes);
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
  int total = 0;
  for (const Share& share : reading.shares) total += share.percent;
  for (const Share& share : reading.shares) {
    const double probability =
        reading.reliable ? static_cast<double>(share.percent) / total : share.percent / 200.0;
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
