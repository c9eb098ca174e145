#include "support/test_db_server.h"

#include "support/loopback_server_start.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Every server runs as this one account, in a folder of its own: the servers need no login of their
// own, and a test program that holds a server never waits for a second account while holding the first.
constexpr const char* kDbAccount = "qdtestdb";
constexpr qsizetype kMaxSweep = 512;

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(("test db server: " + what).toStdString()); }

struct Ran {
  int code = -1;
  QByteArray out, err;
};

Ran runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {},
               int timeoutMs = 60000) {
  QProcess process;
  if (!env.isEmpty()) process.setProcessEnvironment(env);
  process.start(program, arguments);
  Ran ran;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    ran.err = "timed out";
    return ran;
  }
  ran.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  ran.out = process.readAllStandardOutput();
  ran.err = process.readAllStandardError();
  return ran;
}

QByteArray mustRun(const QString& program, const QStringList& arguments) {
  const Ran ran = runProgram(program, arguments);
  if (ran.code != 0) fail(program + " " + arguments.join(' ') + " failed: " + QString::fromUtf8(ran.out + ran.err));
  return ran.out;
}

void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) fail("cannot write " + path);
}

QString pgBin(const QString& tool) {
  static const QString bin = QString::fromLocal8Bit(mustRun("pg_config", {"--bindir"})).trimmed();
  return bin + '/' + tool;
}

}  // namespace

TestDbServer::TestDbServer(Kind kind, Options options)
    : kind_(kind), options_(options), dir_(QDir::tempPath() + "/quorindal-db-XXXXXX") {
  if (::geteuid() != 0) fail("the database tests run as root (they start servers as the account qdtestdb)");
  if (!dir_.isValid()) fail("no temporary folder");
  takeAccount();
  sweepLeftovers();
  writeFile(dir_.path() + "/owner.pid", QByteArray::number(::getpid()));
  try {
    if (::chown(dir_.path().toLocal8Bit().constData(), uid_, gid_) != 0) fail("cannot hand the folder over");
    ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
    makeCertificates();
    if (kind_ == Kind::postgres) {
      startPostgres();
    } else {
      startMariaDb();
    }
  } catch (...) {
    stop();
    throw;
  }
}

TestDbServer::~TestDbServer() { stop(); }

QString TestDbServer::adminUser() const {
  return kind_ == Kind::postgres ? QStringLiteral("postgres") : QStringLiteral("admin");
}

void TestDbServer::takeAccount() {
  const passwd* entry = ::getpwnam(kDbAccount);
  if (!entry) fail(QStringLiteral("no account %1 (scripts/setup-test-user.sh makes it)").arg(kDbAccount));
  user_ = QString::fromLatin1(kDbAccount);
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;
}

// A test stopped by its time limit never reaches its destructor: its server would run on. Each
// folder names its test program; the servers of a program that is gone are killed, their folder removed.
void TestDbServer::sweepLeftovers() const {
  const QFileInfoList folders =
      QDir(QDir::tempPath()).entryInfoList({QStringLiteral("quorindal-db-*")}, QDir::Dirs | QDir::NoSymLinks);
  for (qsizetype i = 0; i < folders.size() && i < kMaxSweep; ++i) {
    const QString path = folders[i].absoluteFilePath();
    QFile owner(path + "/owner.pid");
    if (!owner.open(QIODevice::ReadOnly)) continue;  // not yet written: a program starting now
    bool ok = false;
    const pid_t pid = owner.read(32).trimmed().toInt(&ok);
    if (!ok || pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    // The postmaster's and mariadbd's command lines hold their data folder; postgres's helpers end with it.
    runProgram("pkill", {"-9", "-u", user_, "-f", "--", path + "/"});
    QDir(path).removeRecursively();
  }
}

QByteArray TestDbServer::runAsAccount(const QStringList& command) const {
  return mustRun("runuser", QStringList{"-u", user_, "--"} + command);
}

void TestDbServer::makeCertificates() {
  const QString d = dir_.path();
  certs_.caPath = d + "/ca.pem";
  certs_.otherCaPath = d + "/other-ca.pem";
  certs_.certPath = d + "/server.pem";
  certs_.keyPath = d + "/server.key";
  const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  mustRun("openssl", QStringList{"req", "-x509"} + ec +
                         QStringList{"-keyout", d + "/ca.key", "-out", certs_.caPath, "-days", "2", "-subj",
                                     "/CN=Quorindal Test CA"});
  mustRun("openssl", QStringList{"req", "-x509"} + ec +
                         QStringList{"-keyout", d + "/other-ca.key", "-out", certs_.otherCaPath, "-days", "2", "-subj",
                                     "/CN=Other CA"});
  mustRun("openssl", QStringList{"req"} + ec +
                         QStringList{"-keyout", certs_.keyPath, "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"});
  writeFile(d + "/server.ext", "subjectAltName=IP:127.0.0.1\n");
  mustRun("openssl", {"x509", "-req", "-in", d + "/server.csr", "-CA", certs_.caPath, "-CAkey", d + "/ca.key",
                      "-CAcreateserial", "-out", certs_.certPath, "-days", "2", "-extfile", d + "/server.ext"});
  for (const QString& path : {certs_.certPath, certs_.keyPath, certs_.caPath}) {
    if (::chown(path.toLocal8Bit().constData(), uid_, gid_) != 0) fail("cannot hand over " + path);
  }
  ::chmod(certs_.keyPath.toLocal8Bit().constData(), 0600);
  ::chmod(certs_.caPath.toLocal8Bit().constData(), 0644);
  ::chmod(certs_.otherCaPath.toLocal8Bit().constData(), 0644);
  ::chmod(certs_.certPath.toLocal8Bit().constData(), 0644);
}

void TestDbServer::startPostgres() {
  data_ = dir_.path() + "/pgdata";
  log_ = dir_.path() + "/postgres.log";
  const QString pwfile = dir_.path() + "/pwfile";
  writeFile(pwfile, adminPassword().toUtf8() + "\n");
  ::chown(pwfile.toLocal8Bit().constData(), uid_, gid_);
  runAsAccount({pgBin("initdb"), "-D", data_, "-U", "postgres", "--pwfile=" + pwfile, "--auth-host=scram-sha-256",
                "--auth-local=trust", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"});
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = freeLoopbackPort();
    QString options = QStringLiteral(
                          "-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories=%2 -c fsync=off "
                          "-c synchronous_commit=off -c full_page_writes=off -c log_statement=ddl")
                          .arg(port_)
                          .arg(dir_.path());
    if (options_.tls) {
      options +=
          QStringLiteral(" -c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2").arg(certs_.certPath, certs_.keyPath);
    }
    const Ran ran = runProgram("runuser", {"-u", user_, "--", pgBin("pg_ctl"), "-D", data_, "-l", log_, "-o", options,
                                           "-w", "-t", "60", "start"});
    if (ran.code == 0 && acceptsConnections(port_)) return;
    runProgram("runuser", {"-u", user_, "--", pgBin("pg_ctl"), "-D", data_, "-m", "immediate", "stop"});
  }
  fail("postgres did not start: " + QString::fromUtf8(serverLog()));
}

void TestDbServer::startMariaDb() {
  data_ = dir_.path() + "/mydata";
  log_ = dir_.path() + "/mariadb.log";
  const QString socket = dir_.path() + "/mariadb.sock";
  // Servers of one account share nothing: each keeps its temporary tables in its own folder.
  const QString tmp = dir_.path() + "/tmp";
  if (!QDir().mkpath(tmp) || ::chown(tmp.toLocal8Bit().constData(), uid_, gid_) != 0) fail("cannot make " + tmp);
  mustRun("mariadb-install-db", {"--no-defaults", "--datadir=" + data_, "--user=" + user_, "--tmpdir=" + tmp,
                                 "--auth-root-authentication-method=normal", "--skip-test-db"});
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = freeLoopbackPort();
    QStringList args = {"--no-defaults",
                        "--user=" + user_,
                        "--datadir=" + data_,
                        "--tmpdir=" + tmp,
                        "--bind-address=127.0.0.1",
                        QStringLiteral("--port=%1").arg(port_),
                        "--socket=" + socket,
                        "--log-error=" + log_,
                        "--pid-file=" + dir_.path() + "/mariadb.pid",
                        "--skip-name-resolve",
                        "--innodb-flush-log-at-trx-commit=0",
                        "--skip-log-bin"};
    if (options_.tls)
      args << "--ssl-ca=" + certs_.caPath << "--ssl-cert=" + certs_.certPath << "--ssl-key=" + certs_.keyPath;
    mariadbd_.setProcessChannelMode(QProcess::MergedChannels);
    mariadbd_.start("/usr/sbin/mariadbd", args);
    const auto running = [this] { return mariadbd_.state() != QProcess::NotRunning; };
    if (waitUntilAccepting(port_, 60s, 50ms, running)) {
      const QString password = adminPassword();
      mustRun("mariadb", {"--no-defaults", "-S", socket, "-u", "root", "-e",
                          "CREATE USER 'admin'@'%' IDENTIFIED BY '" + password +
                              "'; GRANT ALL PRIVILEGES ON *.* TO 'admin'@'%' WITH GRANT OPTION; FLUSH PRIVILEGES;"});
      return;
    }
    mariadbd_.kill();
    mariadbd_.waitForFinished();
  }
  fail("mariadbd did not start: " + QString::fromUtf8(serverLog()));
}

void TestDbServer::stop() {
  if (kind_ == Kind::postgres && !data_.isEmpty() && port_ != 0) {
    runProgram("runuser", {"-u", user_, "--", pgBin("pg_ctl"), "-D", data_, "-m", "immediate", "stop"});
  }
  if (mariadbd_.state() != QProcess::NotRunning) {
    mariadbd_.terminate();
    if (!mariadbd_.waitForFinished(10000)) {
      mariadbd_.kill();
      mariadbd_.waitForFinished();
    }
  }
  // Postgres's helpers outlive an immediate stop for a moment; none may keep the folder.
  if (!data_.isEmpty()) runProgram("pkill", {"-9", "-u", user_, "-f", "--", dir_.path() + "/"});
}

QString TestDbServer::sql(const QString& statement, const QString& database) const {
  return sqlAs(adminUser(), adminPassword(), statement, database);
}

QString TestDbServer::sqlAs(const QString& user, const QString& password, const QString& statement,
                            const QString& database) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  Ran ran;
  if (kind_ == Kind::postgres) {
    env.insert("PGPASSWORD", password);
    env.insert("PGSSLMODE", "disable");
    env.insert("PGCONNECT_TIMEOUT", "10");
    ran = runProgram("psql",
                     {"-X", "-At", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-h", host(), "-p", QString::number(port_),
                      "-U", user, "-d", database.isEmpty() ? QStringLiteral("postgres") : database, "-c", statement},
                     env);
  } else {
    env.insert("MYSQL_PWD", password);
    QStringList args = {
        "--no-defaults", "--skip-ssl", "-h", host(), "-P", QString::number(port_), "-u", user, "-N", "-B", "-e",
        statement};
    if (!database.isEmpty()) args << database;
    ran = runProgram("mariadb", args, env);
  }
  if (ran.code != 0) throw std::runtime_error(("sql failed: " + ran.err + ran.out).toStdString());
  return QString::fromUtf8(ran.out).trimmed();
}

bool TestDbServer::canLogIn(const QString& user, const QString& password) const {
  try {
    sqlAs(user, password, QStringLiteral("SELECT 1"));
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

QByteArray TestDbServer::serverLog() const {
  QFile file(log_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace quorindal::test
