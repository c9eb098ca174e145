#include "ui/theme/group_colors.h"

#include "l10n/app_localizations.h"

namespace quorindal {

namespace {

const Text kSlate{"groupColor.slate", "Slate", "Ardoise"};
const Text kBlue{"groupColor.blue", "Blue", "Bleu"};
const Text kTeal{"groupColor.teal", "Teal", "Sarcelle"};
const Text kViolet{"groupColor.violet", "Violet", "Violet"};
const Text kRose{"groupColor.rose", "Rose", "Rose"};
const Text kOrange{"groupColor.orange", "Orange", "Orange"};
const Text kBrown{"groupColor.brown", "Brown", "Brun"};
const Text kGraphite{"groupColor.graphite", "Graphite", "Graphite"};
const Text kNoMarker{"groupColor.none", "No marker", "Aucun repère"};

struct MarkerRow {
  quint32 dark;
  quint32 light;
  const Text& name;
};

MarkerRow rowOf(GroupColor marker) {
  switch (marker) {
    case GroupColor::slate:
      return {0x94A3B8, 0x64748B, kSlate};
    case GroupColor::blue:
      return {0x7FA6D6, 0x4F7CAC, kBlue};
    case GroupColor::teal:
      return {0x6FBFB9, 0x3F8F8A, kTeal};
    case GroupColor::violet:
      return {0xA794D9, 0x7D6BB0, kViolet};
    case GroupColor::rose:
      return {0xD69AB3, 0xB0708A, kRose};
    case GroupColor::orange:
      return {0xE0A97F, 0xC08457, kOrange};
    case GroupColor::brown:
      return {0xB39478, 0x8C6E54, kBrown};
    case GroupColor::graphite:
      return {0x9E9E9E, 0x6B6B6B, kGraphite};
  }
  return {0x9E9E9E, 0x6B6B6B, kGraphite};
}

}  // namespace

QColor groupColorOf(GroupColor marker, const VoColors& colors) {
  const MarkerRow row = rowOf(marker);
  return voHex(colors.isDark() ? row.dark : row.light);
}

QString groupColorLabel(const AppLocalizations& t, std::optional<GroupColor> marker) {
  return t.text(marker ? rowOf(*marker).name : kNoMarker);
}

}  // namespace quorindal
