#pragma once

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/ModelChoice.h"
#include "platform/observation/Observable.h"

class QComboBox;
class QPushButton;

namespace quellmar {
class CorrectionHistory;
class Preferences;
class UnknownWords;
}  // namespace quellmar

namespace quellmar::settings {

class LanguageRules;
class SettingsLine;
class SettingsSection;

// The "Corrections" tab: each enabled language's rules (one block open at
// a time), the words the user writes that no dictionary knows, and how long
// the history keeps corrections. Its only state is the open block and
// whether it was given its first value.
class CorrectionSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::size_t shownWords = 5;

  // `modelOverride`: the status menu's pick, which corrects the languages
  // without a model of their own.
  CorrectionSettingsView(Preferences& preferences, CorrectionHistory& history, UnknownWords& unknownWords,
                         const platform::Observable<std::optional<ModelChoice>>& modelOverride,
                         QWidget* parent = nullptr);

  const std::optional<CorrectionLanguage>& expanded() const { return expanded_; }
  // Opens the block of `language`, or closes it when it is the open one.
  void toggleExpanded(CorrectionLanguage language);
  LanguageRules* rules(CorrectionLanguage language) const { return rules_[static_cast<std::size_t>(language)]; }
  QWidget* noLanguagesText() const { return noLanguages_; }
  QWidget* noWordsText() const { return noWords_; }
  // The lines of the custom words shown, in order.
  const std::vector<SettingsLine*>& wordLines() const { return wordLines_; }
  SettingsLine* retentionLine() const { return retentionLine_; }
  QComboBox* retentionPicker() const { return retention_; }
  SettingsLine* countLine() const { return countLine_; }
  QPushButton* clearButton() const { return clear_; }
  SettingsSection* customWords() const { return words_; }
  // Clear Now's question: the history goes only once it is answered with Clear.
  void askToClear();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* rulesSection();
  QWidget* customWordsSection();
  QWidget* historySection();
  void showLanguages();
  void showWords();
  void showModels();
  void showExpanded(bool animated);

  Preferences& preferences_;
  CorrectionHistory& history_;
  UnknownWords& unknownWords_;
  const platform::Observable<std::optional<ModelChoice>>& modelOverride_;
  std::optional<CorrectionLanguage> expanded_;
  bool hasSeeded_ = false;
  QWidget* noLanguages_ = nullptr;
  std::array<LanguageRules*, 7> rules_{};
  SettingsSection* words_ = nullptr;
  QWidget* noWords_ = nullptr;
  std::vector<SettingsLine*> wordLines_;
  SettingsLine* retentionLine_ = nullptr;
  QComboBox* retention_ = nullptr;
  SettingsLine* countLine_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace quellmar::settings
