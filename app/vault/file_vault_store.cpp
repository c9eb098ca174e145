#include "vault/file_vault_store.h"

#include "core/owner_only.h"
#include "vault/vault_document_text.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace quorindal {
namespace {

VaultDocument readDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  return VaultDocument::fromJson(Json::parse(bytes.constBegin(), bytes.constEnd()));
}

void removeIfPresent(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    throw FileSystemException(QStringLiteral("cannot delete file"), path);
  }
}

}  // namespace

FileVaultStore::FileVaultStore(QString directory, QString fileName, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), fileName_(std::move(fileName)) {}

QCoro::Task<std::optional<VaultDocument>> FileVaultStore::load() {
  const QString document = documentPath();
  if (QFileInfo::exists(document)) co_return readDocument(document);

  const QString temporary = temporaryPath();
  if (!QFileInfo::exists(temporary)) co_return std::nullopt;
  // A save stopped between writing the temporary file and renaming it.
  std::optional<VaultDocument> adopted;
  try {
    adopted = readDocument(temporary);
  } catch (const Json::parse_error&) {
  } catch (const VaultFormatException&) {
  }
  if (!adopted) {
    removeIfPresent(temporary);
    co_return std::nullopt;
  }
  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(document).constData()) != 0) {
    throw FileSystemException(QStringLiteral("cannot adopt interrupted save"), temporary);
  }
  co_return adopted;
}

QCoro::Task<void> FileVaultStore::save(VaultDocument document) {
  // Every save goes through the same temporary file, so they take turns in arrival order.
  const quint64 ticket = nextTicket_++;
  while (saving_ || ticket != servingTicket_) co_await qCoro(this, &FileVaultStore::saveFinished);
  saving_ = true;
  try {
    co_await write(document);
  } catch (...) {
    saving_ = false;
    ++servingTicket_;
    Q_EMIT saveFinished();
    throw;
  }
  saving_ = false;
  ++servingTicket_;
  Q_EMIT saveFinished();
}

QCoro::Task<void> FileVaultStore::write(const VaultDocument& document) {
  if (!QDir().mkpath(directory_)) throw FileSystemException(QStringLiteral("cannot create folder"), directory_);
  if (!folderRestricted_) {
    co_await restrictToOwner(directory_, 0700);
    folderRestricted_ = true;
  }
  const QString temporary = temporaryPath();
  co_await createOwnerOnly(temporary);

  const std::string text = vaultDocumentText(document);
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly)) throw FileSystemException(QStringLiteral("cannot write vault file"), temporary);
  const bool written = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  // Flushed to the disk before the rename, so a crash never leaves an empty vault behind.
  const bool durable = written && file.flush() && ::fsync(file.handle()) == 0;
  file.close();
  if (!durable) throw FileSystemException(QStringLiteral("cannot write vault file"), temporary);

  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(documentPath()).constData()) != 0) {
    throw FileSystemException(QStringLiteral("cannot replace vault file"), documentPath());
  }
}

QCoro::Task<void> FileVaultStore::wipe() {
  removeIfPresent(documentPath());
  removeIfPresent(temporaryPath());
  co_return;
}

QCoro::Task<QString> FileVaultStore::setAside() {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = documentPath() + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(target); ++n) {
    target = documentPath() + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
  }
  if (::rename(QFile::encodeName(documentPath()).constData(), QFile::encodeName(target).constData()) != 0) {
    throw FileSystemException(QStringLiteral("cannot move the vault file aside"), documentPath());
  }
  removeIfPresent(temporaryPath());
  co_return target;
}

}  // namespace quorindal
