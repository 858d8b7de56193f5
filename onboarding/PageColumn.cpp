#include "onboarding/PageColumn.h"

#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "onboarding/AppIconMark.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int sideMargin = 34;
constexpr int welcomeTop = 76;
constexpr int pageTop = 30;
constexpr int bottomMargin = 10;
constexpr int spacing = 18;
constexpr int subtitleWidth = 400;
// Under the icon: its 6 points and the column's spacing, which the glow
// fills (box layouts leave no spacing beside a spacer).
constexpr int underIcon = 6 + spacing;
static_assert(underIcon == static_cast<int>(AppIconMark::glow));

QLabel* centredLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

}  // namespace

PageColumn::PageColumn(OnboardingPage page, QWidget* content, QWidget* parent)
    : QWidget(parent),
      title_(centredLabel(ui::toQString(onboarding::title(page)), this)),
      subtitle_(centredLabel(ui::toQString(onboarding::subtitle(page)), this)) {
  ui::followAppearance(title_, [this] { title_->setFont(ui::systemFont(22, QFont::Bold)); });
  ui::setTextStyle(subtitle_, ui::TextStyle::subheadline, ui::ColorRole::secondary);

  const bool welcome = page == OnboardingPage::welcome;
  const int glow = static_cast<int>(AppIconMark::glow);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(sideMargin, welcome ? welcomeTop - glow : pageTop, sideMargin, bottomMargin);
  column->setSpacing(spacing);
  if (welcome) {
    const int side = static_cast<int>(AppIconMark::side) + 2 * glow;
    icon_ = new QSpacerItem(side, side, QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addItem(icon_);
  }
  auto* header = new QVBoxLayout;
  header->setSpacing(8);
  header->addWidget(title_);
  // In a row of its own, so that its height is asked for its own width.
  auto* subtitleRow = new QHBoxLayout;
  subtitleRow->addStretch(1);
  subtitleRow->addWidget(subtitle_);
  subtitleRow->addStretch(1);
  header->addLayout(subtitleRow);
  column->addLayout(header);
  if (content) {
    content->setParent(this);
    column->addWidget(content);
  }
  column->addStretch(1);
}

// A wrapping label takes its width from its text unless told: as wide as
// the column allows, up to 400.
void PageColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  subtitle_->setFixedWidth(std::min(subtitleWidth, width() - 2 * sideMargin));
}

QRect PageColumn::iconArea() const { return icon_ ? icon_->geometry() : QRect(); }

void PageColumn::paintEvent(QPaintEvent*) {
  if (!icon_) return;
  QPainter painter(this);
  AppIconMark::paint(painter, iconArea(), palette());
}

}  // namespace quellmar::onboarding
