#include "core/qt_keychain_store.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>

#include <memory>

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
  auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
  co_await runJob(job.get());
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) raise(*job);
  co_return job->textData();
}

QCoro::Task<void> QtKeychainStore::write(QString key, QString value) {
  auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
  job->setTextData(value);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError) raise(*job);
}

QCoro::Task<void> QtKeychainStore::remove(QString key) {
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
