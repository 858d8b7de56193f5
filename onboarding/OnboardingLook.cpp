#include "onboarding/OnboardingLook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWidget>

#include "platform/ui/Appearance.h"
#include "platform/ui/DarkPalette.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

QColor white(qreal opacity) { return faded(Qt::white, opacity); }

QColor faded(QColor color, qreal opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

qreal symbolSide(qreal points) { return QFontMetricsF(ui::systemFont(points, QFont::Medium)).height(); }

void useDarkLook(QWidget* window) {
  ui::followAppearance(window, [window] {
    window->setPalette(ui::darkPalette(QGuiApplication::palette().color(QPalette::Highlight)));
  });
}

}  // namespace quellmar::onboarding
