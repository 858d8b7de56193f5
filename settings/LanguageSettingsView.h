#pragma once

#include <QWidget>

#include <array>
#include <optional>

#include "pipeline/CorrectionLanguage.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace quellmar {
class Preferences;
}

namespace quellmar::settings {

class ClickableRow;
class SettingsNote;
class SettingsSection;

// The "Languages" tab: the languages corrected, one row each with the
// model that corrects it and how that model measured for it, a menu to
// add a language and a button to remove the selected one (one always
// stays). Its only state is the selected row and whether the menu is open.
class LanguageSettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit LanguageSettingsView(Preferences& preferences, QWidget* parent = nullptr);

  // One language's row, with its parts.
  struct Row {
    ClickableRow* row;
    QLabel* badge;
    QComboBox* model;
    SettingsNote* warning;
  };

  const std::optional<CorrectionLanguage>& selection() const { return selection_; }
  bool isAdding() const { return isAdding_; }
  const Row& row(CorrectionLanguage language) const { return rows_[static_cast<std::size_t>(language)]; }
  QWidget* emptyText() const { return empty_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* removeButton() const { return remove_; }
  QMenu* addMenu() const { return addMenu_; }

  // The languages the menu offers: every one that is not enabled, in
  // declaration order.
  std::vector<CorrectionLanguage> availableLanguages() const;
  void enable(CorrectionLanguage language);
  void removeSelected();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Row makeRow(CorrectionLanguage language);
  void select(std::optional<CorrectionLanguage> language);
  void showRows();
  void showModels();
  void showWarnings();
  void fillAddMenu();

  Preferences& preferences_;
  std::optional<CorrectionLanguage> selection_;
  bool isAdding_ = false;
  SettingsSection* section_;
  QWidget* empty_;
  std::array<Row, 7> rows_;
  QPushButton* add_;
  QPushButton* remove_;
  QMenu* addMenu_;
};

}  // namespace quellmar::settings
