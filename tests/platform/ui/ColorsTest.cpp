/*
 * Checks that the colours of the interface come from the application's palette and follow it when
 * the appearance changes. The fixture's tests switch the appearance and then compare colours with
 * palette entries, or measure them with contrastRatio, which is itself checked against known
 * ratios here. The last two tests cover widgets that restyle themselves, and that this stops when
 * the widget is destroyed.
 */
#include "platform/ui/Colors.h"

#include <gtest/gtest.h>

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
  // The appearance belongs to the whole application, so it is set back for the next test, even
  // when an assertion has ended this one early.
  ~ColorsTest() override { useAppearance(Appearance::light); }
};

TEST_F(ColorsTest, RolesComeFromThePalette) {
  for (const Appearance appearance : quellmar::testing::allAppearances) {
    useAppearance(appearance);
    // Read after the switch, since a QPalette is a value and one taken earlier would keep the old
    // colours.
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::WindowText);
    EXPECT_EQ(isDark(palette), appearance == Appearance::dark);
    // The text roles are the window text at falling strengths.
    qreal previous = 1.01;
    // The start of 1.01 lies above the highest possible alpha, so the first role passes even when
    // fully opaque; after that each alpha must be lower than the one before.
    for (const ColorRole role : {ColorRole::primary, ColorRole::secondary, ColorRole::tertiary, ColorRole::quinary}) {
      const QColor c = color(role, palette);
      // rgb() leaves the alpha out, so this compares the colour alone; the strength is checked
      // next.
      EXPECT_EQ(c.rgb(), text.rgb());
      EXPECT_LT(c.alphaF(), previous);
      previous = c.alphaF();
    }
    EXPECT_EQ(color(ColorRole::textBackground, palette), palette.color(QPalette::Base));
    EXPECT_EQ(color(ColorRole::accent, palette), palette.color(QPalette::Highlight));
    EXPECT_EQ(color(ColorRole::separator, palette).rgb(), text.rgb());
  }
}

TEST(ContrastRatio, IsTheRatioOfTheRelativeLuminancesEitherWayRound) {
  // The lighter colour goes on top, with 0.05 added to both luminances: white and black give 1.05
  // / 0.05 = 21 in either order, and a colour against itself gives 1.
  const struct {
    QColor a, b;
    qreal ratio;
  } cases[] = {
      {Qt::black, Qt::white, 21},
      {Qt::white, Qt::black, 21},
      {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
      {QColor(0x1e, 0x1e, 0x1e), QColor(0xdc, 0xda, 0xd5), 11.93},
      {QColor(0x30, 0x8c, 0xf6), QColor(0x30, 0x8c, 0xf6), 1},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.05) << c.a.name().toStdString() << " on " << c.b.name().toStdString();
}

// Secondary text must stay readable: at least 4.5:1 against the window.
TEST_F(ColorsTest, SecondaryTextKeepsItsContrastInBothLooks) {
  for (const Appearance appearance : quellmar::testing::allAppearances) {
    useAppearance(appearance);
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor secondary = color(ColorRole::secondary, palette);
    // The secondary colour as drawn over the window.
    const qreal a = secondary.alphaF();
    // The role carries its strength as alpha, so it is blended with the window before measuring.
    // With an alpha of 0.7, a channel of 0 over a window of 1 is drawn as 0 * 0.7 + 1 * 0.3 = 0.3.
    const QColor drawn = QColor::fromRgbF(static_cast<float>(secondary.redF() * a + window.redF() * (1 - a)),
                                          static_cast<float>(secondary.greenF() * a + window.greenF() * (1 - a)),
                                          static_cast<float>(secondary.blueF() * a + window.blueF() * (1 - a)));
    EXPECT_GE(contrastRatio(drawn, window), 4.5) << quellmar::testing::appearanceName(appearance);
  }
}

TEST_F(ColorsTest, StyledTextFollowsAPaletteChange) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("Secondary"), &window);
  setTextStyle(label, TextStyle::callout, ColorRole::secondary);
  const QColor lightText = label->palette().color(QPalette::WindowText);
  // The label is not styled again after this, so the change has to reach it through what
  // setTextStyle set up.
  useAppearance(Appearance::dark);
  const QColor darkText = label->palette().color(QPalette::WindowText);
  EXPECT_NE(lightText.rgb(), darkText.rgb());
  // Unlike the rgb() comparison above, this one includes the alpha, so the role's strength must
  // survive the switch too.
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
    // At least one more call; how many calls one switch causes is left open.
    EXPECT_GE(applied, 2);
  }
  const int before = applied;
  useAppearance(Appearance::light);
  EXPECT_EQ(applied, before);
}

}  // namespace
}  // namespace quellmar::ui
