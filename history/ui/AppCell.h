#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "platform/workspace/AppIcon.h"

namespace quellmar::history_ui {

// The application of a past correction: its icon and name, or "Unknown app"
// for a field whose application had no identifier. The icon is painted here,
// so assistive technologies meet only the name.
class AppCell : public QWidget {
  Q_OBJECT

 public:
  explicit AppCell(const std::optional<std::string>& bundleID, QWidget* parent = nullptr);

  QString name() const { return name_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  std::optional<platform::AppIcon> icon_;
  QWidget* label_;
};

}  // namespace quellmar::history_ui
