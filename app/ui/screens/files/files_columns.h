#pragma once

// The file list's columns: name, size, mode, owner and modified time, with their widths, sort
// keys and the pane widths below which they hide.

#include "l10n/app_localizations.h"
#include "ssh/files/file_item.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_dense_list_types.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace quorindal {

// The Modified column's text: day/month hours:minutes in this computer's time zone.
QString filesModifiedText(const QDateTime& modified);
// The Modified column's width: its whole text at the list's monospaced size, and no less than 86
// pixels, plus the gap the list leaves after every cell.
int filesModifiedColumnWidth(const Vo& vo);

// The columns in `t`'s language, sized for the list's tokens `vo`.
std::vector<VoColumn<FileItem>> filesColumns(const AppLocalizations& t, const Vo& vo);

}  // namespace quorindal
