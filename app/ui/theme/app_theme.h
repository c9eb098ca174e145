#pragma once

#include "ui/theme/vo.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace quorindal {

// The toolkit theme: the five token extensions and their mapping onto Qt's palette,
// application font and style hints. Tooltips, menus and scroll bars are drawn from that palette
// by VoProxyStyle.
struct AppTheme {
  Vo vo;

  static constexpr int tooltipDelayMs = 500;
  static constexpr int scrollbarThickness = 6;
  static constexpr int scrollbarMinThumb = 32;

  int iconSize() const { return vo.touch() ? 20 : 18; }
  // Selected text background: the accent at alpha 0.25.
  QColor textSelection() const { return voWithAlpha(vo.colors.accent, 0.25); }
  QPalette palette() const;
  QFont font() const;
  QFont toolTipFont() const;
  QFont menuFont() const;

  AppTheme lerp(const AppTheme& other, double t) const { return AppTheme{vo.lerp(other.vo, t)}; }
  bool operator==(const AppTheme&) const = default;
};

// The only place the token extensions are created.
AppTheme buildAppTheme(const VoColors& colors, VoDensity density, bool monoLigatures, bool reducedMotion,
                       const QString& uiFontFamily);

}  // namespace quorindal
