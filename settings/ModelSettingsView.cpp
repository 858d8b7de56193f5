/*
 * Shows the models as rows and turns clicks into changes of the application model. A click writes
 * a preference, starts or stops a download or asks for a removal, and the observers set up in the
 * constructor redraw the page from the values that result. showRows combines downloads, loading,
 * failures and the disk, while showDefaults and showInUse cover the default mark and the menu's
 * pick. No observer watches the disk, so showEvent and removalEnded read it again themselves.
 */
#include "settings/ModelSettingsView.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "platform/concurrency/Task.h"
#include "platform/ui/Binding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "pipeline/ModelLoadFailure.h"
#include "settings/ModelRow.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSurface.h"

namespace quellmar::settings {

namespace {

QString title(LocalModel model) { return ui::toQString(displayName(model)); }

QString note(LocalModel model) {
  switch (model) {
    case LocalModel::qwen35_2b: return QStringLiteral("Smallest, and much less accurate than Gemma");
    case LocalModel::gemma4_e2b: return QStringLiteral("Corrects more than the built-in corrector");
  }
  return {};
}

// The start of a local model's detail: what is on disk, or what went wrong
// the last time.
QString state(LocalModel model, std::optional<AppModel::ModelFailure> failure) {
  // A failure outranks what is on disk: a downloaded model that failed to load reads "Could not
  // load". An empty optional equals none of these values and falls through to the disk check.
  if (failure == AppModel::ModelFailure::download) return QStringLiteral("Download failed");
  if (failure == AppModel::ModelFailure::hubUnreachable)
    return QStringLiteral("Download failed: the model hub could not be reached");
  if (failure == AppModel::ModelFailure::noSpace) return QStringLiteral("Download failed: no space left");
  if (failure == AppModel::ModelFailure::load) return QStringLiteral("Could not load");
  if (isDownloaded(model)) return QStringLiteral("Downloaded");
  return ui::toQString(downloadSize(model)) + QStringLiteral(" download");
}

// Removes `model`, holding the application model while it waits; tells the
// page, if it is still there.
asio::awaitable<void> removing(std::shared_ptr<AppModel> app, LocalModel model, QPointer<ModelSettingsView> page,
                               std::function<void(const std::string*)> ended) {
  // The coroutine's own shared_ptr keeps the application model alive across this wait, even if the
  // page closes meanwhile.
  const std::expected<void, std::string> result = co_await app->removeModel(model);
  // `ended` captures the page as a bare pointer, so the QPointer, which turns null when the page
  // is destroyed, must be tested first. The error lives in this coroutine and is valid only during
  // the call.
  if (page) ended(result ? nullptr : &result.error());
}

}  // namespace

ModelSettingsView::ModelSettingsView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), onDevice_(new ModelRow(QStringLiteral("On-device"), false)) {
  auto* surface = new SettingsSurface(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(surface);
  auto* section = new SettingsSection(QStringLiteral("Default model"));
  section->setFooter(QStringLiteral("Default model for every language. Can be overridden per language in Languages."));
  surface->addSection(section);
  inUse_ = new SettingsNote(QString());
  inUse_->setObjectName(QStringLiteral("inUse"));
  // In line with the sections' footers.
  inUse_->setContentsMargins(2, 0, 2, 0);
  surface->addSection(inUse_);

  onDevice_->setDetail(QStringLiteral("Built in and dictionary-based, nothing to download"), false);
  // This page leaves the row in its initial ready state, so the click needs no check of the state.
  connect(onDevice_, &ModelRow::clicked, this, [this] { makeAppleDefault(); });
  section->addRow(onDevice_);
  for (LocalModel local : allCases<LocalModel>()) {
    // Made without a parent: addRow puts the row in the card's layout, which reparents it, and the
    // card then deletes it.
    auto* row = new ModelRow(title(local), true);
    rows_.emplace(local, row);
    // Only a model on disk becomes the default from here.
    connect(row, &ModelRow::clicked, this, [this, row, local] {
      if (row->state() == ModelRow::State::ready) makeLocalDefault(local);
    });
    connect(row, &ModelRow::downloadRequested, this, [this, local] { model_.startDownload(local); });
    connect(row, &ModelRow::stopRequested, this, [this, local] { model_.cancelDownload(local); });
    connect(row, &ModelRow::removeRequested, this, [this, local] { confirmRemove(local); });
    section->addRow(row);
  }

  // The observers come last, because their callbacks look models up in rows_ and write to inUse_,
  // which must exist by then.
  const auto rows = [this](const auto&) { showRows(); };
  const auto defaults = [this](const auto&) { showDefaults(); };
  // Downloads have a handler of their own, so that a mere progress change need not ask the disk
  // about every model.
  ui::observe(this, model_.downloads(), [this](const AppModel::Downloads& now) { showDownloads(now); });
  ui::observe(this, model_.loading(), rows);
  ui::observe(this, model_.modelFailures(), rows);
  // Failures feed the rows and also the note below them, which gives the reason a picked model
  // cannot correct.
  ui::observe(this, model_.modelFailures(), [this](const auto&) { showInUse(); });
  ui::observe(this, model_.modelOverride(), [this](const auto&) { showInUse(); });
  ui::observe(this, model_.preferences().backend(), defaults);
  ui::observe(this, model_.preferences().localModel(), defaults);
}

void ModelSettingsView::showDownloads(const std::map<LocalModel, double>& downloads) {
  std::set<LocalModel> now;
  for (const auto& [local, fraction] : downloads) now.insert(local);
  if (now != downloading_) return showRows(downloads);
  for (const auto& [local, fraction] : downloads) rows_.at(local)->setState(ModelRow::State::downloading, fraction);
}

void ModelSettingsView::showRows() { showRows(model_.downloads().get()); }

// Also refreshes downloading_, which showDownloads compares against. Without that, the next
// progress change would be judged against an old set and could move bars alone where whole rows
// must change.
void ModelSettingsView::showRows(const std::map<LocalModel, double>& downloads) {
  downloading_.clear();
  for (const auto& [local, fraction] : downloads) downloading_.insert(local);
  const std::set<LocalModel>& loading = model_.loading().get();
  const AppModel::ModelFailures& failures = model_.modelFailures().get();
  for (const auto& [local, row] : rows_) {
    // A download shows even while the model also loads.
    if (const auto download = downloads.find(local); download != downloads.end()) {
      row->setState(ModelRow::State::downloading, download->second);
    } else if (loading.contains(local)) {
      row->setState(ModelRow::State::loading);
    } else {
      // With no download or load under way the disk decides, and it is asked anew at every redraw.
      row->setState(isDownloaded(local) ? ModelRow::State::ready : ModelRow::State::notDownloaded);
    }
    const auto failure = failures.find(local);
    const std::optional<AppModel::ModelFailure> failed =
        failure == failures.end() ? std::nullopt : std::optional(failure->second);
    // Gives, for example, "Downloaded · Corrects more than the built-in corrector", or a detail
    // that starts with "Download failed" and is red when a failure is recorded.
    row->setDetail(state(local, failed) + QStringLiteral(" · ") + note(local), failed.has_value());
  }
}

// The stored local model counts only while the backend is local. makeAppleDefault leaves it
// stored, so no local row is marked then, although a local model is still remembered.
void ModelSettingsView::showDefaults() {
  const bool local = model_.preferences().backend().get() == CorrectorBackend::local;
  onDevice_->setDefault(!local);
  for (const auto& [each, row] : rows_) row->setDefault(local && model_.preferences().localModel().get() == each);
}

void ModelSettingsView::showInUse() {
  // The menu's pick is in force over the default marked above, and whatever
  // keeps it from correcting is said here too.
  const std::optional<ModelChoice> picked = model_.modelOverride().get();
  inUse_->setVisible(picked.has_value());
  if (!picked) return;
  QString text = QStringLiteral("In use now: ") + ui::toQString(picked->displayName()) +
                 QStringLiteral(", picked in the menu. Choosing a default here ends that.");
  const std::optional<LocalModel> local = picked->localModel();
  const auto& failures = model_.modelFailures().get();
  // A pick that is not a local model takes the end iterator too. One comparison then covers both
  // cases, and *local is read only when it holds a value.
  const auto failure = local ? failures.find(*local) : failures.end();
  if (failure != failures.end())
    text += QStringLiteral(" ") + QString::fromStdString(modelUnavailableMessage(*local, failure->second)) +
            QStringLiteral(" Corrections leave text alone until it is mended.");
  inUse_->setText(text);
  inUse_->setRole(failure != failures.end() ? ui::ColorRole::red : ui::ColorRole::secondary);
}

void ModelSettingsView::makeAppleDefault() {
  model_.preferences().setBackend(CorrectorBackend::appleOnDevice);
  applyDefault();
}

// Both preferences are written before applyDefault, so that the corrector is not set up with the
// local model stored before.
void ModelSettingsView::makeLocalDefault(LocalModel model) {
  model_.preferences().setBackend(CorrectorBackend::local);
  model_.preferences().setLocalModel(model);
  applyDefault();
}

// Just one of the two calls runs, so that a click does not set the corrector up twice.
void ModelSettingsView::applyDefault() {
  if (model_.modelOverride().get()) {
    model_.selectModelOverride(std::nullopt);
  } else {
    model_.configureCorrector();
  }
}

// open() returns at once, so the answer arrives through the finished signal. Only the trash button
// leads to remove; Cancel or closing the box changes nothing.
void ModelSettingsView::confirmRemove(LocalModel model) {
  QMessageBox* ask = ui::makeMessageBox(
      this, QStringLiteral("Remove ") + title(model) + QStringLiteral("?"),
      QStringLiteral("Its ") + ui::toQString(downloadSize(model)) +
          QStringLiteral(" of weights are moved to the Trash. Other apps sharing the Hugging Face cache lose them too, "
                         "and downloading again is the only way back."));
  QPushButton* trash = ask->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
  ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  connect(ask, &QMessageBox::finished, this, [this, ask, trash, model] {
    if (ask->clickedButton() == trash) remove(model);
  });
  ask->open();
}

// The buttons are disabled before the coroutine starts, so that the row cannot ask for a second
// removal while the first one waits. removalEnded enables them again.
void ModelSettingsView::remove(LocalModel model) {
  rows_.at(model)->setBusy(true);
  platform::spawn(model_.mainExecutor(),
                  removing(model_.shared_from_this(), model, this,
                           [this, model](const std::string* error) { removalEnded(model, error); }));
}

// Runs after success and failure alike; a null `error` means success. The row is usable and
// redrawn from the disk before the failure box opens, and the message is copied into a QString
// because the box outlives `error`.
void ModelSettingsView::removalEnded(LocalModel model, const std::string* error) {
  rows_.at(model)->setBusy(false);
  showRows();
  if (!error) return;
  QMessageBox* failed =
      ui::makeMessageBox(this, QStringLiteral("Could not remove ") + title(model), QString::fromStdString(*error));
  failed->addButton(QMessageBox::Ok);
  failed->open();
}

void ModelSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // What is on disk may have changed since.
  showRows();
}

}  // namespace quellmar::settings
