#include "vault/file_vault_store.h"

#include "core/owner_only.h"
#include "vault/vault_document_text.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// Creates a temporary of a name no one else uses, owner-only from the start: another writer of
// the folder never shares it, and nothing planted at a fixed name is followed.
int createTemporary(QString& path, const QString& prefix) {
  QByteArray pattern = QFile::encodeName(prefix) + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    throw FileSystemException(QStringLiteral("cannot create file (") + storeSystemReason() + QLatin1Char(')'), prefix);
  }
  path = QFile::decodeName(pattern);
  if (::fchmod(fd, 0600) != 0) {
    const QString reason = storeSystemReason();
    ::close(fd);
    ::unlink(pattern.constData());
    throw FileSystemException(QStringLiteral("cannot restrict file mode (") + reason + QLatin1Char(')'), path);
  }
  return fd;
}

// Writes the whole text and flushes it to the disk, so that a crash before the rename never
// leaves an empty vault behind. Closes `fd`.
void writeDurably(int fd, const QString& path, const std::string& text) {
  const auto fail = [&path](const QString& reason) {
    throw FileSystemException(QStringLiteral("cannot write vault file (") + reason + QLatin1Char(')'), path);
  };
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

QStringList FileVaultStore::leftOvers() const {
  // Newest first: the last save that was stopped is the one worth adopting.
  QStringList found;
  const QFileInfoList entries =
      QDir(directory_)
          .entryInfoList({fileName_ + QStringLiteral(".tmp*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (name == fileName_ + QStringLiteral(".tmp") || name.startsWith(fileName_ + QStringLiteral(".tmp-"))) {
      found << entry.filePath();
    }
  }
  return found;
}

QCoro::Task<std::optional<VaultDocument>> FileVaultStore::load() {
  const QString document = documentPath();
  if (QFileInfo::exists(document)) {
    VaultDocument loaded = readDocument(document);
    // The process holds the folder alone (its lock): a temporary still there is a stopped save's.
    for (const QString& left : leftOvers()) ::unlink(QFile::encodeName(left).constData());
    co_return loaded;
  }

  // A save stopped between writing its temporary file and renaming it.
  for (const QString& temporary : leftOvers()) {
    std::optional<VaultDocument> adopted;
    try {
      adopted = readDocument(temporary);
    } catch (const Json::parse_error&) {
      // Unreadable: removed below as any leftover.
    } catch (const VaultFormatException&) {
      // The same.
    }
    if (!adopted) {
      removeIfPresent(temporary);
      continue;
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(document).constData()) != 0) {
      throw FileSystemException(QStringLiteral("cannot adopt interrupted save"), temporary);
    }
    for (const QString& left : leftOvers()) ::unlink(QFile::encodeName(left).constData());
    co_return adopted;
  }
  co_return std::nullopt;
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
  const std::string text = vaultDocumentText(document);
  QString temporary;
  const int fd = createTemporary(temporary, temporaryPath() + QLatin1Char('-'));
  // A save that fails leaves the old file whole and no temporary behind: on a full disk the
  // temporary would go on holding the space.
  try {
    writeDurably(fd, temporary, text);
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
  for (const QString& left : leftOvers()) removeIfPresent(left);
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
  for (const QString& left : leftOvers()) removeIfPresent(left);
  co_return target;
}

}  // namespace quorindal
