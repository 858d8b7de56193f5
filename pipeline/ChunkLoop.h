#pragma once

#include <asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/CorrectionDeadline.h"
#include "pipeline/CorrectionOutcome.h"
#include "pipeline/LanguageDetector.h"
#include "pipeline/LanguageSettings.h"
#include "pipeline/TextEdit.h"

namespace quellmar {

// A back end's call for one chunk: (chunk text, its language, whether it
// begins the text) to the corrected chunk, or none when the model gave
// nothing usable.
using AskModel =
    std::function<asio::awaitable<std::optional<std::u16string>>(std::u16string chunk, CorrectionLanguage language,
                                                                 bool startsText)>;

struct ChunkLoopResult {
  std::vector<TextEdit> edits;  // ranges in the whole text, in the order found
  CorrectionOutcome outcome;
};

// Corrects `text` chunk by chunk through `askModel`: leaves alone chunks
// without letters and chunks in languages that are not enabled, masks
// protected text, checks each reply (with the guardrail when
// `appliesGuardrail`), and notes every edit kept and everything refused.
// Runs on the caller's executor, which is the calling back end's own.
// Throws platform::Cancelled when its task is found cancelled before a
// chunk; passes on what `askModel` throws.
asio::awaitable<ChunkLoopResult> correctInChunks(std::u16string text, LanguageSettingsMap languages,
                                                 LanguageDetector detector, bool appliesGuardrail,
                                                 std::optional<CorrectionDeadline> deadline, AskModel askModel);

}  // namespace quellmar
