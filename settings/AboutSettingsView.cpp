/*
 * Builds the About page once, in the constructor, as a column of sections, and keeps pointers to
 * the widgets that can change later. Each time the page is shown, it asks again whether updates
 * can be checked and whether the licence file exists, and adjusts the button and the two licence
 * rows. Web links and the licence file open through the same helper, which logs a failure and
 * shows nothing on the page.
 */
#include "settings/AboutSettingsView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "app/OpenURL.h"
#include "app/UpdateController.h"
#include "platform/bundle/AppDisplayName.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/bundle/InfoDictionary.h"
#include "platform/log/Logger.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/LinkButton.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsText.h"

namespace quellmar::settings {

namespace {

constexpr int iconSize = 44;

// Gives "?" when the dictionary is not an object, lacks the key, or holds something other than a
// string there: a build stored as the number 27 shows as "?", one stored as "27" as itself.
QString infoString(const nlohmann::json& info, const char* key) {
  if (!info.is_object()) return QStringLiteral("?");
  const auto found = info.find(key);
  return found != info.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                   : QStringLiteral("?");
}

// The three addresses, made once.
struct Links {
  QUrl website{QString::fromUtf8(platform::build_info::websiteAddress)};
  // The leading slash replaces the whole path of the website address, so a path "/en/home" becomes
  // "/privacy", not "/en/privacy". Members are initialised in the order they are declared, so
  // website must stay above this line.
  QUrl privacy = website.resolved(QUrl(QStringLiteral("/privacy")));
  QUrl source{QString::fromUtf8(platform::build_info::sourceAddress)};
};

const Links& links() {
  // Made at the first call, not when the program starts.
  static const Links shared;
  return shared;
}

// Through the link opener, so that the program it starts does not inherit
// the application's blocked termination signals.
void openThroughDesktop(const QUrl& url) {
  // Fully encoded, so that a space in a file path travels as "%20" and the address stays one valid
  // URL.
  const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
  if (auto opened = openLink(text); !opened)
    platform::Logger::app().error("Could not open {}: {}", text, opened.error());
}

SettingsLine* linkLine(const QString& title, const QUrl& url) {
  auto* line = new SettingsLine(title);
  const QString shown = linkDisplayString(url);
  auto* link = new ui::LinkButton(shown);
  link->setTrailingSymbol("arrow.up.forward");
  // The address is copied into the handler, which runs long after this function has returned.
  QObject::connect(link, &QPushButton::clicked, link, [url] { openThroughDesktop(url); });
  line->addControl(link, link);
  // Puts the row's title before the address, so that a screen reader on the link also says what
  // the address is for.
  link->setAccessibleName(title + QStringLiteral(", ") + shown);
  return line;
}

}  // namespace

QString versionText(const nlohmann::json& info) {
  return QStringLiteral("Version ") + infoString(info, "CFBundleShortVersionString") + QStringLiteral(" (") +
         infoString(info, "CFBundleVersion") + QStringLiteral(")");
}

// Scheme, port, query and fragment are left out when there is a host, so the text is for reading
// and cannot stand in for the address itself. An address without a host, such as that of a local
// file, is shown whole.
QString linkDisplayString(const QUrl& url) {
  if (url.host().isEmpty()) return url.toString(QUrl::FullyEncoded);
  const QString path = url.path(QUrl::FullyEncoded);
  return url.host(QUrl::FullyEncoded) + (path.isEmpty() || path == QStringLiteral("/") ? QString() : path);
}

// The view keeps `updates` as a plain pointer and uses it on clicks and whenever the page is
// shown, so the controller must outlive the view.
AboutSettingsView::AboutSettingsView(UpdateController* updates, std::function<void()> showOnboarding,
                                     std::optional<std::filesystem::path> resources, QWidget* parent)
    : QWidget(parent), updates_(updates), showOnboarding_(std::move(showOnboarding)), resources_(std::move(resources)) {
  auto* surface = new SettingsSurface(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(surface);

  auto* top = new SettingsSection(std::nullopt);
  top->addRow(header());
  surface->addSection(top);
  surface->addSection(linksSection());

  auto* setup = new SettingsSection(QStringLiteral("Setup"));
  auto* tour = new SettingsLine(QStringLiteral("Setup tour"));
  tour->setNote(QStringLiteral(
      "The pages from the first launch: what the keys do, which languages Quellmar corrects, and how to undo a "
      "correction."));
  showTour_ = new QPushButton(QStringLiteral("Show"));
  connect(showTour_, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so without a callback the button does nothing.
    if (showOnboarding_) showOnboarding_();
  });
  tour->addControl(showTour_);
  setup->addRow(tour);
  surface->addSection(setup);

  auto* privacy = new SettingsSection(QStringLiteral("Privacy"));
  privacy->addRow(new SettingsText(
      QStringLiteral("Nothing leaves your computer"),
      QStringLiteral("Corrections run on a model on this machine. Your text never leaves it, and there is no account.")));
  surface->addSection(privacy);
}

QWidget* AboutSettingsView::header() {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  settingsRow(line);
  line->setSpacing(12);
  auto* icon = new QLabel(row);
  icon->setFixedSize(iconSize, iconSize);
  // The pixmap is set inside the callback, so that it can be drawn again when the appearance
  // changes. It asks for the screen's scale each time: at a ratio of 2 the icon of 44 wants 88 by
  // 88 pixels.
  ui::followAppearance(icon, [icon] {
    icon->setPixmap(ui::applicationIcon().pixmap(QSize(iconSize, iconSize), icon->devicePixelRatioF()));
  });
  line->addWidget(icon, 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  auto* name = new QLabel(ui::toQString(platform::appDisplayName()), row);
  ui::setTextStyle(name, ui::TextStyle::headline);
  auto* version = new QLabel(versionText(platform::mainBundleInfo()), row);
  ui::setTextStyle(version, ui::TextStyle::callout, ui::ColorRole::secondary);
  version_ = version;
  names->addWidget(name);
  names->addWidget(version);
  line->addLayout(names);
  // The two lines stay together, centred beside the icon.
  line->setAlignment(names, Qt::AlignVCenter);
  line->addSpacing(8);
  line->addStretch();
  // Without a controller the button pointer stays null, which showEvent tests. The click handler
  // needs no test of its own, because the button exists only when updates_ is set.
  if (updates_) {
    checkForUpdates_ = new QPushButton(QStringLiteral("Check for Updates…"), row);
    connect(checkForUpdates_, &QPushButton::clicked, this, [this] { updates_->checkForUpdates(); });
    line->addWidget(checkForUpdates_, 0, Qt::AlignVCenter);
  }
  return row;
}

// Makes both licence rows, the one with the button and the red notice, and lets showLicences
// choose which is visible.
QWidget* AboutSettingsView::linksSection() {
  auto* section = new SettingsSection(QStringLiteral("Links"));
  section->addRow(linkLine(QStringLiteral("Website"), links().website));
  section->addRow(linkLine(QStringLiteral("Privacy"), links().privacy));
  section->addRow(linkLine(QStringLiteral("Source"), links().source));
  licences_ = new SettingsLine(QStringLiteral("Open-source licences"));
  auto* open = new QPushButton(QStringLiteral("Open"));
  connect(open, &QPushButton::clicked, this, [this] {
    // Looks for the file again at the click, since it may have gone after the row was shown; the
    // click then does nothing.
    if (const auto file = acknowledgements())
      openThroughDesktop(QUrl::fromLocalFile(QString::fromStdString(file->string())));
  });
  licences_->addControl(open);
  section->addRow(licences_);
  missingLicences_ =
      new SettingsText(QStringLiteral("Open-source licences"), QStringLiteral("The licence notices are missing from this build."));
  ui::setTextStyle(missingLicences_->title(), ui::TextStyle::body, ui::ColorRole::red);
  missingLicences_->text()->setRole(ui::ColorRole::red);
  section->addRow(missingLicences_);
  // Must come after both rows are made, because it uses both pointers without a test.
  showLicences();
  return section;
}

std::optional<std::filesystem::path> AboutSettingsView::acknowledgements() const {
  if (!resources_) return std::nullopt;
  std::filesystem::path file = *resources_ / "Acknowledgements.txt";
  std::error_code error;
  // The overload with an error code does not throw. A path that cannot be examined counts as
  // missing, and so does a folder of that name.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

// Exactly one of the two rows is shown, whatever state they were in before.
void AboutSettingsView::showLicences() {
  const bool present = acknowledgements().has_value();
  licences_->setVisible(present);
  missingLicences_->setVisible(!present);
}

void AboutSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The updater says each time whether it can check now.
  if (checkForUpdates_) checkForUpdates_->setEnabled(updates_->updater().canCheckForUpdates());
  // The rows were first set in the constructor; checking again lets a file that appeared or
  // vanished since then change them without rebuilding the page.
  showLicences();
  // Asks whether the notice would show within this view, which does not depend on whether the
  // window around it is on screen yet. The error is logged at each showing, not at construction.
  if (missingLicences_->isVisibleTo(this))
    platform::Logger::app().error("Acknowledgements.txt is missing from the bundle");
}

}  // namespace quellmar::settings
