#pragma once

#include <string>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar::bench {

// The Hunspell file names of a language's dictionary, as the checker would
// take them, and the Aspell dictionary its suggestions come from: the
// spell checkers the corrector is measured beside.
struct PeerDictionaries {
  std::string hunspell, aspell;
};

inline PeerDictionaries peerDictionariesOf(CorrectionLanguage language) {
  switch (language) {
    case CorrectionLanguage::english: return {"en_US", "en_US"};
    case CorrectionLanguage::german: return {"de_DE", "de_DE"};
    case CorrectionLanguage::french: return {"fr", "fr"};
    case CorrectionLanguage::spanish: return {"es_ES", "es"};
    case CorrectionLanguage::italian: return {"it_IT", "it"};
    case CorrectionLanguage::dutch: return {"nl", "nl"};
    case CorrectionLanguage::portuguese: return {"pt_PT", "pt_PT"};
  }
  return {};
}

}  // namespace quellmar::bench
