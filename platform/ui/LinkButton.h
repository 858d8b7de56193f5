#pragma once

#include <QPushButton>

#include <string>
#include <string_view>

namespace quellmar::ui {

// A button drawn as a link: text in the accent colour without a frame,
// underlined while the pointer is over it or it has the keyboard focus. It
// is a push button to the keyboard and to assistive technologies.
class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(const QString& text, QWidget* parent = nullptr);

  // A symbol after the text, 3 apart, at the caption size ("arrow.up.forward"
  // for a link that leaves the application).
  void setTrailingSymbol(std::string_view name);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal symbolSide() const;

  std::string trailingSymbol_;
};

}  // namespace quellmar::ui
