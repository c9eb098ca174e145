#pragma once

// The menu of a saved host: connect (through a chosen path), open a further session, edit,
// duplicate, move to a group, copy the ssh command, delete; and for a copy that sync made after
// a conflict, keep or delete it.

#include "ui/shell/host_menu_model.h"

#include <QCoroTask>
#include <QPoint>

#include <functional>
#include <optional>

class QWidget;

namespace quorindal {

// Opens the menu at `position` (global) and carries out the choice; the chosen action once done,
// or none when the menu was dismissed or the view went. `onDuplicate` receives the stored copy;
// without `onEdit` the menu has no Edit entry.
QCoro::Task<std::optional<HostMenuAction>> showHostContextMenu(QWidget* context, HostItemPtr host, QPoint position,
                                                               std::function<void(HostItemPtr)> onDuplicate = {},
                                                               std::function<void(HostItemPtr)> onEdit = {});

// Puts the host's `ssh` command on the clipboard and says so in a toast; a command that ssh would
// misread is not copied, and the toast says why.
void copySshCommand(QWidget* context, const HostItem& host);

// The toast when a command cannot be copied safely.
QString sshCommandRefusedText(const AppLocalizations& l10n);

}  // namespace quorindal
