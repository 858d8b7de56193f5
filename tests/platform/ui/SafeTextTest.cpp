/*
 * Checks that text from outside is shown exactly as typed, in labels and in menus, and that
 * conversion between Qt's strings and standard ones loses nothing. Labels are checked through
 * their text format, menu texts through the escaped string and the accelerator that Qt reads from
 * it.
 */
#include "platform/ui/SafeText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>

#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtString.h"

namespace quellmar::ui {
namespace {

// Each text would look different if it were interpreted: tags and an entity as rich text, an
// ampersand as an accelerator mark, and U+202E as an order to draw from right to left.
const QString hostile[] = {
    QStringLiteral("<img src=\"/etc/passwd\">"),
    QStringLiteral("<b>bold</b> &amp; <a href=\"https://example.com\">link</a>"),
    QStringLiteral("R&D"),
    QString::fromUtf16(u"\u202Eevil\u202C"),
};

TEST(SafeText, LabelsShowMarkupAsTyped) {
  for (const QString& text : hostile) {
    QLabel label;
    setPlainText(&label, text);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), text);
    ElidedLabel elided(text);
    EXPECT_EQ(elided.textFormat(), Qt::PlainText);
  }
}

TEST(SafeText, MenuTextsShowEveryAmpersand) {
  struct Case {
    QString text;
    QString literal;
  };
  const Case cases[] = {
      {QStringLiteral("R&D"), QStringLiteral("R&&D")},
      {QStringLiteral("&&"), QStringLiteral("&&&&")},
      {QStringLiteral("Notes"), QStringLiteral("Notes")},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    // In a menu a single & marks the accelerator and && draws one ampersand, so each one is
    // doubled: two become four.
    const QString literal = literalMenuText(c.text);
    EXPECT_EQ(literal, c.literal);
    // No accelerator is read out of the name.
    EXPECT_TRUE(QKeySequence::mnemonic(literal).isEmpty()) << c.text.toStdString();
  }
}

TEST(QtString, RoundTripsEveryUnit) {
  // The text ends in an unpaired surrogate, which a detour through UTF-8 would not preserve; both
  // string types hold UTF-16 units and can carry it.
  const std::u16string text = u"caf\u00E9 \U0001F600 \u05E9\u05DC\u05D5\u05DD e\u0301 \xD800";
  EXPECT_EQ(toU16String(toQString(text)), text);
  EXPECT_EQ(toQString(std::string_view("caf\xC3\xA9")), QString::fromUtf16(u"caf\u00E9"));
}

}  // namespace
}  // namespace quellmar::ui
