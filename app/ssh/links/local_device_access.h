#pragma once

// What the link code needs of this computer: its SSH server and the user's authorized_keys.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorindal {

// A local SSH server that answered.
struct LocalSshdInfo {
  QString username;
  int port = 22;
  QStringList hostKeys;  // the readable public host key files, trimmed
};

class LocalDeviceAccess {
 public:
  virtual ~LocalDeviceAccess() = default;

  virtual QString localUsername() const = 0;
  virtual QString realHome() const = 0;
  // The port of this computer's SSH server that links lead to.
  virtual int sshPort() const = 0;
  QString sshDir() const { return realHome() + QStringLiteral("/.ssh"); }
  QString authorizedKeysPath() const { return sshDir() + QStringLiteral("/authorized_keys"); }

  // None when the server does not answer or no user name is known.
  virtual QCoro::Task<std::optional<LocalSshdInfo>> probe() = 0;
  // Adds one authorized_keys line unless its key is already there. Throws InvalidArgumentError
  // "not an authorized_keys line" (also for a line holding a line break or another control
  // character), VaultException "local_write_denied" when the file cannot be written.
  virtual QCoro::Task<void> addAuthorizedKey(QString line) = 0;
  // Drops the non-blank lines `select` picks; gives their count. VaultException
  // "local_write_denied".
  virtual QCoro::Task<int> removeAuthorizedLines(std::function<bool(const QString&)> select) = 0;
  // Drops the lines holding "quorindal-link:<linkId>".
  QCoro::Task<int> removeAuthorizedKey(QString linkId);
};

}  // namespace quorindal
