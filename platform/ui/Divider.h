#pragma once

#include <QWidget>

namespace quellmar::ui {

// A one-pixel horizontal line in the separator colour, across its width.
class Divider : public QWidget {
  Q_OBJECT

 public:
  explicit Divider(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quellmar::ui
