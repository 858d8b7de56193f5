// Which recogniser makeLanguageRecognizer() makes.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/language/LanguageRecognizer.h"

namespace quellmar::platform {

namespace {
std::atomic<const LanguageRecognizerFactory*> installed{nullptr};
std::atomic<std::unique_ptr<LanguageRecognizer> (*)()> processFactory{nullptr};
}  // namespace

std::unique_ptr<LanguageRecognizer> makeLanguageRecognizer() {
  if (const LanguageRecognizerFactory* factory = installed.load(std::memory_order_acquire)) return (*factory)();
  if (const auto factory = processFactory.load(std::memory_order_acquire)) return factory();
  std::fputs("No language recogniser was installed before one was asked for.\n", stderr);
  std::abort();
}

void installLanguageRecognizers(std::unique_ptr<LanguageRecognizer> (*factory)()) {
  processFactory.store(factory, std::memory_order_release);
}

LanguageRecognizerOverride::LanguageRecognizerOverride(LanguageRecognizerFactory factory)
    : factory_(std::move(factory)), previous_(installed.exchange(&factory_, std::memory_order_acq_rel)) {}

LanguageRecognizerOverride::~LanguageRecognizerOverride() { installed.store(previous_, std::memory_order_release); }

}  // namespace quellmar::platform
