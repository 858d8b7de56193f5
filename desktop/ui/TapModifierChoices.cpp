/*
 * Pairs each case of TapModifier with its display symbol as a QString, in the order allCases()
 * gives them.
 */
#include "desktop/ui/TapModifierChoices.h"

#include "platform/ui/QtString.h"

namespace quellmar {

std::vector<std::pair<TapModifier, QString>> tapModifierChoices() {
  std::vector<std::pair<TapModifier, QString>> choices;
  for (const TapModifier modifier : allCases<TapModifier>())
    choices.emplace_back(modifier, ui::toQString(displaySymbol(modifier)));
  return choices;
}

}  // namespace quellmar
