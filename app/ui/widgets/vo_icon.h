#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

#include <optional>

namespace quorindal {

// The line glyphs the controls draw themselves, tinted with the colour they are given.
enum class VoGlyph {
  close,
  copy,
  paste,
  eye,
  eyeOff,
  chevronDown,
  chevronRight,
  unfold,
  arrowUp,
  arrowDown,
  check,
  info,
  warning,
  error,
  plus,
  more,
  dot,
};

// An icon: one of our glyphs (tinted) or a picture from elsewhere (drawn as it is).
class VoIcon {
 public:
  VoIcon() = default;
  VoIcon(VoGlyph glyph) : glyph_(glyph) {}        // NOLINT: glyphs read as icons
  VoIcon(QIcon icon) : icon_(std::move(icon)) {}  // NOLINT

  bool isNull() const { return !glyph_ && icon_.isNull(); }
  std::optional<VoGlyph> glyph() const { return glyph_; }
  void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;

 private:
  std::optional<VoGlyph> glyph_;
  QIcon icon_;
};

void voDrawGlyph(QPainter& painter, VoGlyph glyph, const QRectF& rect, const QColor& color);

}  // namespace quorindal
