// Which checker SpellChecker::shared() hands out.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/spell/SpellChecker.h"

namespace quellmar::platform {

namespace {
std::atomic<SpellChecker*> installed{nullptr};
std::atomic<SpellChecker& (*)()> processChecker{nullptr};
}  // namespace

SpellChecker& SpellChecker::shared() {
  if (SpellChecker* checker = installed.load(std::memory_order_acquire)) return *checker;
  if (const auto checker = processChecker.load(std::memory_order_acquire)) return checker();
  std::fputs("No spell checker was installed before one was asked for.\n", stderr);
  std::abort();
}

void installSharedSpellChecker(SpellChecker& (*checker)()) { processChecker.store(checker, std::memory_order_release); }

SharedSpellCheckerOverride::SharedSpellCheckerOverride(SpellChecker& checker)
    : previous_(installed.exchange(&checker, std::memory_order_acq_rel)) {}

SharedSpellCheckerOverride::~SharedSpellCheckerOverride() { installed.store(previous_, std::memory_order_release); }

}  // namespace quellmar::platform
