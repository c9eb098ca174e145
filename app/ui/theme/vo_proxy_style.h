#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace quorindal {

// Fusion with the theme's own tooltips, menus and scroll bars, drawn from the palette the theme
// service sets (AppTheme::palette), and the few values Qt reads from the style: the tooltip delay
// and the icon size of the density. No application-wide style sheet is needed for them: while one
// is set, Qt matches every widget it polishes against it.
class VoProxyStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // The scroll bar: a thumb of scrollbarThickness in a bar this thick, kept off the bar's ends.
  static constexpr int kScrollBarExtent = 10;
  static constexpr int kScrollBarSideMargin = 2;
  static constexpr int kScrollBarEndMargin = 4;
  static constexpr int kScrollBarMinThumb = 32;
  // A tooltip's text stands inside a margin of 1 + this frame width, then its hairline and padding.
  static constexpr int kTipFrameWidth = 9;
  static constexpr int kTipPaddingX = 8;
  static constexpr int kTipPaddingY = 4;

  VoProxyStyle();
  void setIconSize(int size) { iconSize_ = size; }

  // Lets `area`, its viewport and its content show what is drawn behind them, and so every
  // scroll area inside it and its content, made now or later.
  static void clearScrollArea(QAbstractScrollArea* area);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;

 private:
  int iconSize_ = 18;
};

}  // namespace quorindal
