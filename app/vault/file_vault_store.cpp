#include "vault/file_vault_store.h"

#include "core/owner_only.h"
#include "vault/vault_document_text.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorindal {
namespace {

VaultDocument readDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  return VaultDocument::fromJson(Json::parse(bytes.constBegin(), bytes.constEnd()));
}

QString storeSystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Writes the whole text and flushes it to the disk, so that a crash before the rename never
// leaves an empty vault behind.
void writeDurably(const QString& path, const std::string& text) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const auto fail = [&path](const QString& reason) {
    throw FileSystemException(QStringLiteral("cannot write vault file (") + reason + QLatin1Char(')'), path);
  };
  if (fd < 0) fail(storeSystemReason());
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const QString reason = storeSystemReason();
      ::close(fd);
      fail(reason);
    }
    written += size_t(n);
  }
  if (::fsync(fd) != 0) {
    const QString reason = storeSystemReason();
    ::close(fd);
    fail(reason);
  }
  if (::close(fd) != 0) fail(storeSystemReason());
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
  // A save that fails leaves the old file whole and no temporary behind: on a full disk the
  // temporary would go on holding the space.
  try {
    writeDurably(temporary, text);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(documentPath()).constData()) != 0) {
      throw FileSystemException(QStringLiteral("cannot replace vault file (") + storeSystemReason() + QLatin1Char(')'),
                                documentPath());
    }
  } catch (...) {
    ::unlink(QFile::encodeName(temporary).constData());
    throw;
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
