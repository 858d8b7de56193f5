#pragma once

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quellmar::settings {

class InsetDivider;
class SettingsNote;

// A titled card of rows: the heading (title, and a small trailing text on
// the right), the card with a divider before every visible row but the
// first visible one, the buttons under the card, then the footer. A row
// that is hidden takes no room and no divider; the dividers follow as rows
// come and go.
class SettingsSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal cornerRadius = 8;

  // None: no heading row.
  explicit SettingsSection(const std::optional<QString>& title, QWidget* parent = nullptr);

  void setTrailing(const QString& trailing);
  void setFooter(const QString& footer);

  // The section takes `row` over.
  void addRow(QWidget* row);
  void insertRow(std::size_t index, QWidget* row);
  // Takes `row` and its divider out at once and deletes them soon after.
  void removeRow(QWidget* row);
  std::vector<QWidget*> rows() const;

  // Adds a button to the row under the card, left to right.
  void addAction(QWidget* action);
  // What follows stands at the right end of the buttons' row.
  void addActionStretch();

  // The dividers now drawn, top to bottom.
  std::vector<InsetDivider*> visibleDividers() const;
  QWidget* card() const { return card_; }
  SettingsNote* footer() const { return footer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateDividers();

  QLabel* title_ = nullptr;
  QLabel* trailing_ = nullptr;
  QWidget* card_;
  QVBoxLayout* cardRows_;
  QWidget* actions_;
  QHBoxLayout* actionRow_;
  SettingsNote* footer_;
  // Each row with the divider above it.
  std::vector<std::pair<QWidget*, InsetDivider*>> rows_;
};

}  // namespace quellmar::settings
