#pragma once

// The database client's screen-level actions: open the data workspace, create, edit or
// duplicate a saved connection and store it, delete one after confirmation.

#include "vault/db_connection_item.h"

#include <QCoroTask>

class QWidget;

namespace quorindal {

class ProviderContainer;

// Shows the data workspace with its connections pane.
void openDataManager(QWidget* context, ProviderContainer& state);
// `item` edits it, `templ` starts a copy of it, neither an empty new connection. The stored
// record, or null when the user cancelled. A session of the connection takes the new values at
// its next open.
QCoro::Task<DbConnectionItemPtr> editDbConnection(QWidget* context, ProviderContainer& state,
                                                  DbConnectionItemPtr item = nullptr,
                                                  DbConnectionItemPtr templ = nullptr);
// True when the user confirmed and the connection (and its session) is gone.
QCoro::Task<bool> deleteDbConnection(QWidget* context, ProviderContainer& state, DbConnectionItemPtr item);

}  // namespace quorindal
