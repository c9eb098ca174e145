#pragma once

// The application's database sessions, one per saved connection, and the one place where they
// are created and closed.

#include "db/db_session.h"

#include <QObject>

#include <memory>
#include <utility>
#include <vector>

namespace quorindal {

class DbManager : public QObject {
  Q_OBJECT

 public:
  explicit DbManager(DbSessionDeps deps, QObject* parent = nullptr);
  ~DbManager() override;

  // The connection's session, created idle when there is none; an existing one takes the
  // connection's current values (used at its next open).
  DbSession* sessionFor(const DbConnectionItemPtr& connection);
  DbSession* sessionOf(const QString& id) const;
  std::vector<DbSession*> sessions() const;
  // Removes the session, waits for its close, then drops it.
  QCoro::Task<void> closeSession(QString id);
  // Closes every session in the background and drops them.
  void dispose();

 Q_SIGNALS:
  void changed();

 private:
  DbSessionDeps deps_;
  std::vector<std::pair<QString, std::unique_ptr<DbSession>>> sessions_;
  bool disposed_ = false;
  Lifetime life_;
};

}  // namespace quorindal
