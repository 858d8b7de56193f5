// Which checker SpellChecker::shared() hands out.
#include <atomic>

#include "platform/locale/PreferredLanguages.h"
#include "platform/spell/linux/HunspellSpellChecker.h"

namespace quellmar::platform {

namespace {
// Null while no override is in place, which sends shared() to the system checker. The pointer owns
// nothing, so an installed checker must outlive its override.
std::atomic<SpellChecker*> installed{nullptr};
}  // namespace

SpellChecker& systemSpellChecker() {
  static SpellChecker* const checker = new HunspellSpellChecker(systemDictionaryFolder, defaultLearnedWordsFile(), preferredLanguages());
  return *checker;
}

SpellChecker& SpellChecker::shared() {
  if (SpellChecker* checker = installed.load(std::memory_order_acquire)) return *checker;
  return systemSpellChecker();
}

// The displaced checker is kept for the destructor to put back, so nested overrides must end in
// reverse order of their creation.
SharedSpellCheckerOverride::SharedSpellCheckerOverride(SpellChecker& checker)
    : previous_(installed.exchange(&checker, std::memory_order_acq_rel)) {}

SharedSpellCheckerOverride::~SharedSpellCheckerOverride() { installed.store(previous_, std::memory_order_release); }

}  // namespace quellmar::platform
