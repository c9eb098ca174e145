#include "vault/file_vault_store.h"

#include "core/diagnostics.h"
#include "core/owner_only.h"
#include "vault/vault_document_text.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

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

// Writes the document's text piece by piece and flushes it to the disk, so that a crash before
// the rename never leaves an empty vault behind. Closes `fd`.
void writeDurably(int fd, const QString& path, const VaultDocument& document) {
  const auto fail = [&path](const QString& reason) {
    throw FileSystemException(QStringLiteral("cannot write vault file (") + reason + QLatin1Char(')'), path);
  };
  try {
    writeVaultDocumentText(document, [&](std::string_view piece) {
      size_t written = 0;
      while (written < piece.size()) {
        const ssize_t n = ::write(fd, piece.data() + written, piece.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(storeSystemReason());
        written += size_t(n);
      }
    });
    if (::fsync(fd) != 0) fail(storeSystemReason());
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) fail(storeSystemReason());
}

void removeIfPresent(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    throw FileSystemException(QStringLiteral("cannot delete file"), path);
  }
}

// Writes the document's text to a fresh temporary beside `target`, then renames it over.
void replaceDocument(const VaultDocument& document, const QString& prefix, const QString& target) {
  QString temporary;
  const int fd = createTemporary(temporary, prefix);
  // A save that fails leaves the old file whole and no temporary behind: on a full disk the
  // temporary would go on holding the space.
  try {
    writeDurably(fd, temporary, document);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
      throw FileSystemException(QStringLiteral("cannot replace vault file (") + storeSystemReason() + QLatin1Char(')'),
                                target);
    }
  } catch (...) {
    ::unlink(QFile::encodeName(temporary).constData());
    throw;
  }
}

}  // namespace

FileVaultStore::FileVaultStore(QString directory, QString fileName, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), fileName_(std::move(fileName)) {
  io_.setMaxThreadCount(1);
}

// A write under way finishes, and the newest save still waiting its turn is written now: an
// edit made just before quitting is not lost.
FileVaultStore::~FileVaultStore() {
  io_.waitForDone();
  if (!unwritten_) return;
  try {
    replaceDocument(*unwritten_, temporaryPath() + QLatin1Char('-'), documentPath());
  } catch (const std::exception& error) {
    diag(QStringLiteral("vault: the last changes were not saved: ") + QString::fromUtf8(error.what()));
  }
}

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

QCoro::Task<void> FileVaultStore::takeTurn() {
  // Every save goes through the same temporary file, so they take turns in arrival order; a
  // wipe or a setting aside waits for the saves asked before it, whose writes run elsewhere.
  const quint64 ticket = nextTicket_++;
  while (busy_ || ticket != servingTicket_) co_await qCoro(this, &FileVaultStore::turnEnded);
  busy_ = true;
}

void FileVaultStore::endTurn() {
  busy_ = false;
  ++servingTicket_;
  Q_EMIT turnEnded();
}

QCoro::Task<void> FileVaultStore::save(VaultDocument document) {
  const quint64 asked = nextTicket_;
  // A save that has to wait is kept aside too: the store may close before its turn comes.
  if (busy_ || servingTicket_ != nextTicket_) unwritten_ = document;
  QCoro::Task<void> waiting = takeTurn();
  co_await std::move(waiting);
  if (asked + 1 == nextTicket_) unwritten_.reset();  // the newest one asked is being written
  const LifetimeGuard guard = life_.guard();
  std::exception_ptr failure;
  try {
    QCoro::Task<void> writing = write(std::move(document));
    co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  // The store went while the write ran (the engine closed): the vault and whoever asked went
  // with it, so nothing resumes into them.
  if (guard.gone()) co_await std::suspend_always{};
  endTurn();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> FileVaultStore::write(VaultDocument document) {
  if (!QDir().mkpath(directory_)) throw FileSystemException(QStringLiteral("cannot create folder"), directory_);
  if (!folderRestricted_) {
    co_await restrictToOwner(directory_, 0700);
    folderRestricted_ = true;
  }
  // The text of a large vault takes tens of milliseconds and the flush to the disk far more on
  // a busy one: both run on the store's own thread, so the event loop goes on turning. The copy
  // shares its texts with the vault's document. A small vault is written at once, as a hop to
  // another thread would cost about as much as the write.
  const QString prefix = temporaryPath() + QLatin1Char('-');
  const QString target = documentPath();
  if (document.items.size() < kRowsWrittenAside) {
    replaceDocument(document, prefix, target);
    co_return;
  }
  QFuture<std::exception_ptr> writing =
      QtConcurrent::run(&io_, [document = std::move(document), prefix, target]() -> std::exception_ptr {
        try {
          replaceDocument(document, prefix, target);
          return nullptr;
        } catch (...) {
          return std::current_exception();
        }
      });
  const std::exception_ptr failure = co_await writing;
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> FileVaultStore::wipe() {
  unwritten_.reset();  // saves asked before the wipe end in it
  QCoro::Task<void> waiting = takeTurn();
  co_await std::move(waiting);
  const auto ending = qScopeGuard([this] { endTurn(); });
  removeIfPresent(documentPath());
  for (const QString& left : leftOvers()) removeIfPresent(left);
}

QCoro::Task<QString> FileVaultStore::setAside() {
  QCoro::Task<void> waiting = takeTurn();
  co_await std::move(waiting);
  const auto ending = qScopeGuard([this] { endTurn(); });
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
