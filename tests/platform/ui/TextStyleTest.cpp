/*
 * Checks that text styles are scaled from the application's font, whether that is set in points or
 * in pixels, and that a styled label follows when the font changes. Sizes are given on a scale
 * with a 13-point body, so each expected size is the desktop size times the style's size divided
 * by 13.
 */
#include "platform/ui/TextStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "platform/ui/Appearance.h"

namespace quellmar::ui {
namespace {

// Restores the application's font at the end of a test.
class TextStyleTest : public ::testing::Test {
 protected:
  ~TextStyleTest() override { QApplication::setFont(original); }
  // Copied when the fixture is built, before a test sets another font.
  const QFont original = QApplication::font();
};

TEST_F(TextStyleTest, StylesAreRatiosOfTheDesktopFont) {
  struct Case {
    TextStyle style;
    qreal points;  // on the 13-point body scale
    QFont::Weight weight;
  };
  const Case cases[] = {
      {TextStyle::largeTitle, 26, QFont::Normal}, {TextStyle::title3, 15, QFont::Normal},
      {TextStyle::headline, 13, QFont::DemiBold}, {TextStyle::body, 13, QFont::Normal},
      {TextStyle::callout, 12, QFont::Normal},    {TextStyle::subheadline, 11, QFont::Normal},
      {TextStyle::caption, 10, QFont::Normal},
  };
  // 13 gives the scale's own sizes, and the others show the ratio at work: a caption at 20 points
  // is 20 * 10 / 13, about 15.38.
  for (const qreal desktopPoints : {9.0, 13.0, 20.0}) {
    QFont desktop(QStringLiteral("DejaVu Sans"));
    desktop.setPointSizeF(desktopPoints);
    QApplication::setFont(desktop);
    for (const Case& c : cases) {
      const QFont styled = font(c.style);
      EXPECT_NEAR(styled.pointSizeF(), desktopPoints * c.points / 13, 0.01) << c.points << " at " << desktopPoints;
      EXPECT_EQ(styled.weight(), c.weight);
      EXPECT_EQ(styled.family(), desktop.family());
    }
  }
}

TEST_F(TextStyleTest, ADesktopFontInPixelsScalesInPixels) {
  QFont desktop(QStringLiteral("DejaVu Sans"));
  // A font set in pixels has no point size to scale. 26 is twice the body's 13, so a caption of 10
  // becomes 20 pixels and a size of 11 becomes 22.
  desktop.setPixelSize(26);
  QApplication::setFont(desktop);
  EXPECT_EQ(font(TextStyle::caption).pixelSize(), 20);
  EXPECT_EQ(systemFont(11, QFont::Medium).pixelSize(), 22);
  EXPECT_EQ(systemFont(11, QFont::Medium).weight(), QFont::Medium);
}

TEST_F(TextStyleTest, StyledTextFollowsTheDesktopFont) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("Caption"), &window);
  setTextStyle(label, TextStyle::caption, ColorRole::secondary);
  QFont bigger = original;
  bigger.setPointSizeF(26);
  QApplication::setFont(bigger);
  // 26 * 10 / 13 = 20, reached without styling the label again.
  EXPECT_NEAR(label->font().pointSizeF(), 20, 0.01);
}

}  // namespace
}  // namespace quellmar::ui
