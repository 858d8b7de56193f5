#pragma once

#include <QPushButton>

#include <optional>

namespace quellmar::onboarding {

// A filled push button: the accent colour with a light or dark title, or
// subdued (white at low opacity, the title in the text colour).
class ProminentButton final : public QPushButton {
  Q_OBJECT

 public:
  // The title's colour on the accent fill.
  enum class TitleOnAccent { white, black };

  static constexpr qreal cornerRadius = 7;

  ProminentButton(const QString& text, TitleOnAccent title, QWidget* parent = nullptr);

  // Fills the button with white at `opacity` instead of the accent; none
  // for the accent again.
  void setSubdued(std::optional<qreal> opacity);
  bool isSubdued() const { return subdued_.has_value(); }
  // Gives the title exactly `width` whatever its text (none: the text's own).
  void setTitleWidth(std::optional<int> width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TitleOnAccent title_;
  std::optional<qreal> subdued_;
  std::optional<int> titleWidth_;
};

// A frameless text button in the secondary text colour, underlined when
// asked to be, as the setup window's "Back" and "Set up later".
class PlainButton final : public QPushButton {
  Q_OBJECT

 public:
  enum class Underline { no, yes };

  PlainButton(const QString& text, Underline underline, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Underline underline_;
};

}  // namespace quellmar::onboarding
