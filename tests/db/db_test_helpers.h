#pragma once

// What the database client's tests share: opening a client on a test server and reading the
// failure a task ends with.

#include "core/clock.h"
#include "db/db_engine_client.h"
#include "db/db_exception.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/test_db_server.h"

#include <QString>

#include <chrono>

namespace quorindal::test {

inline DbOpenParams paramsFor(const TestDbServer& server, QString database = {}) {
  return DbOpenParams{.host = server.host(),
                      .port = server.port(),
                      .user = server.adminUser(),
                      .password = server.adminPassword(),
                      .database = std::move(database),
                      .tls = false,
                      .tlsServerName = {},
                      .tunnelled = false,
                      .caBundlePath = server.certificates().caPath};
}

// "kind: message" (or the kind) of the DbException a task ends with; "no failure" otherwise.
template <class T>
QString failureOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task), std::chrono::seconds(60));
  } catch (const DbException& e) {
    return e.message() ? e.kind() + QStringLiteral(": ") + *e.message() : e.kind();
  }
  return QStringLiteral("no failure");
}

}  // namespace quorindal::test
