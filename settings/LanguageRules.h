#pragma once

#include <QWidget>

#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/ModelChoice.h"

class QLabel;
class QVariantAnimation;

namespace quellmar {
class Preferences;
struct RuleExample;
}

namespace quellmar::settings {

class Chevron;
class ClickableRow;
class SettingsNote;
class SettingsSwitch;

// One language's block of rules on the Corrections page: a header with the
// language, how many of its rules are on and a chevron, and, while open,
// one line per rule with its example and its switch. Opening and closing
// ease out over 0.16 s.
class LanguageRules : public QWidget {
  Q_OBJECT

 public:
  static constexpr int animationMilliseconds = 160;

  LanguageRules(CorrectionLanguage language, Preferences& preferences, QWidget* parent = nullptr);

  CorrectionLanguage language() const { return language_; }
  ClickableRow* header() const { return header_; }
  bool isExpanded() const;
  // Shows or hides the rules, easing when `animated`.
  void setExpanded(bool expanded, bool animated);
  QString summary() const;
  // The switches in the order of the language's examples.
  const std::vector<SettingsSwitch*>& switches() const { return switches_; }
  QWidget* rulesArea() const { return body_; }
  // Above the rules while the built-in model corrects the language: which of
  // the kinds it makes. The switches stay for a downloaded model.
  void showModelInUse(const ModelChoice& model);
  SettingsNote* modelNote() const { return modelNote_; }

 Q_SIGNALS:
  // The header was clicked.
  void toggleRequested();

 private:
  QWidget* ruleRow(const RuleExample& example);
  void showRules();

  CorrectionLanguage language_;
  Preferences& preferences_;
  ClickableRow* header_;
  QLabel* summary_;
  Chevron* chevron_;
  QWidget* body_;
  SettingsNote* modelNote_;
  std::vector<SettingsSwitch*> switches_;
  QVariantAnimation* animation_;
};

}  // namespace quellmar::settings
