#pragma once

#include <QLabel>

namespace quellmar::ui {

// A one-line label that shows as much of its text as fits, with "…" where
// it cuts, and the whole text as its tool tip and to assistive technologies.
// The text is always plain.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);
  explicit ElidedLabel(const QString& text, Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

  void setText(const QString& text);

  // Whether the text is cut at the label's present width.
  bool isElided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString oneLine() const;
  QString shownText() const;
  void updateToolTip();

  Qt::TextElideMode mode_;
};

}  // namespace quellmar::ui
