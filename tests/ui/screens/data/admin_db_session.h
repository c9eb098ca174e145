/*
 * Turns a running test server's address and credentials into a connection record, wraps it in a
 * session with the real client factory, and blocks until opening has finished.
 */
#pragma once

// A database session as the test server's administrator, directly and without TLS, opened
// and checked ready: what the views under test run on.

#include "core/clock.h"
#include "db/db_client_factory.h"
#include "db/db_session.h"
#include "support/run_task.h"
#include "support/test_db_server.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <memory>
#include <optional>

namespace quorindal::test {

// The caller owns the session, and the server must keep running for as long as it is used. Without
// a database argument the record names none.
inline std::unique_ptr<DbSession> openAdminSession(const TestDbServer& server, DbEngine engine,
                                                   std::optional<QString> database = std::nullopt) {
  DbConnectionItem::Fields f{.label = "db",
                             .engine = engine,
                             .host = server.host(),
                             .port = server.port(),
                             .username = server.adminUser(),
                             .password = server.adminPassword(),
                             .database = std::move(database),
                             .viaHostId = std::nullopt,
                             .tls = false,
                             .tags = {}};
  auto item =
      std::make_shared<const DbConnectionItem>("c1", Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()), f);
  auto session = std::make_unique<DbSession>(
      item,
      DbSessionDeps{.clients = dbClientFactory(Clock::system()), .tunnels = {}, .caBundlePath = {}, .caBundle = {}});
  runTask(session->open(), std::chrono::seconds(60));
  // This check does not stop the test: gtest's fatal assertions need a void function, so a session
  // that failed to open is still returned, with its error in the test output.
  EXPECT_EQ(session->state(), DbSessionState::ready) << session->error().value_or("").toStdString();
  return session;
}

}  // namespace quorindal::test
