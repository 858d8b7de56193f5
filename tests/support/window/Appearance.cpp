#include "Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace quellmar::testing {

namespace {

Appearance current = Appearance::light;

QPalette darkPalette() {
  QPalette palette;
  const QColor window(45, 45, 48), text(235, 235, 235), base(30, 30, 32), disabled(130, 130, 130);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, QColor(40, 40, 43));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(58, 58, 62));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, QColor(80, 80, 85));
  palette.setColor(QPalette::Midlight, QColor(66, 66, 70));
  palette.setColor(QPalette::Mid, QColor(38, 38, 40));
  palette.setColor(QPalette::Dark, QColor(24, 24, 26));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(61, 142, 224));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(108, 180, 255));
  palette.setColor(QPalette::LinkVisited, QColor(180, 140, 255));
  palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  return palette;
}

}  // namespace

void useAppearance(Appearance appearance) {
  current = appearance;
  QApplication::setPalette(appearance == Appearance::light ? QApplication::style()->standardPalette() : darkPalette());
  // Qt hands the new palette on to the widgets from the event loop.
  QCoreApplication::processEvents();
}

Appearance currentAppearance() { return current; }

std::string_view appearanceName(Appearance appearance) { return appearance == Appearance::light ? "light" : "dark"; }

}  // namespace quellmar::testing
