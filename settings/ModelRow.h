#pragma once

#include <QWidget>

#include "settings/ClickableRow.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quellmar::settings {

class SettingsNote;
class Spinner;

// One model on the Models page: its mark (filled when it is the default),
// its name and detail, and the control of its state: a bar and "Stop"
// while it downloads, a spinner while it loads, "Download" when it is not
// on disk, "Remove" when it is. A click makes it the default, only when it
// is ready. Assistive technologies see a radio button, checked when default.
class ModelRow : public ClickableRow {
  Q_OBJECT

 public:
  enum class State { downloading, ready, notDownloaded, loading };

  // `removable`: a local model, which offers "Download" and "Remove".
  ModelRow(const QString& title, bool removable, QWidget* parent = nullptr);

  State state() const { return state_; }
  // A progress change of a running download moves only the bar.
  void setState(State state, double progress = 0);
  void setDefault(bool isDefault);
  bool isDefault() const { return isOn(); }
  // `failure`: the detail tells what went wrong, in red.
  void setDetail(const QString& detail, bool failure);
  QString detail() const;
  // While a removal runs the buttons wait.
  void setBusy(bool busy);

  QProgressBar* progressBar() const { return progress_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* downloadButton() const { return download_; }
  QPushButton* removeButton() const { return remove_; }
  QWidget* loadingIndicator() const { return loading_; }

 Q_SIGNALS:
  void downloadRequested();
  void stopRequested();
  void removeRequested();

 private:
  void showMark();

  bool removable_;
  State state_ = State::ready;
  QLabel* mark_;
  SettingsNote* detail_;
  QProgressBar* progress_;
  QPushButton* stop_;
  QWidget* loading_;
  QPushButton* download_;
  QPushButton* remove_;
};

}  // namespace quellmar::settings
