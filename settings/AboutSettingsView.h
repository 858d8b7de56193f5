#pragma once

#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class QPushButton;

namespace quellmar {
class UpdateController;
}

namespace quellmar::settings {

class SettingsLine;
class SettingsText;

// "Version 1.4 (27)" from an information dictionary, "?" for a version or
// build it lacks.
QString versionText(const nlohmann::json& info);

// What a link row shows of its address: the host, and the path unless it
// is empty or "/"; the whole address when it has no host.
QString linkDisplayString(const QUrl& url);

// The "About" tab: the application, its version, the links, the licence
// notices, the setup tour and a word on privacy.
class AboutSettingsView : public QWidget {
  Q_OBJECT

 public:
  // Without `updates` there is no update button; `resources` is the folder
  // that should hold Acknowledgements.txt.
  AboutSettingsView(UpdateController* updates, std::function<void()> showOnboarding,
                    std::optional<std::filesystem::path> resources, QWidget* parent = nullptr);

  QWidget* versionLabel() const { return version_; }
  SettingsLine* licencesLine() const { return licences_; }
  SettingsText* missingLicences() const { return missingLicences_; }
  QPushButton* showTourButton() const { return showTour_; }
  // Null without update checks.
  QPushButton* checkForUpdatesButton() const { return checkForUpdates_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* header();
  QWidget* linksSection();
  std::optional<std::filesystem::path> acknowledgements() const;
  void showLicences();

  UpdateController* updates_;
  std::function<void()> showOnboarding_;
  std::optional<std::filesystem::path> resources_;
  QWidget* version_ = nullptr;
  SettingsLine* licences_ = nullptr;
  SettingsText* missingLicences_ = nullptr;
  QPushButton* showTour_ = nullptr;
  QPushButton* checkForUpdates_ = nullptr;
};

}  // namespace quellmar::settings
