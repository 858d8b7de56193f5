// knownWordFraction over one 600-character chunk on the system dictionaries.
#include <benchmark/benchmark.h>

#include "pipeline/SpellCheck.h"
#include "platform/text/Graphemes.h"

namespace {

using quellmar::CorrectionLanguage;

// About 600 characters of everyday writing with a few typos, repeated.
std::u16string chunk(std::u16string_view sentences) {
  std::u16string text;
  while (quellmar::text::graphemeCount(text) < 600) text += sentences;
  return text.substr(0, quellmar::text::offsetAfterGraphemes(text, 600));
}

void fraction(benchmark::State& state, CorrectionLanguage language, std::u16string_view sentences) {
  const std::u16string text = chunk(sentences);
  benchmark::DoNotOptimize(quellmar::knownWordFraction(text, language));  // loads the dictionary
  for (auto _ : state) benchmark::DoNotOptimize(quellmar::knownWordFraction(text, language));
}

BENCHMARK_CAPTURE(fraction, english, CorrectionLanguage::english,
                  u"Thanks for the notes from yesterday, I think teh plan works. Could you send the "
                  u"updated figures before Friday? We should also check wether the budget still fits. ")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fraction, german, CorrectionLanguage::german,
                  u"Vielen Dank f\u00FCr die Notizen von gestern, ich glaube der Plan funktioniert. "
                  u"Kannst du mir die neuen Zahlen vor Freitag schicken? Wir sollten auch pr\u00FCfen, ob "
                  u"das Budget noch passt. ")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fraction, portuguese, CorrectionLanguage::portuguese,
                  u"Obrigado pelas notas de ontem, acho que o plano funciona. Podes enviar os n\u00FAmeros "
                  u"atualizados antes de sexta-feira? Tamb\u00E9m devemos verificar se o or\u00E7amento ainda "
                  u"chega. ")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fraction, french, CorrectionLanguage::french,
                  u"Merci pour les notes d\u2019hier, je pense que le plan fonctionne. Peux-tu m\u2019envoyer "
                  u"les chiffres mis \u00E0 jour avant vendredi ? Il faut aussi v\u00E9rifier si le budget "
                  u"suffit. ")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
