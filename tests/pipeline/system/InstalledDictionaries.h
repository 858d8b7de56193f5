#pragma once

#include "platform/spell/linux/HunspellSpellChecker.h"
#include "support/TemporaryFolder.h"

namespace quellmar::test {

// The installed dictionaries as the shared spell checker while it lives,
// with learned words of the test's own.
struct InstalledDictionaries {
  TemporaryFolder folder;
  platform::HunspellSpellChecker checker{platform::systemDictionaryFolder, folder.path() / "learned-words"};
  platform::SharedSpellCheckerOverride shared{checker};
};

}  // namespace quellmar::test
