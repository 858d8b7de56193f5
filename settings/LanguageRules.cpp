/*
 * Builds one language's collapsible block of correction switches and keeps it in step with the
 * stored settings. A click on a switch goes through changeLanguage into the preferences, and
 * showRules, which observes them, sets the switches and the summary from what is stored. A click
 * on the header only emits toggleRequested; the block opens or closes when setExpanded is called,
 * which moves the chevron and the height of the body together. Switches are matched to the
 * language's examples by position, so ruleRow must run once per example, in order, before
 * showRules.
 */
#include "settings/LanguageRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "app/Preferences.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/OnDeviceRules.h"
#include "pipeline/RuleExample.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Divider.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"
#include "settings/ClickableRow.h"
#include "settings/InsetDivider.h"
#include "settings/LanguageEntry.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsSwitch.h"

namespace quellmar::settings {

// The header's chevron, pointing right when closed and down when open.
class Chevron final : public QWidget {
 public:
  explicit Chevron(QWidget* parent) : QWidget(parent) {
    setFixedSize(12, 12);
    // Mouse events pass through to the header, so a press on the chevron counts as one on the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setAngle(qreal degrees) {
    angle_ = degrees;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rotation turns about the origin, so the origin moves to the centre first and the box is laid
    // around it, from -6 to 6 on both axes. An angle of 90 turns the symbol clockwise, from right
    // to down.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    const QRectF box(-width() / 2.0, -height() / 2.0, width(), height());
    ui::paintSymbol(painter, box, "chevron.right", ui::color(ui::ColorRole::tertiary, palette()));
  }

 private:
  qreal angle_ = 0;
};

namespace {

// A text of a rule line: one line, cut when it is too long.
ui::ElidedLabel* ruleText(const QString& text, int width, Qt::Alignment alignment, ui::ColorRole role,
                          QWidget* parent) {
  auto* label = new ui::ElidedLabel(text, Qt::ElideRight, parent);
  label->setFixedWidth(width);
  label->setAlignment(alignment | Qt::AlignVCenter);
  ui::setTextStyle(label, ui::TextStyle::callout, role);
  return label;
}

}  // namespace

// Members are initialised in the order the class declares them, so header_ exists before the label
// and chevron that take it as parent, and body_ before modelNote_.
LanguageRules::LanguageRules(CorrectionLanguage language, Preferences& preferences, QWidget* parent)
    : QWidget(parent), language_(language), preferences_(preferences),
      header_(new ClickableRow(ClickableRow::Kind::disclosure, this)), summary_(new QLabel(header_)),
      chevron_(new Chevron(header_)), body_(new QWidget(this)), modelNote_(new SettingsNote(QString(), true, body_)),
      animation_(new QVariantAnimation(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  column->addWidget(body_);

  const QString name = ui::toQString(displayName(language));
  header_->setAccessibleName(name);
  auto* heading = new QHBoxLayout(header_);
  settingsRow(heading);
  heading->setSpacing(8);
  heading->addWidget(new QLabel(name, header_), 0, Qt::AlignVCenter);
  heading->addStretch();
  ui::setTextStyle(summary_, ui::TextStyle::callout, ui::ColorRole::secondary);
  heading->addWidget(summary_, 0, Qt::AlignVCenter);
  heading->addWidget(chevron_, 0, Qt::AlignVCenter);
  connect(header_, &ClickableRow::clicked, this, &LanguageRules::toggleRequested);

  auto* rules = new QVBoxLayout(body_);
  rules->setContentsMargins(0, 0, 0, 0);
  rules->setSpacing(0);
  rules->addWidget(new ui::Divider(body_));
  auto* note = new QWidget(body_);
  auto* noteLine = new QHBoxLayout(note);
  noteLine->setContentsMargins(12, 8, 12, 4);
  // Adding the note to this layout moves it from body_ into the padded wrapper, which is the
  // parentWidget() that showModelInUse shows and hides.
  noteLine->addWidget(modelNote_);
  rules->addWidget(note);
  bool first = true;
  for (const RuleExample& example : examples(language)) {
    if (!first) rules->addWidget(new InsetDivider(body_));
    first = false;
    rules->addWidget(ruleRow(example));
  }
  body_->hide();

  animation_->setDuration(animationMilliseconds);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  // One value from 0 to 1 drives both parts: at 0.5 the chevron stands at 45 degrees and the body
  // is capped at half the height of its size hint.
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    const qreal open = value.toReal();
    chevron_->setAngle(90 * open);
    body_->setMaximumHeight(static_cast<int>(open * body_->sizeHint().height()));
  });
  // Lifting the cap lets the body take whatever height its rows need later. Hiding waits until
  // here, since a body hidden at the start would not be seen closing. Stopping an animation early
  // does not emit finished, so an interrupted run never gets here.
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (animation_->endValue().toReal() == 0) body_->hide();
  });

  // Observed last, because showRules indexes switches_, which the loop above fills.
  ui::observe(this, preferences_.languageSettings(), [this](const LanguageSettingsMap&) { showRules(); });
}

QWidget* LanguageRules::ruleRow(const RuleExample& example) {
  auto* row = new QWidget(body_);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 4, 12, 4);
  line->setSpacing(6);
  auto* bullet = new QLabel(QStringLiteral("•"), row);
  ui::setTextStyle(bullet, ui::TextStyle::callout, ui::ColorRole::secondary);
  line->addWidget(bullet);
  const QString title = ui::toQString(quellmar::title(example.rule, language_));
  // The texts have fixed widths, 130 for the title and 140 for each half of the example, so the
  // columns line up from row to row.
  line->addWidget(ruleText(title, 130, Qt::AlignLeft, ui::ColorRole::primary, row));
  line->addSpacing(8);
  line->addStretch();
  line->addWidget(ruleText(ui::toQString(example.before), 140, Qt::AlignRight, ui::ColorRole::secondary, row));
  auto* arrow = new QLabel(row);
  line->addWidget(arrow);
  line->addWidget(ruleText(ui::toQString(example.after), 140, Qt::AlignLeft, ui::ColorRole::primary, row));
  line->addSpacing(8);
  line->addStretch();
  auto* toggle = new SettingsSwitch(row);
  toggle->setAccessibleName(title);
  toggle->setAccessibleDescription(ui::toQString(example.before) + QStringLiteral(" → ") + ui::toQString(example.after));
  line->addWidget(toggle);
  switches_.push_back(toggle);
  // The pixmap has its colour and pixel ratio baked in, so the arrow is drawn inside the
  // appearance callback rather than once.
  ui::followAppearance(arrow, [arrow] {
    const qreal side = QFontMetricsF(ui::font(ui::TextStyle::caption)).ascent();
    arrow->setPixmap(ui::symbolPixmap("arrow.right", ui::color(ui::ColorRole::tertiary, arrow->palette()),
                                      {side, side}, arrow->devicePixelRatioF()));
  });
  // Copied out, so the handler, which outlives this call, does not hold on to the example.
  const CorrectionRule rule = example.rule;
  connect(toggle, &SettingsSwitch::clicked, this, [this, toggle, rule](bool on) {
    changeLanguage(preferences_, language_, [rule, on](LanguageSettings& entry) {
      if (on) {
        entry.allowedRules.insert(rule);
      } else {
        entry.allowedRules.erase(rule);
      }
    });
    // Reads the stored rules back, so the switch ends up showing what the settings hold and not
    // merely what was clicked.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(languageEntry(preferences_.languageSettings().get(), language_).allowedRules.contains(rule));
  });
  return row;
}

bool LanguageRules::isExpanded() const { return header_->isOn(); }

// The header's on state is the block's state and changes before the animation starts. During a run
// isExpanded therefore tells the target already, and a second call for the same target returns at
// once.
void LanguageRules::setExpanded(bool expanded, bool animated) {
  if (expanded == isExpanded()) return;
  header_->setOn(expanded);
  animation_->stop();
  if (!animated) {
    chevron_->setAngle(expanded ? 90 : 0);
    // Stopping a run can leave a partial height cap behind, and its finished handler will not lift
    // it, so it is lifted here.
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    body_->setVisible(expanded);
    return;
  }
  const qreal from = body_->isVisible() ? 1.0 : 0.0;
  body_->show();
  animation_->setStartValue(from);
  animation_->setEndValue(expanded ? 1.0 : 0.0);
  animation_->start();
}

QString LanguageRules::summary() const { return summary_->text(); }

// Shows the note only when the language has no local model, and returns before building the text
// otherwise. The wrapper is hidden with the note, because its margins of 8 above and 4 below would
// leave a gap over the rules.
void LanguageRules::showModelInUse(const ModelChoice& model) {
  modelNote_->parentWidget()->setVisible(!model.localModel());
  modelNote_->setVisible(!model.localModel());
  if (model.localModel()) return;
  // Named in the order of the switches below.
  const RuleSet made = onDeviceRules(language_);
  QStringList kinds;
  for (const RuleExample& example : examples(language_))
    if (made.contains(example.rule)) kinds << ui::toQString(quellmar::title(example.rule, language_)).toLower();
  QString list = kinds.join(QStringLiteral(", "));
  // Turns the last separator into a word: "a, b, c" becomes "a, b and c", while a single kind
  // stays as it is.
  if (kinds.size() > 1) list.replace(list.lastIndexOf(QStringLiteral(", ")), 2, QStringLiteral(" and "));
  modelNote_->setText(ui::toQString(displayName(language_)) +
                      QStringLiteral(" is corrected by the built-in model, which makes only ") + list +
                      QStringLiteral(" of these kinds. A downloaded model (under Models, or for one language under "
                                     "Languages) is asked for every kind switched on."));
}

void LanguageRules::showRules() {
  const LanguageSettingsMap& settings = preferences_.languageSettings().get();
  const auto found = settings.find(language_);
  std::size_t on = 0;
  const std::vector<RuleExample>& table = examples(language_);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const bool allowed = found != settings.end() && found->second.allowedRules.contains(table[i].rule);
    // Counts only rules that have an example, so the total in the summary matches the number of
    // switches: 3 allowed out of 5 gives "3 of 5".
    on += allowed ? 1 : 0;
    const QSignalBlocker quiet(switches_[i]);
    switches_[i]->setChecked(allowed);
  }
  QString text;
  if (on == table.size()) {
    text = QStringLiteral("All corrections");
  } else if (on == 0) {
    text = QStringLiteral("No corrections");
  } else {
    text = QString::number(on) + QStringLiteral(" of ") + QString::number(table.size());
  }
  summary_->setText(text);
  header_->setAccessibleDescription(text);
}

}  // namespace quellmar::settings
