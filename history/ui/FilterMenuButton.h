#pragma once

#include <QToolButton>

#include <optional>

namespace quellmar::history_ui {

// A filter of the history window's bar: a plain button that opens its menu
// at once, showing the chosen item's title in the accent colour or its
// placeholder in the secondary colour, followed by a small up-down chevron.
// Assistive technologies read the placeholder as its name and the choice
// as its description.
class FilterMenuButton : public QToolButton {
  Q_OBJECT

 public:
  FilterMenuButton(const QString& placeholder, int width, QWidget* parent = nullptr);

  // Shows `choice`, or the placeholder for none.
  void setChoice(const std::optional<QString>& choice);
  QString label() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString placeholder_;
  std::optional<QString> choice_;
  int width_;
};

}  // namespace quellmar::history_ui
