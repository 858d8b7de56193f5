#pragma once

#include <QWidget>

namespace quellmar::settings {

class SettingsSection;

// A row whose whole rectangle takes a single click: a model to choose, a
// language or an application to select, a block of rules to open. It takes
// the keyboard focus; Space or Return clicks it, Up and Down move to the
// row above or below in its section. Assistive technologies see its kind
// with its state, not only a name.
class ClickableRow : public QWidget {
  Q_OBJECT

 public:
  enum class Kind {
    choice,      // a radio button, checked while on; never tinted
    listItem,    // a list item, selected (and tinted) while on
    disclosure,  // a button, expanded (and tinted) while on
  };

  explicit ClickableRow(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  bool isOn() const { return isOn_; }
  void setOn(bool on);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  SettingsSection* section() const;
  // The next row up or down in the section; none at its ends.
  ClickableRow* neighbour(int direction) const;

  Kind kind_;
  bool isOn_ = false;
  bool pressed_ = false;
};

}  // namespace quellmar::settings
