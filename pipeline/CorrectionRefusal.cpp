/*
 * Turns the reason a change was refused into the sentence the user reads. The kind alone picks the
 * sentence, except that languageNotCorrected also looks at the stored language.
 */
#include "pipeline/CorrectionRefusal.h"

namespace quellmar {

std::string CorrectionRefusal::message() const {
  switch (kind_) {
    case Kind::languageNotCorrected:
      // With german stored this reads "Read as German, which is not switched on."; displayName
      // returns a view, made a std::string here so that + can join it.
      if (language_) return "Read as " + std::string(displayName(*language_)) + ", which is not switched on.";
      return "Not in a language Quellmar corrects.";
    case Kind::notACorrection: return "The change would have replaced one word with a different word.";
    case Kind::ruleTurnedOff: return "This kind of change is turned off.";
    case Kind::protectedText: return "This is inside text Quellmar never changes.";
    case Kind::languageChanged: return "The reply came back in another language.";
    case Kind::shouting: return "The reply came back in capitals.";
    case Kind::rewrite: return "The model rewrote the text rather than correcting it.";
    case Kind::outOfTime: return "The correction ran out of time.";
    case Kind::modelDeclined: return "The model would not answer this text.";
    case Kind::lettersMoved:
      return "A letter moves between these words, so Quellmar corrects them together or not at all.";
    case Kind::learnedWord: return "You added this word to Quellmar's word list, so Quellmar leaves it alone.";
  }
  // Reached only by a value outside the enumeration, as every kind returns above; it keeps the
  // message from being empty.
  return "Not in a language Quellmar corrects.";
}

}  // namespace quellmar
