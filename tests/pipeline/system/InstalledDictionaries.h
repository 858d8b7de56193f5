#pragma once

#include <string>
#include <vector>

#include "platform/spell/linux/HunspellSpellChecker.h"
#include "support/TemporaryFolder.h"

namespace quellmar::test {

// The installed dictionaries as the shared spell checker while it lives,
// with learned words of the test's own.
// `preferredLocales` choose the variant of English and Portuguese suggested.
struct InstalledDictionaries {
  explicit InstalledDictionaries(std::vector<std::string> preferredLocales = {})
      : checker{platform::systemDictionaryFolder, folder.path() / "learned-words", std::move(preferredLocales)} {}

  TemporaryFolder folder;
  platform::HunspellSpellChecker checker;
  platform::SharedSpellCheckerOverride shared{checker};
};

}  // namespace quellmar::test
