/*
 * Works out once what painting a terminal looks up: the 256 indexed colours, four font variants
 * with their ASCII glyphs, and the cell's size and baseline. The constructor fills these tables,
 * and nothing changes them afterwards. For each style, foreground() and background() then resolve
 * a colour through the table, an RGB value or the palette's default, applying reverse, conceal and
 * faint.
 */
#include "ui/screens/session/terminal/terminal_look.h"

#include <QFontMetricsF>
#include <QList>
#include <QStringList>

#include <cmath>

namespace quorindal {

namespace {

constexpr std::array<int, 6> kCubeSteps{0, 95, 135, 175, 215, 255};

}  // namespace

TerminalLook::TerminalLook(const TerminalColorTheme& colors, const QString& family, double size)
    : colors_(colors), family_(family), size_(size) {
  for (int i = 0; i < 16; ++i) table_[size_t(i)] = colors_.ansi[size_t(i)];
  // The index is 16 + 36 * red + 6 * green + blue, each a step from 0 to 5. Index 208 gives i =
  // 192, so steps 5, 2 and 0, which is the colour 255, 135, 0.
  for (int i = 0; i < 216; ++i)
    table_[size_t(16 + i)] =
        QColor(kCubeSteps[size_t(i / 36)], kCubeSteps[size_t(i / 6 % 6)], kCubeSteps[size_t(i % 6)]);
  // The greys run from 8 to 238 in steps of 10, without pure black or white.
  for (int i = 0; i < 24; ++i) table_[size_t(232 + i)] = QColor(8 + 10 * i, 8 + 10 * i, 8 + 10 * i);

  QFont base;
  base.setFamilies({family_, QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  base.setStyleHint(QFont::Monospace);
  base.setFixedPitch(true);
  // Sizes are logical pixels written as points: 12.5 stays 12.5 at 96 dpi.
  base.setPointSizeF(size_ * 72.0 / 96.0);
  base.setKerning(false);
  // Bit 0 of the variant is bold and bit 1 italic, the same numbering that font(), rawFont() and
  // asciiGlyph() use.
  for (int variant = 0; variant < 4; ++variant) {
    QFont font = base;
    font.setBold(variant & 1);
    font.setItalic(variant & 2);
    fonts_[size_t(variant)] = font;
    raw_[size_t(variant)] = QRawFont::fromFont(font);
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c) printable += QChar(c);
    const QList<quint32> glyphs =
        raw_[size_t(variant)].isValid() ? raw_[size_t(variant)].glyphIndexesForString(printable) : QList<quint32>();
    // Slot 0 is the space and slot 94 the tilde. Without a valid raw font the list is empty and
    // the slots stay 0.
    for (qsizetype i = 0; i < glyphs.size() && i < 95; ++i) ascii_[size_t(variant)][size_t(i)] = glyphs[i];
  }
  const QFontMetricsF metrics(fonts_[0]);
  // Size 13 asks for 15.6 pixels, rounded up to 16, unless the font itself is taller.
  const qreal height = std::ceil(std::max(size_ * kLineHeight, metrics.height()));
  cell_ = QSizeF(metrics.horizontalAdvance(QLatin1Char('M')), height);
  // Half of the spare height goes above the text, and the baseline is rounded to a whole pixel.
  ascent_ = std::round((height - metrics.height()) / 2 + metrics.ascent());
}

QColor TerminalLook::resolve(const TerminalColor& color, const QColor& fallback) const {
  switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
      return fallback;
    case TerminalColor::Kind::indexed:
      return table_[color.index()];
    case TerminalColor::Kind::rgb:
      return QColor(color.red, color.green, color.blue);
  }
  return fallback;
}

QColor TerminalLook::foreground(const TerminalStyle& style, bool reverseScreen) const {
  const QColor& ink = reverseScreen ? colors_.background : colors_.foreground;
  const QColor& paper = reverseScreen ? colors_.foreground : colors_.background;
  QColor color = style.reverse ? resolve(style.background, paper) : resolve(style.foreground, ink);
  // Concealed text is drawn in its own background colour, so reverse is respected here too.
  if (style.conceal) return background(style, reverseScreen);
  if (style.faint) {
    const QColor back = background(style, reverseScreen);
    // Faint is the midpoint between text and background: 200 on 20 gives 110.
    color =
        QColor((color.red() + back.red()) / 2, (color.green() + back.green()) / 2, (color.blue() + back.blue()) / 2);
  }
  return color;
}

QColor TerminalLook::background(const TerminalStyle& style, bool reverseScreen) const {
  const QColor& ink = reverseScreen ? colors_.background : colors_.foreground;
  const QColor& paper = reverseScreen ? colors_.foreground : colors_.background;
  return style.reverse ? resolve(style.foreground, ink) : resolve(style.background, paper);
}

}  // namespace quorindal
