#include "ui/theme/vo_colors.h"

#include <cmath>

namespace quorindal {

QColor voHex(quint32 rgb) { return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

QColor voWithAlpha(const QColor& color, double alpha) {
  QColor out = color.toRgb();
  out.setAlphaF(float(alpha));
  return out;
}

QColor voLerpColor(const QColor& a, const QColor& b, double t) {
  if (std::isnan(t)) return b.toRgb();
  const QColor x = a.toRgb();
  const QColor y = b.toRgb();
  auto mix = [t](float p, float q) { return float(p + (q - p) * t); };
  return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()), mix(x.blueF(), y.blueF()),
                          mix(x.alphaF(), y.alphaF()));
}

QColor voCompositeOver(const QColor& top, const QColor& base) {
  const QColor s = top.toRgb();
  const QColor d = base.toRgb();
  const double a = s.alphaF();
  auto over = [a](float src, float dst) { return float(src * a + dst * (1.0 - a)); };
  return QColor::fromRgbF(over(s.redF(), d.redF()), over(s.greenF(), d.greenF()), over(s.blueF(), d.blueF()), 1.0f);
}

bool voTakesOther(double t) { return std::isnan(t) || t >= 0.5; }

QColor VoColors::hover() const { return voWithAlpha(ink, 0.05); }
QColor VoColors::pressed() const { return voWithAlpha(ink, 0.12); }
QColor VoColors::selection() const { return voWithAlpha(ink, 0.08); }
QColor VoColors::inkDisabled() const { return voWithAlpha(inkMuted, 0.55); }
QColor VoColors::lineStrong() const { return voLerpColor(line, ink, isDark() ? 0.18 : 0.22); }
QColor VoColors::remote() const { return voCompositeOver(voWithAlpha(ink, isDark() ? 0.06 : 0.05), surface); }
QColor VoColors::remoteLine() const { return voCompositeOver(voWithAlpha(ink, 0.16), line); }

VoColors VoColors::lerp(const VoColors* other, double t) const {
  if (!other) return *this;
  const bool take = voTakesOther(t);
  VoColors out;
  out.id = take ? other->id : id;
  out.brightness = take ? other->brightness : brightness;
  out.background = voLerpColor(background, other->background, t);
  out.surface = voLerpColor(surface, other->surface, t);
  out.raised = voLerpColor(raised, other->raised, t);
  out.line = voLerpColor(line, other->line, t);
  out.ink = voLerpColor(ink, other->ink, t);
  out.inkMuted = voLerpColor(inkMuted, other->inkMuted, t);
  out.accent = voLerpColor(accent, other->accent, t);
  out.onAccent = voLerpColor(onAccent, other->onAccent, t);
  out.success = voLerpColor(success, other->success, t);
  out.warning = voLerpColor(warning, other->warning, t);
  out.danger = voLerpColor(danger, other->danger, t);
  return out;
}

}  // namespace quorindal
