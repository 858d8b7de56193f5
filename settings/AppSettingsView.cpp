/*
 * Builds the page with the two application lists and ties each to one setting in the preferences.
 * A change reads the current set, edits a copy and stores it whole; the list on screen then
 * follows by observing the same setting. A third section only states a fixed rule and has nothing
 * to edit.
 */
#include "settings/AppSettingsView.h"

#include <QVBoxLayout>

#include "app/Preferences.h"
#include "history/InstalledApp.h"
#include "settings/AppList.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsText.h"

namespace quellmar::settings {

namespace {

// Adding to and removing from one list setting, storing the whole set.
AppList::Actions listActions(const platform::Observable<BundleIDSet>& list, std::function<void(BundleIDSet)> store,
                             std::function<void()> reset) {
  // The setting is held by reference and read at each click, so a change made elsewhere in the
  // meantime is kept; it must outlive these actions. Adding b to {a, b} stores {a, b} again, and
  // removing an id that is not there also leaves the set as it was.
  return {[&list, store](const std::string& id) {
            BundleIDSet ids = list.get();
            ids.insert(id);
            store(std::move(ids));
          },
          [&list, store](const std::string& id) {
            BundleIDSet ids = list.get();
            ids.erase(id);
            store(std::move(ids));
          },
          std::move(reset)};
}

}  // namespace

// The preferences are held by reference and must outlive the view.
AppSettingsView::AppSettingsView(Preferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences) {
  auto* surface = new SettingsSurface(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(surface);

  denied_ = new AppList(
      {QStringLiteral("Never correct in"), std::nullopt, QStringLiteral("No exceptions. Quellmar corrects everywhere."),
       QStringLiteral("Never correct in these apps, or leave empty to correct everywhere.")},
      preferences_.deniedBundleIDs(),
      listActions(preferences_.deniedBundleIDs(), [this](BundleIDSet ids) { preferences_.setDeniedBundleIDs(ids); },
                  [this] { resetDeniedList(); }));
  // The null reset becomes an empty function, which is how AppList knows to make no Reset button.
  allowed_ = new AppList(
      {QStringLiteral("Only correct in"), QStringLiteral("Optional"),
       QStringLiteral("No apps. Quellmar corrects everywhere except the apps above."),
       QStringLiteral("Only correct in these apps, or leave empty to correct everywhere.")},
      preferences_.allowedBundleIDs(),
      listActions(preferences_.allowedBundleIDs(), [this](BundleIDSet ids) { preferences_.setAllowedBundleIDs(ids); },
                  nullptr));
  auto* ignored = new SettingsSection(QStringLiteral("Always ignored"));
  ignored->addRow(new SettingsText(
      std::nullopt, QStringLiteral("Quellmar never reads a password field, in any app, whatever these lists say.")));
  surface->addSection(denied_);
  surface->addSection(allowed_);
  surface->addSection(ignored);
}

// Replaces the whole set, so applications the user added are lost and removed defaults return.
void AppSettingsView::resetDeniedList() {
  preferences_.setDeniedBundleIDs(defaultDeniedAppIDs());
}

}  // namespace quellmar::settings
