/*
 * Puts the application's name in a label and paints its icon beside it. The constructor settles
 * name, icon and left margin once, and painting relies on that margin to keep the text clear of
 * the icon.
 */
#include "history/ui/AppCell.h"

#include <QHBoxLayout>
#include <QPainter>

#include "history/InstalledApp.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"

namespace quellmar::history_ui {

namespace {

constexpr int iconSide = 14;
constexpr int iconSpacing = 5;

}  // namespace

AppCell::AppCell(const std::optional<std::string>& bundleID, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  ui::ElidedLabel* label = nullptr;
  if (bundleID) {
    const InstalledApp app = InstalledApp::cached(*bundleID);
    name_ = ui::toQString(app.name);
    icon_ = app.icon;
    // Leaves 14 + 5 = 19 pixels free for the icon. Without an identifier there is no icon, and the
    // name starts at the edge.
    layout->setContentsMargins(iconSide + iconSpacing, 0, 0, 0);
    label = new ui::ElidedLabel(name_, Qt::ElideRight, this);
    ui::setTextStyle(label, ui::TextStyle::callout, ui::ColorRole::primary, QFont::Medium);
  } else {
    name_ = QStringLiteral("Unknown app");
    layout->setContentsMargins(0, 0, 0, 0);
    label = new ui::ElidedLabel(name_, Qt::ElideRight, this);
    ui::setTextStyle(label, ui::TextStyle::callout, ui::ColorRole::secondary);
  }
  layout->addWidget(label);
  label_ = label;
}

void AppCell::paintEvent(QPaintEvent*) {
  if (!icon_) return;
  QPainter painter(this);
  // Centred on the label: with its centre at y = 10, the icon runs from 3 to 17.
  const QRectF target(0, label_->geometry().center().y() - iconSide / 2.0, iconSide, iconSide);
  // The pixmap may hold more pixels than the target on a dense screen, so its full rectangle is
  // scaled into it.
  const QPixmap pixmap = ui::appIconPixmap(*icon_, {iconSide, iconSide}, devicePixelRatioF(),
                                           ui::color(ui::ColorRole::secondary, palette()));
  painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

}  // namespace quellmar::history_ui
