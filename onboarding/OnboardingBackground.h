#pragma once

class QPainter;
class QPalette;
class QRect;

namespace quellmar::onboarding {

// The setup window's background over `area`: near black with a soft glow of
// `palette`'s accent from above the top edge. Painted by the window's root
// widget under everything else.
void paintOnboardingBackground(QPainter& painter, const QRect& area, const QPalette& palette);

}  // namespace quellmar::onboarding
