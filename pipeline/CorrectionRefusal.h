#pragma once

#include <optional>
#include <string>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// Why a change was not made.
class CorrectionRefusal {
 public:
  enum class Kind {
    languageNotCorrected,
    notACorrection,
    ruleTurnedOff,
    protectedText,
    languageChanged,
    shouting,
    rewrite,
    outOfTime,
    modelDeclined,
    lettersMoved,
    learnedWord,
  };

  // A refusal of any kind but languageNotCorrected.
  constexpr CorrectionRefusal(Kind kind) : kind_(kind) {}  // NOLINT(google-explicit-constructor)
  // The text was read as `language`, which is not switched on (none: read as
  // no language Quellmar corrects).
  static constexpr CorrectionRefusal languageNotCorrected(std::optional<CorrectionLanguage> language) {
    CorrectionRefusal refusal(Kind::languageNotCorrected);
    refusal.language_ = language;
    return refusal;
  }

  constexpr Kind kind() const { return kind_; }
  constexpr std::optional<CorrectionLanguage> language() const { return language_; }

  // The sentence the user sees; never empty.
  std::string message() const;

  friend constexpr bool operator==(const CorrectionRefusal&, const CorrectionRefusal&) = default;

 private:
  Kind kind_;
  std::optional<CorrectionLanguage> language_;
};

template <>
struct CaseNameTable<CorrectionRefusal::Kind> {
  using K = CorrectionRefusal::Kind;
  static constexpr CaseNames<K, 11> names{{{
      {K::languageNotCorrected, "languageNotCorrected"},
      {K::notACorrection, "notACorrection"},
      {K::ruleTurnedOff, "ruleTurnedOff"},
      {K::protectedText, "protectedText"},
      {K::languageChanged, "languageChanged"},
      {K::shouting, "shouting"},
      {K::rewrite, "rewrite"},
      {K::outOfTime, "outOfTime"},
      {K::modelDeclined, "modelDeclined"},
      {K::lettersMoved, "lettersMoved"},
      {K::learnedWord, "learnedWord"},
  }}};
};

}  // namespace quellmar
