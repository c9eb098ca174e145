#include "ui/theme/app_themes.h"

#include "l10n/app_localizations.h"

namespace quorindal {

namespace {

struct ThemeRow {
  const char* id;
  VoBrightness brightness;
  quint32 background, surface, raised, line, ink, inkMuted, accent, onAccent, success, warning, danger;
};

constexpr auto D = VoBrightness::dark;
constexpr auto L = VoBrightness::light;

// clang-format off
constexpr ThemeRow kRows[] = {
  {"graphite", D, 0x131413, 0x1A1B1A, 0x222422, 0x2C2E2C, 0xECEEEC, 0x9A9E9A, 0xECEEEC, 0x131413, 0x3DD68C, 0xFFB224, 0xFF6369},
  {"papier",   L, 0xF6F7F7, 0xFFFFFF, 0xFFFFFF, 0xE1E4E3, 0x121413, 0x5C625F, 0x121413, 0xFFFFFF, 0x18794E, 0xAD5700, 0xCD2B31},
  {"minuit",   D, 0x000000, 0x0B0B0B, 0x141414, 0x1F1F1F, 0xF2F2F2, 0x8E8E8E, 0xF2F2F2, 0x000000, 0x3DD68C, 0xFFB224, 0xFF6369},
  {"fjord",    D, 0x10161C, 0x161E26, 0x1D2732, 0x263341, 0xE6EDF3, 0x8FA1B3, 0x9CC4FF, 0x0B1118, 0x3DD68C, 0xFFB224, 0xFF6369},
  {"orchidee", D, 0x17131A, 0x1F1A23, 0x28212D, 0x33293A, 0xF0E9F2, 0xA596AB, 0xE879C6, 0x1A0F17, 0x3DD68C, 0xFFB224, 0xFF6369},
  {"sable",    L, 0xF5F0E6, 0xFBF8F1, 0xFFFFFF, 0xE4DCCB, 0x1E1A14, 0x5F5747, 0x1E1A14, 0xFFFFFF, 0x1B7A4C, 0x9E4E00, 0xC4262E},
  {"brume",    L, 0xEEF1F4, 0xF7F9FB, 0xFFFFFF, 0xD9DFE6, 0x141A20, 0x56636F, 0x2E5C8A, 0xFFFFFF, 0x187A4E, 0xA05000, 0xC42A31},
  {"sepia",    L, 0xF1E9DA, 0xF8F2E6, 0xFDF9F0, 0xDCD1BC, 0x2A2117, 0x645544, 0x6B4A2B, 0xFFFFFF, 0x1A7448, 0x964900, 0xBB2A2E},
  {"polaire",  L, 0xFFFFFF, 0xFFFFFF, 0xF7F8F9, 0xD0D4D8, 0x000000, 0x4A5056, 0x000000, 0xFFFFFF, 0x117A45, 0x9A4A00, 0xC21F27},
  {"lagune",   L, 0xEAF3F2, 0xF4FAF9, 0xFFFFFF, 0xD2E2E0, 0x10201E, 0x4E6663, 0x0F6E68, 0xFFFFFF, 0x157548, 0xA04E00, 0xC22A31},
  {"ardoise",  D, 0x171C21, 0x1D2329, 0x242B32, 0x2F3841, 0xF0F3F6, 0xA1AEBB, 0xB8C7D6, 0x141A20, 0x3DD68C, 0xFFB224, 0xFF6369},
  {"foret",    D, 0x121814, 0x171E19, 0x1E2620, 0x28322B, 0xEBF1EB, 0x9AAA9E, 0xB7D1B9, 0x111713, 0x4FD98F, 0xFFB224, 0xFF6B70},
  {"basalte",  D, 0x181513, 0x1F1B18, 0x272220, 0x332C27, 0xF3EDE7, 0xACA196, 0xD6B58F, 0x1B1613, 0x45D690, 0xFFB224, 0xFF6C6F},
  {"encre",    D, 0x0A0F1E, 0x10162A, 0x171E36, 0x222B48, 0xEEF1FA, 0x98A3C2, 0x8FB4FF, 0x070B18, 0x3DD68C, 0xFFB224, 0xFF6369},
  {"aurore",   D, 0x161421, 0x1D1A2B, 0x252137, 0x31294A, 0xEEEAF6, 0xA79FBE, 0xB9A6FF, 0x130F1F, 0x3DD68C, 0xFFB224, 0xFF6369},
};

// The themes' names, keyed "theme." and the theme id.
const Text kLabels[] = {
    {"theme.graphite", "Graphite", "Graphite"},
    {"theme.papier", "Papier", "Papier"},
    {"theme.minuit", "Minuit", "Minuit"},
    {"theme.fjord", "Fjord", "Fjord"},
    {"theme.orchidee", "Orchidée", "Orchidée"},
    {"theme.sable", "Sand", "Sable"},
    {"theme.brume", "Mist", "Brume"},
    {"theme.sepia", "Sepia", "Sépia"},
    {"theme.polaire", "Polar", "Polaire"},
    {"theme.lagune", "Lagoon", "Lagune"},
    {"theme.ardoise", "Slate", "Ardoise"},
    {"theme.foret", "Forest", "Forêt"},
    {"theme.basalte", "Basalt", "Basalte"},
    {"theme.encre", "Ink", "Encre"},
    {"theme.aurore", "Aurora", "Aurore"},
};
const Text kFollowSystem{"theme.system", "Follow system", "Suivre le système"};

VoColors fromRow(const ThemeRow& r) {
  return VoColors{QString::fromLatin1(r.id),
                  r.brightness,
                  voHex(r.background),
                  voHex(r.surface),
                  voHex(r.raised),
                  voHex(r.line),
                  voHex(r.ink),
                  voHex(r.inkMuted),
                  voHex(r.accent),
                  voHex(r.onAccent),
                  voHex(r.success),
                  voHex(r.warning),
                  voHex(r.danger)};
}

}  // namespace

const QList<VoColors>& appThemes() {
  static const QList<VoColors> themes = [] {
    QList<VoColors> list;
    for (const auto& row : kRows) list.append(fromRow(row));
    return list;
  }();
  return themes;
}

VoColors colorsForThemeId(const QString& themeId, VoBrightness platformBrightness) {
  const auto& themes = appThemes();
  if (themeId == QLatin1String("system")) {
    return platformBrightness == VoBrightness::dark ? themes.at(0) : themes.at(1);
  }
  for (const auto& colors : themes) {
    if (colors.id == themeId) return colors;
  }
  return themes.at(0);
}

QString themeLabel(const AppLocalizations& t, const QString& themeId) {
  const QString key = QStringLiteral("theme.") + themeId;
  for (const Text& label : kLabels) {
    if (key == QLatin1String(label.key)) return t.text(label);
  }
  return t.text(kFollowSystem);
}

}  // namespace quorindal
