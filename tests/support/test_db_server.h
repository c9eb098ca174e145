#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace quorindal::test {

// A test certificate authority and a server certificate it signed, made with openssl in a
// temporary folder, plus a second authority that signed nothing the servers use.
struct TestDbCertificates {
  QString caPath;       // the authority the servers' certificates chain to
  QString otherCaPath;  // an authority the servers do not know
  QString certPath, keyPath;
};

// A real PostgreSQL 15 or MariaDB 10.11 server in a temporary folder on a free 127.0.0.1 port.
// The servers refuse to run as root: every one runs as the account qdtestdb, which owns its folder.
// The administrator is "postgres" / "admin" with adminPassword(). With TLS the server presents a
// certificate for the IP address 127.0.0.1 only (so "localhost" is a wrong name), signed by
// certificates().caPath. Needs root. Throws std::runtime_error when the server cannot start.
class TestDbServer {
 public:
  enum class Kind { postgres, mariadb };
  struct Options {
    bool tls = false;
  };

  TestDbServer(Kind kind, Options options);
  ~TestDbServer();
  TestDbServer(const TestDbServer&) = delete;
  TestDbServer& operator=(const TestDbServer&) = delete;

  Kind kind() const { return kind_; }
  QString host() const { return QStringLiteral("127.0.0.1"); }
  quint16 port() const { return port_; }
  QString adminUser() const;
  QString adminPassword() const { return QStringLiteral("admin-Secret-1"); }
  const TestDbCertificates& certificates() const { return certs_; }

  // Runs SQL with the engine's own command-line client (psql / mariadb) as the administrator,
  // or as `user` with `password`; returns its output, tab-separated rows without headers.
  // Throws std::runtime_error when the client fails.
  QString sql(const QString& statement, const QString& database = {}) const;
  QString sqlAs(const QString& user, const QString& password, const QString& statement,
                const QString& database = {}) const;
  // Whether `user` can log in with `password`.
  bool canLogIn(const QString& user, const QString& password) const;

  // Everything the server wrote to its log so far.
  QByteArray serverLog() const;

 private:
  void takeAccount();
  void sweepLeftovers() const;
  void makeCertificates();
  void startPostgres();
  void startMariaDb();
  void stop();
  QByteArray runAsAccount(const QStringList& command) const;

  Kind kind_;
  Options options_;
  QTemporaryDir dir_;
  QString user_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  quint16 port_ = 0;
  TestDbCertificates certs_;
  QString data_, log_;
  QProcess mariadbd_;
};

}  // namespace quorindal::test
