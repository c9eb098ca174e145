#include "ui/theme/group_colors.h"

#include "ui/util/ui_language.h"

namespace quorindal {

namespace {

struct MarkerRow {
  quint32 dark;
  quint32 light;
  const char* english;
  const char* french;
};

MarkerRow rowOf(GroupColor marker) {
  switch (marker) {
    case GroupColor::slate:
      return {0x94A3B8, 0x64748B, "Slate", "Ardoise"};
    case GroupColor::blue:
      return {0x7FA6D6, 0x4F7CAC, "Blue", "Bleu"};
    case GroupColor::teal:
      return {0x6FBFB9, 0x3F8F8A, "Teal", "Sarcelle"};
    case GroupColor::violet:
      return {0xA794D9, 0x7D6BB0, "Violet", "Violet"};
    case GroupColor::rose:
      return {0xD69AB3, 0xB0708A, "Rose", "Rose"};
    case GroupColor::orange:
      return {0xE0A97F, 0xC08457, "Orange", "Orange"};
    case GroupColor::brown:
      return {0xB39478, 0x8C6E54, "Brown", "Brun"};
    case GroupColor::graphite:
      return {0x9E9E9E, 0x6B6B6B, "Graphite", "Graphite"};
  }
  return {0x9E9E9E, 0x6B6B6B, "Graphite", "Graphite"};
}

}  // namespace

QColor groupColorOf(GroupColor marker, const VoColors& colors) {
  const MarkerRow row = rowOf(marker);
  return voHex(colors.isDark() ? row.dark : row.light);
}

QString groupColorLabel(UiLanguage language, std::optional<GroupColor> marker) {
  const bool french = language == UiLanguage::french;
  if (!marker) return french ? QStringLiteral("Aucun repère") : QStringLiteral("No marker");
  const MarkerRow row = rowOf(*marker);
  return QString::fromUtf8(french ? row.french : row.english);
}

}  // namespace quorindal
