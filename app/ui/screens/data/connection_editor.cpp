#include "ui/screens/data/connection_editor.h"

namespace quorindal {

// This build has no connection editor yet: nothing is opened and nothing is stored.
QCoro::Task<DbConnectionItemPtr> openConnectionEditor(QWidget*, DbConnectionItemPtr, DbConnectionItemPtr) {
  co_return DbConnectionItemPtr();
}

}  // namespace quorindal
