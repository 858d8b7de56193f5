#pragma once

#include "platform/spell/SpellChecker.h"

namespace quellmar::platform {

// Hunspell on the system's dictionaries, with the user's learned words, in
// the preferred languages; made on first use and never destroyed.
SpellChecker& systemSpellChecker();

}  // namespace quellmar::platform
