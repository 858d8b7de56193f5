#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quellmar::settings {

// A settings page: its sections in a column 22 apart, inside 24 of padding,
// exactly 620 wide; as high as its content.
class SettingsSurface : public QWidget {
  Q_OBJECT

 public:
  // The width of every page, of the setup banner and of the settings
  // window's content.
  static constexpr int pageWidth = 620;

  explicit SettingsSurface(QWidget* parent = nullptr);

  // The surface takes `section` over and puts it below the others.
  void addSection(QWidget* section);

 private:
  QVBoxLayout* sections_;
};

}  // namespace quellmar::settings
