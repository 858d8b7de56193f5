#include "onboarding/OnboardingLook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Appearance.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

QColor backgroundColor() { return QColor::fromRgbF(0.075f, 0.071f, 0.075f); }

QColor white(qreal opacity) { return faded(Qt::white, opacity); }

QColor faded(QColor color, qreal opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

qreal symbolSide(qreal points) { return QFontMetricsF(ui::systemFont(points, QFont::Medium)).height(); }

QPalette darkPalette(const QColor& accent) {
  const QColor background = backgroundColor();
  const QColor text = white(0.92);
  const QColor disabledText = white(0.32);
  QPalette palette;
  palette.setColor(QPalette::Window, background);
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
  palette.setColor(QPalette::Link, accent.lighter(130));
  palette.setColor(QPalette::LinkVisited, accent.lighter(130));
  palette.setColor(QPalette::ToolTipBase, QColor(44, 43, 44));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, white(0.35));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabledText);
  palette.setColor(QPalette::Disabled, QPalette::Button, QColor(38, 37, 38));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, faded(accent, 0.5));
  return palette;
}

void useDarkLook(QWidget* window) {
  ui::followAppearance(window, [window] {
    window->setPalette(darkPalette(QGuiApplication::palette().color(QPalette::Highlight)));
  });
}

void paintRoundedShape(QPainter& painter, const QRectF& shape, qreal radius, const QColor& fill,
                       const QColor& border) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(shape, radius, radius);
  if (border.alpha() > 0) {
    painter.setPen(QPen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF inset = shape.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inset, radius - 0.5, radius - 0.5);
  }
  painter.restore();
}

}  // namespace quellmar::onboarding
