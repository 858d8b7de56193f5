#pragma once

#include <QPushButton>

namespace quellmar::ui {

// A button drawn as a link: text in the accent colour without a frame,
// underlined while the pointer is over it or it has the keyboard focus. It
// is a push button to the keyboard and to assistive technologies.
class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quellmar::ui
