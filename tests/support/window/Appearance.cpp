#include "Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include "platform/ui/DarkPalette.h"

namespace quellmar::testing {

namespace {

Appearance current = Appearance::light;

}  // namespace

void useAppearance(Appearance appearance) {
  current = appearance;
  QApplication::setPalette(appearance == Appearance::light ? QApplication::style()->standardPalette()
                                                           : ui::darkPalette(QColor(61, 142, 224)));
  // Qt hands the new palette on to the widgets from the event loop.
  QCoreApplication::processEvents();
}

Appearance currentAppearance() { return current; }

std::string_view appearanceName(Appearance appearance) { return appearance == Appearance::light ? "light" : "dark"; }

}  // namespace quellmar::testing
