#pragma once

#include <QWidget>

#include <map>
#include <set>
#include <string>

#include "pipeline/LocalModel.h"

namespace quellmar {
class AppModel;
}

namespace quellmar::settings {

class ModelRow;
class SettingsNote;

// The "Models" tab: which model corrects by default, the on-device one or a
// local one on disk, and the local models' downloads and removal. Every
// row is worked out from the application model and the disk; the page
// keeps nothing of its own.
class ModelSettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit ModelSettingsView(AppModel& model, QWidget* parent = nullptr);

  ModelRow* onDeviceRow() const { return onDevice_; }
  ModelRow* row(LocalModel model) const { return rows_.at(model); }
  // Under the rows: the model picked in the status menu, while one is, and
  // what keeps it from correcting.
  SettingsNote* inUseNote() const { return inUse_; }

  void makeAppleDefault();
  void makeLocalDefault(LocalModel model);
  // Asks first, then moves the model's files to the Trash.
  void confirmRemove(LocalModel model);
  // What a change of the downloads redraws: the bars alone while the same
  // models download, every row when one starts or ends.
  void showDownloads(const std::map<LocalModel, double>& downloads);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Makes the settings' choice the one in force: the status menu's
  // override goes, and the corrector is rebuilt once.
  void applyDefault();
  void showRows();
  void showRows(const std::map<LocalModel, double>& downloads);
  void showDefaults();
  void showInUse();
  void remove(LocalModel model);
  void removalEnded(LocalModel model, const std::string* error);

  AppModel& model_;
  ModelRow* onDevice_;
  std::map<LocalModel, ModelRow*> rows_;
  SettingsNote* inUse_ = nullptr;
  // The models whose bars show.
  std::set<LocalModel> downloading_;
};

}  // namespace quellmar::settings
