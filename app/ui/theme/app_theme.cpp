#include "ui/theme/app_theme.h"

namespace quorindal {

AppTheme buildAppTheme(const VoColors& colors, VoDensity density, bool monoLigatures, bool reducedMotion,
                       const QString& uiFontFamily) {
  VoType type{density, colors.ink, colors.inkMuted, uiFontFamily, monoLigatures};
  return AppTheme{Vo{colors, type, VoSpace{density}, VoRadius{}, VoMotion{reducedMotion}}};
}

QPalette AppTheme::palette() const {
  const VoColors& c = vo.colors;
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, c.background);
    p.setColor(group, QPalette::WindowText, c.ink);
    p.setColor(group, QPalette::Base, c.surface);
    p.setColor(group, QPalette::AlternateBase, c.raised);
    p.setColor(group, QPalette::ToolTipBase, c.raised);
    p.setColor(group, QPalette::ToolTipText, c.ink);
    p.setColor(group, QPalette::PlaceholderText, c.inkMuted);
    p.setColor(group, QPalette::Text, c.ink);
    p.setColor(group, QPalette::Button, c.surface);
    p.setColor(group, QPalette::ButtonText, c.ink);
    p.setColor(group, QPalette::BrightText, c.background);
    p.setColor(group, QPalette::Light, c.raised);
    p.setColor(group, QPalette::Midlight, c.line);
    p.setColor(group, QPalette::Mid, c.line);
    p.setColor(group, QPalette::Dark, c.line);
    p.setColor(group, QPalette::Shadow, Qt::black);
    p.setColor(group, QPalette::Highlight, textSelection());
    p.setColor(group, QPalette::HighlightedText, c.ink);
    p.setColor(group, QPalette::Link, c.accent);
    p.setColor(group, QPalette::LinkVisited, c.accent);
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, c.inkDisabled());
  }
  return p;
}

QFont AppTheme::font() const { return vo.type.body().font(); }

namespace {
// The interface font in another size, as tooltips and menus have always been shown.
QFont resized(QFont font, const VoTextStyle& style) {
  font.setFamily(style.fontFamily);
  font.setPixelSize(style.size);
  return font;
}
}  // namespace

QFont AppTheme::toolTipFont() const { return resized(font(), vo.type.small()); }

QFont AppTheme::menuFont() const { return resized(font(), vo.type.body()); }

}  // namespace quorindal
