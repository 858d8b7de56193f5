/*
 * Builds a fixed dark palette in two passes: first the colours for all groups, then overrides for
 * the disabled group. Ordinary text is white at partial opacity, so it takes on some of whatever
 * surface lies beneath.
 */
#include "platform/ui/DarkPalette.h"

namespace quellmar::ui {

namespace {

QColor white(float opacity) {
  QColor color = Qt::white;
  color.setAlphaF(opacity);
  return color;
}

}  // namespace

QPalette darkPalette(const QColor& accent) {
  const QColor text = white(0.92f);
  const QColor disabledText = white(0.32f);
  QColor disabledAccent = accent;
  // Halves the accent's own opacity: an opaque accent goes to 0.5, one at 0.8 to 0.4.
  disabledAccent.setAlphaF(accent.alphaF() * 0.5f);
  QPalette palette;
  // setColor without a group writes the active, inactive and disabled groups alike.
  palette.setColor(QPalette::Window, QColor::fromRgbF(0.075f, 0.071f, 0.075f));
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, QColor(46, 45, 46));
  palette.setColor(QPalette::AlternateBase, QColor(36, 35, 36));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(54, 53, 54));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, QColor(78, 77, 78));
  palette.setColor(QPalette::Midlight, QColor(64, 63, 64));
  palette.setColor(QPalette::Mid, QColor(40, 39, 40));
  palette.setColor(QPalette::Dark, QColor(22, 21, 22));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  // lighter(130) raises the brightness to 130 %, an HSV value of 100 becoming 130, so links stand
  // out from the dark base.
  palette.setColor(QPalette::Link, accent.lighter(130));
  palette.setColor(QPalette::LinkVisited, accent.lighter(130));
  palette.setColor(QPalette::ToolTipBase, QColor(44, 43, 44));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, white(0.35f));
  // Must follow the calls above, which would otherwise overwrite the disabled colours.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabledText);
  palette.setColor(QPalette::Disabled, QPalette::Button, QColor(38, 37, 38));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, disabledAccent);
  return palette;
}

}  // namespace quellmar::ui
