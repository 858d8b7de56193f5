#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionNote.h"

namespace quellmar {

// Texts the history window and the problem reports show of a past correction.

// The note's before text, then " → " and its after text when it has one; a
// side of blanks only shows them ("␣␣ → ␣").
std::u16string noteChangeText(const CorrectionNote& note);

// The languages' display names, joined with ", "; empty for none.
std::u16string languageNames(std::span<const CorrectionLanguage> languages);

// "Nothing changed", "1 change" or "<n> changes".
std::u16string changeCountText(int editCount);

// The languages' display names, or "—" for none.
std::u16string languagesText(std::span<const CorrectionLanguage> languages);

// The model names joined with ", ".
std::string joinedModelNames(std::span<const std::string> models);

// The models joined with ", ", or "—" for none.
std::u16string modelsText(std::span<const std::string> models);

// The question before clearing the history, and what it says is lost:
// "Its one entry and …" or "All <n> entries and …", and that nothing comes back.
inline constexpr std::u16string_view clearingQuestion = u"Clear the correction history?";
std::u16string clearingLossText(std::size_t entries);

}  // namespace quellmar
