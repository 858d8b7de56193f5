#pragma once

#include <QApplication>
#include <QEvent>

// Tells whether any widget of the program painted since the last reset.
class PaintWatch : public QObject {
 public:
  PaintWatch() { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) painted = true;
    return false;
  }
};

// Runs the event loop until something painted since `painted` was last
// reset; the paint and the flush that follows it happen within the same turn
// of the loop. For an action after which a widget may repaint at once,
// inside the call that changed it (a progress bar does): reset `painted`
// before the action, then wait with this.
inline void untilPaintedSinceReset(PaintWatch& watch) {
  while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The same, counting only paints from now on.
inline void untilPainted(PaintWatch& watch) {
  watch.painted = false;
  untilPaintedSinceReset(watch);
}
