#pragma once

#include <QMargins>

class QBoxLayout;

namespace quellmar::settings {

// The padding of every row of a card.
inline constexpr QMargins rowPadding{12, 7, 12, 7};
// A row's least height inside its padding.
inline constexpr int rowContentHeight = 24;

// Gives a row that a page draws itself the insets of the building blocks'
// rows: at least 24 high with its content centred, 12 left and right and 7
// above and below, across the card's full width. `row` is the row
// widget's horizontal layout.
void settingsRow(QBoxLayout* row);

}  // namespace quellmar::settings
