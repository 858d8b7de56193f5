/*
 * Words what the model is asked for a chunk: instructions() states the task and prompt() carries
 * the text, each with German wording of its own for German.
 */
#include "pipeline/CorrectionPrompts.h"

#include "pipeline/RetryPrompt.h"
#include "platform/text/Utf.h"

namespace quellmar {

std::u16string instructions(CorrectionLanguage language, bool startsText) {
  std::u16string text;
  switch (language) {
    case CorrectionLanguage::english:
      text = u"Fix spelling, punctuation, capitalisation and spacing. Change nothing else.";
      break;
    case CorrectionLanguage::german:
      text =
          u"Korrigiere Rechtschreibung, Satzzeichen, Groß- und Kleinschreibung und Abstände. "
          u"Schreibe ae, oe, ue und ss als ä, ö, ü und ß. Ändere sonst nichts.";
      break;
    // displayName() gives an English word, which fits this English sentence: for French it reads
    // "in this French text".
    default:
      text = u"Fix spelling, accents, punctuation, capitalisation and spacing in this " +
             text::fromUtf8(displayName(language)) + u" text. Change nothing else.";
  }
  // Both additions begin with a space because they follow a finished sentence.
  if (startsText)
    text += language == CorrectionLanguage::german ? u" Das erste Wort des Textes wird großgeschrieben."
                                                   : u" Start the text with a capital letter.";
  return text;
}

std::u16string prompt(CorrectionLanguage language, std::u16string_view chunk, bool quoted) {
  // Every language but German is asked in the retry's wording.
  std::u16string text = language == CorrectionLanguage::german ? u"Korrigiere:\n\n" : retryPrompt(language, {});
  // Quoted, the German chunk Hallo becomes "Korrigiere:", a blank line, the word in straight
  // quotes and a line break; unquoted, nothing follows the chunk.
  if (quoted) {
    text += u'"';
    text += chunk;
    text += u"\"\n";
  } else {
    text += chunk;
  }
  return text;
}

}  // namespace quellmar
