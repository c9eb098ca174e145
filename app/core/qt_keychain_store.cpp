#include "core/qt_keychain_store.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace quorindal {

namespace {

template <typename JobT>
std::unique_ptr<JobT> makeJob(const QString& service, const QString& key) {
  auto job = std::make_unique<JobT>(service);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

// Starts the job and resumes once it has finished, however early it reports.
QCoro::Task<void> runJob(QKeychain::Job* job) {
  auto finished = std::make_shared<bool>(false);
  QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
  job->start();
  while (!*finished) co_await qCoro(job, &QKeychain::Job::finished);
}

// Where the Secret Service lives: the session bus, found as GLib finds it (the address in the
// environment, else the user's socket in the runtime folder). Without one, asking would make
// GLib try to start a bus with dbus-launch, and its failure would be all a user sees.
bool sessionBusKnown() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return false;
  struct stat info {};
  return ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

void requireSessionBus() {
  if (!sessionBusKnown()) throw KeychainException(QStringLiteral("unavailable"), QStringLiteral("no session bus"));
}

[[noreturn]] void raise(const QKeychain::Job& job) {
  switch (job.error()) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      throw KeychainException(QStringLiteral("access_denied"), job.errorString());
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      throw KeychainException(QStringLiteral("unavailable"), job.errorString());
    default:
      throw KeychainException(QStringLiteral("failed"), job.errorString());
  }
}

}  // namespace

QtKeychainStore::QtKeychainStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> QtKeychainStore::read(QString key) {
  requireSessionBus();
  auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
  co_await runJob(job.get());
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) raise(*job);
  co_return job->textData();
}

QCoro::Task<void> QtKeychainStore::write(QString key, QString value) {
  requireSessionBus();
  auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
  job->setTextData(value);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError) raise(*job);
}

QCoro::Task<void> QtKeychainStore::remove(QString key) {
  requireSessionBus();
  auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) raise(*job);
}

QCoro::Task<bool> QtKeychainStore::containsKey(QString key) {
  auto value = co_await read(std::move(key));
  if (!value) co_return false;
  value->fill(QChar(u'\0'));
  co_return true;
}

}  // namespace quorindal
