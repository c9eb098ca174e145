#pragma once

// The connection editor's entry: it shows the editor in a sheet, 460 wide, from the right in a
// window at least 720 wide and from the bottom otherwise, built on `item` (edit that
// connection), `templ` (a new connection copied from it) or neither (an empty new one). It
// writes nothing: the result is the record to store, or null when the user cancelled.

#include "vault/db_connection_item.h"

#include <QCoroTask>

class QWidget;

namespace quorindal {

QCoro::Task<DbConnectionItemPtr> openConnectionEditor(QWidget* context, DbConnectionItemPtr item,
                                                      DbConnectionItemPtr templ);

}  // namespace quorindal
