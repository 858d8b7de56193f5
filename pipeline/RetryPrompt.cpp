/*
 * Joins an instruction naming the language to the unquoted chunk, with a blank line between.
 */
#include "pipeline/RetryPrompt.h"

#include "platform/text/Utf.h"

namespace quellmar {

std::u16string retryPrompt(CorrectionLanguage language, std::u16string_view chunk) {
  return u"Correct this " + text::fromUtf8(displayName(language)) + u" text, keeping every word:\n\n" +
         std::u16string(chunk);
}

}  // namespace quellmar
