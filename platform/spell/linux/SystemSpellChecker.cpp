/*
 * Builds the checker inside a function-local static, so threads racing on the first call still get
 * one instance between them.
 */
#include "platform/spell/linux/SystemSpellChecker.h"

#include "platform/locale/PreferredLanguages.h"
#include "platform/spell/linux/HunspellSpellChecker.h"

namespace quellmar::platform {

SpellChecker& systemSpellChecker() {
  static SpellChecker* const checker = new HunspellSpellChecker(systemDictionaryFolder, defaultLearnedWordsFile(), preferredLanguages());
  return *checker;
}

}  // namespace quellmar::platform
