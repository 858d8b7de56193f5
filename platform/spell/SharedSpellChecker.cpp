// Which checker SpellChecker::shared() hands out.
#include <atomic>

#include "platform/spell/SpellChecker.h"
#include "platform/util/InstalledAtStart.h"

namespace quellmar::platform {

namespace {
// The override in force; null lets shared() fall through to processChecker.
std::atomic<SpellChecker*> installed{nullptr};
constinit InstalledAtStart<SpellChecker&()> processChecker("spell checker");
}  // namespace

SpellChecker& SpellChecker::shared() {
  // Pairs with the release in the override's exchange, so a thread that sees the pointer also sees
  // the checker as built before it.
  if (SpellChecker* checker = installed.load(std::memory_order_acquire)) return *checker;
  return processChecker.get()();
}

void installSharedSpellChecker(SpellChecker& (*checker)()) { processChecker.install(checker); }

SharedSpellCheckerOverride::SharedSpellCheckerOverride(SpellChecker& checker)
    : previous_(installed.exchange(&checker, std::memory_order_acq_rel)) {}

// Puts back what this override displaced, so nested ones must end in reverse order.
SharedSpellCheckerOverride::~SharedSpellCheckerOverride() { installed.store(previous_, std::memory_order_release); }

}  // namespace quellmar::platform
