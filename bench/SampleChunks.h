/*
 * Builds benchmark input by repeating one language's sentences and cutting the result by
 * graphemes, not UTF-16 units, so a chunk has the same length as a reader counts it in each
 * language.
 */
#pragma once

// Everyday sentences with a few typos, and 600-character chunks of them.

#include <string>
#include <string_view>

#include "platform/text/Graphemes.h"

namespace quellmar::bench {

// Each of these texts ends in a space, so that its last sentence stays apart from its first when
// chunkOf repeats it.
inline constexpr std::u16string_view englishSentences =
    u"Thanks for the notes from yesterday, I think teh plan works. Could you send the "
    u"updated figures before Friday? We should also check wether the budget still fits. ";
inline constexpr std::u16string_view germanSentences =
    u"Vielen Dank f\u00FCr die Notizen von gestern, ich glaube der Plan funktioniert. "
    u"Kannst du mir die neuen Zahlen vor Freitag schicken? Wir sollten auch pr\u00FCfen, ob "
    u"das Budget noch passt. ";
inline constexpr std::u16string_view frenchSentences =
    u"Merci pour les notes d\u2019hier, je pense que le plan fonctionne. Peux-tu m\u2019envoyer "
    u"les chiffres mis \u00E0 jour avant vendredi ? Il faut aussi v\u00E9rifier si le budget "
    u"suffit. ";
inline constexpr std::u16string_view portugueseSentences =
    u"Obrigado pelas notas de ontem, acho que o plano funciona. Podes enviar os n\u00FAmeros "
    u"atualizados antes de sexta-feira? Tamb\u00E9m devemos verificar se o or\u00E7amento ainda "
    u"chega. ";

// The sentences repeated, cut at 600 characters.
inline std::u16string chunkOf(std::u16string_view sentences) {
  // The sentences must not be empty, or the loop below would never reach 600.
  std::u16string text;
  while (text::graphemeCount(text) < 600) text += sentences;
  // The offset is in UTF-16 units, as substr needs.
  return text.substr(0, text::offsetAfterGraphemes(text, 600));
}

}  // namespace quellmar::bench
