#pragma once

#include <QAbstractButton>

namespace quellmar::settings {

// The row switch: a checkable button drawn as a small switch, without a
// label of its own (its row's title names it to assistive technologies,
// which see a check box). A click or Space toggles it.
class SettingsSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SettingsSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;
};

}  // namespace quellmar::settings
