#pragma once

// What the session rail's entries share: the plain tooltip, their text styles and their small
// buttons.

#include "l10n/app_localizations.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_icon_button.h"

#include <QString>
#include <QWidget>

namespace quorindal {

// A tooltip that shows `text` as it is, even when it looks like markup.
inline QString plainTooltip(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

namespace rail_style {

// Rows may be labelled before they are placed under the root: the platform's language until then.
inline const AppLocalizations& l10nOf(const QWidget* widget) { return AppLocalizations::inEffect(widget); }

// UI text of the base size (larger on touch screens), strong when selected, line height 1.2.
inline VoTextStyle entryTitleStyle(const Vo& vo, bool selected) {
  VoTextStyle style = selected ? vo.type.bodyStrong() : vo.type.ui(vo.type.sizeBase());
  style.lineHeight = 1.2;
  return style;
}

inline VoTextStyle mutedSmall(const Vo& vo, double lineHeight = 1.2) {
  VoTextStyle style = vo.type.caption();
  style.lineHeight = lineHeight;
  return style;
}

inline VoTextStyle initialsStyle(const Vo& vo, const QColor& color, int weight) {
  return vo.type.mono(vo.type.sizeSm(), color, weight);
}

// A small icon button drawn `side` square with a `glyph`-sized icon.
inline VoIconButton* smallRailButton(QWidget* parent, const VoIcon& icon, int side, int glyph) {
  auto* button = new VoIconButton(icon, QString(), {}, parent);
  button->setSide(side);
  button->setIconSize(glyph);
  return button;
}

}  // namespace rail_style
}  // namespace quorindal
