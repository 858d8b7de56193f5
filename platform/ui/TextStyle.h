#pragma once

#include <QFont>

namespace quellmar::ui {

// The windows' text styles. Each is a ratio of the desktop's font to a
// 13-point body text, so the user's font and size settings carry over.
enum class TextStyle { largeTitle, title3, headline, body, callout, subheadline, caption };

// The font of `style`, scaled from QApplication::font() as it is now.
QFont font(TextStyle style);

// The desktop's font at `points` on the 13-point body scale.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);

}  // namespace quellmar::ui
