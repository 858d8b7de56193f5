#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;

namespace quellmar::platform {
class ApplicationDirectory;
}

namespace quellmar::settings {

// Picks one installed application, as the desktop's menus list them (name
// and icon from its desktop entry), narrowed by a filter field. Gives the
// application's desktop-entry id: the identifier the frontmost
// application is known by.
class ApplicationChooser : public QDialog {
  Q_OBJECT

 public:
  ApplicationChooser(const platform::ApplicationDirectory& directory, QWidget* parent);

  // Opens a chooser over `parent` (never a nested event loop) and calls
  // `done` once with the chosen id, or none when it was cancelled.
  static void choose(QWidget* parent, const platform::ApplicationDirectory& directory,
                     std::function<void(std::optional<std::string>)> done);

  std::optional<std::string> chosen() const;
  QLineEdit* filter() const { return filter_; }
  QListWidget* list() const { return list_; }

 private:
  void applyFilter();

  QLineEdit* filter_;
  QListWidget* list_;
  QDialogButtonBox* buttons_;
};

}  // namespace quellmar::settings
