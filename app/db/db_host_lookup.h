#pragma once

#include <QCoroTask>
#include <QString>

namespace quorindal {

// The address to connect to for a host name or address, looked up without blocking the loop
// (the client libraries look names up blocking). Throws DbException "network" when none.
QCoro::Task<QString> lookUpDbHost(QString host);

}  // namespace quorindal
