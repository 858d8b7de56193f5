/*
 * Checks the small tinted symbols and the application icons. A helper draws each symbol at two
 * pixel ratios and counts the pixels it covers; it runs once with the installed icon theme and
 * once with the theme switched off, so both sources are held to the same demands. For application
 * icons the tests follow the choice between a file, the theme, the program's own icon and a
 * question mark for whatever cannot be found.
 */
#include "platform/ui/Symbol.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>

#include "platform/bundle/BuildInfo.h"
#include "support/TemporaryFolder.h"

namespace quellmar::ui {
namespace {

const char* const windowSymbols[] = {"checkmark.circle.fill", "chevron.up.chevron.down", "clock.arrow.circlepath",
                                     "exclamationmark.triangle.fill", "minus.circle", "questionmark.app"};

// How many pixels the symbol covers, failing on any that is not `tint`.
int coveredPixels(const QPixmap& pixmap, const QColor& tint) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int covered = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() < 64) continue;  // edges blend into transparency
      ++covered;
      // The tolerance allows for rounding when a pixel has been stored multiplied by its alpha: at
      // alpha 64 a red of 220 is stored as 55 and read back as 219.
      EXPECT_NEAR(pixel.red(), tint.red(), 3) << x << "," << y;
      EXPECT_NEAR(pixel.green(), tint.green(), 3) << x << "," << y;
      EXPECT_NEAR(pixel.blue(), tint.blue(), 3) << x << "," << y;
    }
  return covered;
}

// Switches the icon theme off for one test, leaving our own SVGs.
class WithoutIconTheme {
 public:
  // The members are initialized before this body runs, so paths_ and name_ already hold the
  // settings that the two calls replace.
  WithoutIconTheme() {
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QStringLiteral("none"));
  }
  ~WithoutIconTheme() {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(name_);
  }

 private:
  const QStringList paths_ = QIcon::themeSearchPaths();
  const QString name_ = QIcon::themeName();
};

// Returns void because ASSERT_FALSE needs that; a failed assertion there ends this function and
// not the calling test.
void expectEverySymbolDrawnInItsTint() {
  const QColor tint(220, 40, 40);
  for (const char* name : windowSymbols) {
    for (const qreal ratio : {1.0, 2.0}) {
      const QPixmap pixmap = symbolPixmap(name, tint, {14, 14}, ratio);
      ASSERT_FALSE(pixmap.isNull()) << name;
      // size() counts device pixels: 14 by 14 at ratio 2 is 28 by 28.
      EXPECT_EQ(pixmap.size(), QSize(14, 14) * ratio) << name;
      EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
      // The limit grows with the area: more than 6 pixels at ratio 1 and more than 24 at ratio 2.
      EXPECT_GT(coveredPixels(pixmap, tint), 6 * ratio * ratio) << name << " is nearly empty";
    }
  }
}

TEST(Symbol, EverySymbolIsDrawnInItsTintFromTheIconTheme) {
  // Without an installed theme the drawing could not come from one and this test would prove
  // nothing, so it stops here.
  ASSERT_FALSE(QIcon::fromTheme(QStringLiteral("dialog-warning-symbolic")).isNull()) << "no icon theme installed";
  expectEverySymbolDrawnInItsTint();
}

TEST(Symbol, OurOwnDrawingsStandInWithoutAnIconTheme) {
  // Needs its name: an unnamed temporary would be destroyed at the end of this statement and bring
  // the theme back before the drawing starts.
  const WithoutIconTheme none;
  expectEverySymbolDrawnInItsTint();
}

TEST(Symbol, UnknownNamesDrawNothing) {
  EXPECT_FALSE(hasSymbol("gearshape.unknown"));
  EXPECT_TRUE(symbolPixmap("gearshape.unknown", Qt::black, {16, 16}, 1).isNull());
  EXPECT_TRUE(hasSymbol("minus.circle"));
}

TEST(Symbol, PaintedAtTheRatioOfTheDevice) {
  // 40 by 20 points at ratio 2, thus 80 by 40 pixels.
  QImage canvas(QSize(40, 20) * 2, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(2);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  paintSymbol(painter, QRectF(0, 0, 40, 20), "minus.circle", QColor(0, 120, 0));
  // The painter is active on the canvas until here, so it is ended before the image is read.
  painter.end();
  // A 20-point square in the middle: 10 to 30 points, 20 to 60 pixels.
  const QImage plain = canvas.convertToFormat(QImage::Format_ARGB32);
  // The loop counts in pixels: columns 20 to 59 are the middle square, and a covered pixel left or
  // right of them is outside.
  int inside = 0, outside = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixelColor(x, y).alpha() < 64) continue;
      (x >= 20 && x < 60 ? inside : outside)++;
    }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
}

TEST(AppIcon, ThemeFileAndTheQuestionMarkInstead) {
  const QColor tint(90, 90, 90);
  TemporaryFolder folder;
  const QString file = QString::fromStdString((folder.path() / "app.png").string());
  QImage square(32, 32, QImage::Format_ARGB32);
  square.fill(QColor(10, 200, 30));
  ASSERT_TRUE(square.save(file));

  const QPixmap fromFile = appIconPixmap({platform::AppIcon::Source::filePath, file.toStdString()}, {14, 14}, 2, tint);
  EXPECT_EQ(fromFile.size(), QSize(28, 28));
  // An icon from a file keeps its own colours: the middle is the file's green and not the grey
  // tint.
  EXPECT_EQ(fromFile.toImage().pixelColor(14, 14), QColor(10, 200, 30));

  // An icon smaller than asked fills the middle of the whole square.
  const QString small = QString::fromStdString((folder.path() / "small.png").string());
  QImage eight(8, 8, QImage::Format_ARGB32);
  eight.fill(QColor(10, 200, 30));
  ASSERT_TRUE(eight.save(small));
  // Pixel 14 is in the middle of the 28 and must be green, while pixel 1, near the corner, must
  // stay transparent: the small icon is not stretched over the whole square.
  const QImage centred =
      appIconPixmap({platform::AppIcon::Source::filePath, small.toStdString()}, {14, 14}, 2, tint).toImage();
  EXPECT_EQ(centred.size(), QSize(28, 28));
  EXPECT_EQ(centred.pixelColor(14, 14), QColor(10, 200, 30));
  EXPECT_EQ(centred.pixelColor(1, 1).alpha(), 0);

  const QPixmap fromTheme = appIconPixmap(platform::AppIcon::themed("dialog-question"), {14, 14}, 1, tint);
  ASSERT_FALSE(fromTheme.isNull());

  const QPixmap questionMark = symbolPixmap("questionmark.app", tint, {14, 14}, 1);
  // A themed name that is not found normally ends in the question mark, but the program's own ID
  // must not, even where no such icon is installed.
  const QPixmap own = appIconPixmap(platform::AppIcon::themed(platform::build_info::appID), {14, 14}, 1, tint);
  EXPECT_FALSE(own.isNull());
  EXPECT_NE(own.toImage(), questionMark.toImage()) << "Quellmar's own icon without an installed one";
  // A name the theme lacks, a file that does not exist and a default AppIcon must all end in the
  // same picture. Size, ratio and tint match those of questionMark above, as the images are
  // compared pixel for pixel.
  for (const platform::AppIcon& missing : {platform::AppIcon::themed("no-such-application-icon"),
                                           platform::AppIcon{platform::AppIcon::Source::filePath, "/no/such/icon.png"},
                                           platform::AppIcon{}}) {
    const QPixmap shown = appIconPixmap(missing, {14, 14}, 1, tint);
    EXPECT_EQ(shown.toImage(), questionMark.toImage()) << missing.value;
  }
}

}  // namespace
}  // namespace quellmar::ui
