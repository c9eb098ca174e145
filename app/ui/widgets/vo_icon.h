#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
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

// An icon: one of our glyphs (tinted), a line drawing of a screen's own on the glyphs' 16-unit
// grid (tinted alike; its closed shapes filled when asked), or a picture from elsewhere (drawn
// as it is).
class VoIcon {
 public:
  VoIcon() = default;
  VoIcon(VoGlyph glyph) : glyph_(glyph) {}        // NOLINT: glyphs read as icons
  VoIcon(QIcon icon) : icon_(std::move(icon)) {}  // NOLINT
  static VoIcon drawing(QPainterPath path, bool filled = false);

  bool isNull() const { return !glyph_ && icon_.isNull() && path_.isEmpty(); }
  std::optional<VoGlyph> glyph() const { return glyph_; }
  void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;

 private:
  std::optional<VoGlyph> glyph_;
  QIcon icon_;
  QPainterPath path_;
  bool filled_ = false;
};

void voDrawGlyph(QPainter& painter, VoGlyph glyph, const QRectF& rect, const QColor& color);
// Strokes (and fills, when asked) a path drawn on the 16-unit grid into `rect`, as glyphs are.
void voDrawPath(QPainter& painter, const QPainterPath& path, const QRectF& rect, const QColor& color,
                bool filled = false);

}  // namespace quorindal
