#pragma once

// How a terminal is drawn: its palette resolved into the 256 indexed colours once, and its font
// in the four variants a style can ask for, with the cell size they give. Made again only when
// the palette, the family or the size changes, so a frame looks up colours and fonts.

#include "ssh/terminal/terminal_cell.h"
#include "ui/theme/terminal_palettes.h"

#include <QColor>
#include <QFont>
#include <QRawFont>
#include <QSizeF>
#include <QString>

#include <array>

namespace quorindal {

class TerminalLook {
 public:
  static constexpr double kLineHeight = 1.2;

  TerminalLook() : TerminalLook(TerminalColorTheme{}, QStringLiteral("JetBrains Mono"), 13) {}
  TerminalLook(const TerminalColorTheme& colors, const QString& family, double size);

  const TerminalColorTheme& colors() const { return colors_; }
  QString family() const { return family_; }
  double size() const { return size_; }
  // Index 0-15 the palette's ANSI colours, 16-231 the 6×6×6 cube, 232-255 the greys.
  const QColor& indexed(int index) const { return table_[size_t(index & 0xFF)]; }
  QColor foreground(const TerminalStyle& style, bool reverseScreen) const;
  QColor background(const TerminalStyle& style, bool reverseScreen) const;
  const QColor& defaultBackground(bool reverseScreen) const {
    return reverseScreen ? colors_.foreground : colors_.background;
  }
  const QFont& font(bool bold, bool italic) const { return fonts_[size_t((bold ? 1 : 0) + (italic ? 2 : 0))]; }
  // The font's own glyph of a printable ASCII character (0x20-0x7E), 0 when it has none: runs
  // of such characters are drawn from these, placed cell by cell, without shaping.
  const QRawFont& rawFont(bool bold, bool italic) const { return raw_[size_t((bold ? 1 : 0) + (italic ? 2 : 0))]; }
  quint32 asciiGlyph(bool bold, bool italic, char16_t character) const {
    return ascii_[size_t((bold ? 1 : 0) + (italic ? 2 : 0))][size_t(character - 0x20)];
  }
  QSizeF cell() const { return cell_; }
  qreal ascent() const { return ascent_; }
  bool operator==(const TerminalLook& other) const {
    return colors_ == other.colors_ && family_ == other.family_ && size_ == other.size_;
  }

 private:
  QColor resolve(const TerminalColor& color, const QColor& fallback) const;

  TerminalColorTheme colors_;
  QString family_;
  double size_;
  std::array<QColor, 256> table_;
  std::array<QFont, 4> fonts_;
  std::array<QRawFont, 4> raw_;
  std::array<std::array<quint32, 95>, 4> ascii_{};
  QSizeF cell_;
  qreal ascent_ = 0;
};

}  // namespace quorindal
