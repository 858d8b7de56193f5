/*
 * Fills a style option from the widget's state, then sets its rectangle to `area`, because
 * initFrom puts the whole widget's rectangle there.
 */
#include "platform/ui/FocusFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace quellmar::ui {

void paintFocusFrame(QPainter& painter, const QWidget* widget, const QRect& area) {
  QStyleOptionFocusRect option;
  option.initFrom(widget);
  option.rect = area;
  widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
}

}  // namespace quellmar::ui
