#include "platform/ui/Colors.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QLabel>

#include "Appearance.h"
#include "platform/ui/Appearance.h"

namespace quellmar::ui {
namespace {

using quellmar::testing::Appearance;
using quellmar::testing::useAppearance;

class ColorsTest : public ::testing::Test {
 protected:
  ~ColorsTest() override { useAppearance(Appearance::light); }
};

TEST_F(ColorsTest, RolesComeFromThePalette) {
  for (const Appearance appearance : quellmar::testing::allAppearances) {
    useAppearance(appearance);
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::WindowText);
    EXPECT_EQ(isDark(palette), appearance == Appearance::dark);
    // The text roles are the window text at falling strengths.
    qreal previous = 1.01;
    for (const ColorRole role : {ColorRole::primary, ColorRole::secondary, ColorRole::tertiary, ColorRole::quinary}) {
      const QColor c = color(role, palette);
      EXPECT_EQ(c.rgb(), text.rgb());
      EXPECT_LT(c.alphaF(), previous);
      previous = c.alphaF();
    }
    EXPECT_EQ(color(ColorRole::textBackground, palette), palette.color(QPalette::Base));
    EXPECT_EQ(color(ColorRole::accent, palette), palette.color(QPalette::Highlight));
    EXPECT_EQ(color(ColorRole::separator, palette).rgb(), text.rgb());
  }
}

// Secondary text must stay readable: at least 4.5:1 against the window.
TEST_F(ColorsTest, SecondaryTextKeepsItsContrastInBothLooks) {
  const auto luminance = [](QColor c) {
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  for (const Appearance appearance : quellmar::testing::allAppearances) {
    useAppearance(appearance);
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor secondary = color(ColorRole::secondary, palette);
    // The secondary colour as drawn over the window.
    const qreal a = secondary.alphaF();
    const QColor drawn = QColor::fromRgbF(static_cast<float>(secondary.redF() * a + window.redF() * (1 - a)),
                                          static_cast<float>(secondary.greenF() * a + window.greenF() * (1 - a)),
                                          static_cast<float>(secondary.blueF() * a + window.blueF() * (1 - a)));
    const qreal lighter = std::max(luminance(drawn), luminance(window));
    const qreal darker = std::min(luminance(drawn), luminance(window));
    EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5) << quellmar::testing::appearanceName(appearance);
  }
}

TEST_F(ColorsTest, StyledTextFollowsAPaletteChange) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("Secondary"), &window);
  setTextStyle(label, TextStyle::callout, ColorRole::secondary);
  const QColor lightText = label->palette().color(QPalette::WindowText);
  useAppearance(Appearance::dark);
  const QColor darkText = label->palette().color(QPalette::WindowText);
  EXPECT_NE(lightText.rgb(), darkText.rgb());
  EXPECT_EQ(darkText, color(ColorRole::secondary, QApplication::palette()));
  // The rest of the label's palette is the dark one too.
  EXPECT_EQ(label->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

TEST_F(ColorsTest, FollowingEndsWithTheWidget) {
  int applied = 0;
  {
    QWidget widget;
    followAppearance(&widget, [&] { ++applied; });
    EXPECT_EQ(applied, 1);
    useAppearance(Appearance::dark);
    EXPECT_GE(applied, 2);
  }
  const int before = applied;
  useAppearance(Appearance::light);
  EXPECT_EQ(applied, before);
}

}  // namespace
}  // namespace quellmar::ui
