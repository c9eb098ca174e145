#pragma once

// The editor's own dialogs: the conflict question, go to line and where a draft goes.

#include "vault/host_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace quorindal {

// "overwrite", "reload", "save_as", or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askEditorConflict(QWidget* context, QString name);
// The digits typed and submitted with Enter, or none.
QCoro::Task<std::optional<QString>> askEditorLine(QWidget* context);
// Where a draft without a folder goes: "local" (offered when `local`), a host's id (the hosts
// in the order given), or none.
QCoro::Task<std::optional<QString>> askSaveWhere(QWidget* context, bool local, QList<HostItemPtr> hosts);

}  // namespace quorindal
