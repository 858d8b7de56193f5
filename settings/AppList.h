#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Preferences.h"
#include "settings/SettingsSection.h"

class QPushButton;

namespace quellmar::settings {

class ClickableRow;

// One list of applications on the Apps page: a row per application, sorted
// by name as the desktop sorts (digits by their value), one of them
// selected, with buttons to add, remove and, for a list that has one, put
// back its default. The list itself lives in the settings.
class AppList : public SettingsSection {
  Q_OBJECT

 public:
  struct Texts {
    QString title;
    std::optional<QString> trailing;
    QString emptyMessage;
    QString note;
  };
  struct Actions {
    std::function<void(const std::string&)> add;
    std::function<void(const std::string&)> remove;
    // None: the list has no default to go back to.
    std::function<void()> reset;
  };

  AppList(const Texts& texts, const platform::Observable<BundleIDSet>& bundleIDs, Actions actions,
          QWidget* parent = nullptr);

  const std::optional<std::string>& selection() const { return selection_; }
  // The application rows in the order shown.
  std::vector<ClickableRow*> appRows() const;
  QWidget* emptyText() const { return empty_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* resetButton() const { return reset_; }

  // The button actions; adding asks the user for an application first.
  void addApp();
  void addApp(const std::string& bundleID);
  void removeSelected();
  void resetToDefault();

 private:
  void showApps(const BundleIDSet& bundleIDs);
  void select(std::optional<std::string> bundleID);

  Actions actions_;
  std::optional<std::string> selection_;
  QWidget* empty_;
  std::vector<std::pair<std::string, ClickableRow*>> rows_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* reset_ = nullptr;
};

}  // namespace quellmar::settings
