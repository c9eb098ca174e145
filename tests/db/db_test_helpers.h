#pragma once

// What the database client's tests share: opening a client on a test server and reading the
// failure a task ends with.

#include "core/clock.h"
#include "db/db_engine_client.h"
#include "db/db_exception.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/test_db_server.h"

#include <QElapsedTimer>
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

namespace quorindal::test {

// Starts a long statement, closes the client while it runs, and gives what the statement ended
// with and how long the close took: a close never waits for the server.
inline std::pair<QString, qint64> closeDuringStatement(DbEngineClient& client, const QString& longStatement) {
  std::optional<QString> outcome;
  auto watch = [&outcome](QCoro::Task<DbResult> running) -> QCoro::Task<void> {
    try {
      co_await std::move(running);
      outcome = QStringLiteral("no failure");
    } catch (const DbException& e) {
      outcome = e.kind();
    }
  };
  QCoro::Task<void> watching = watch(client.query(longStatement));
  waitUntil([] { return false; }, std::chrono::milliseconds(300));  // the statement is on its way
  QElapsedTimer timer;
  timer.start();
  runTask(client.close());
  const qint64 took = timer.elapsed();
  waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10));
  return {outcome.value_or(QStringLiteral("still running")), took};
}

}  // namespace quorindal::test
