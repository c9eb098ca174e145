#pragma once

#include "core/group_color.h"
#include "ui/theme/vo_colors.h"

#include <QColor>
#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

// The marker's colour: its dark-theme shade under a dark VoColors, else its light one.
QColor groupColorOf(GroupColor marker, const VoColors& colors);
// The marker's name; "No marker" / "Aucun repère" without one.
QString groupColorLabel(const AppLocalizations& t, std::optional<GroupColor> marker);

}  // namespace quorindal
