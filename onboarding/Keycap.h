#pragma once

#include <QPalette>
#include <QSizeF>
#include <QString>

#include <string>

class QPainter;
class QPointF;

namespace quellmar::onboarding {

// A key's name on a small key cap. Drawn by the widget that shows it, so
// the cap is no element of its own to assistive technologies.
struct Keycap {
  QString label;
  // Drawn in the accent colour.
  bool isTinted = false;

  // At least 25 by 20; a longer name grows the cap.
  QSizeF size() const;
  // Draws the cap with its top left at `origin`, in `palette`'s accent.
  void paint(QPainter& painter, QPointF origin, const QPalette& palette) const;
};

// A symbol on an accent key cap of 25 by 20, drawn like a Keycap.
struct KeycapSymbol {
  std::string symbol;

  static constexpr QSizeF size{25, 20};
  void paint(QPainter& painter, QPointF origin, const QPalette& palette) const;
};

}  // namespace quellmar::onboarding
