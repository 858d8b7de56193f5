// The language reader on any UTF-16 text, unpaired surrogates and
// noncharacters included: the first byte picks the allowed languages, the
// rest is the text. Every answer is an allowed language with a probability.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/language/linux/Cld2LanguageRecognizer.h"

using quellmar::platform::Cld2LanguageRecognizer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string languages[] = {"en", "de", "fr", "es", "it", "nl", "pt"};
  std::vector<std::string> allowed;
  for (std::size_t i = 0; i < std::size(languages); ++i)
    if (data[0] & (1u << i)) allowed.push_back(languages[i]);
  std::u16string text((size - 1) / 2, u'\0');
  std::memcpy(text.data(), data + 1, text.size() * 2);

  Cld2LanguageRecognizer recognizer;
  recognizer.setLanguageConstraints(allowed);
  recognizer.processString(text);
  for (const auto& hypothesis : recognizer.languageHypotheses(3)) {
    if (!(hypothesis.probability > 0 && hypothesis.probability <= 1)) __builtin_trap();
    if (!allowed.empty() && std::ranges::find(allowed, hypothesis.language) == allowed.end()) __builtin_trap();
  }
  return 0;
}
