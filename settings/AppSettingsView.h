#pragma once

#include <QWidget>

namespace quellmar {
class Preferences;
}

namespace quellmar::settings {

class AppList;

// The "Apps" tab: the applications where correction never runs, those
// where it only runs, and a word on password fields. Its only state is each
// list's selection.
class AppSettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit AppSettingsView(Preferences& preferences, QWidget* parent = nullptr);

  AppList* deniedList() const { return denied_; }
  AppList* allowedList() const { return allowed_; }
  // Puts the denied list back to the well-known applications.
  void resetDeniedList();

 private:
  Preferences& preferences_;
  AppList* denied_;
  AppList* allowed_;
};

}  // namespace quellmar::settings
