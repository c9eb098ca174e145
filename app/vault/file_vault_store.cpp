#include "vault/file_vault_store.h"

#include "core/diagnostics.h"
#include "core/owner_only.h"
#include "core/sealed_blob_file.h"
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
#include <utility>

namespace quorindal {
namespace {

QString storeSystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Rows whose blob text stands in the file as it was read keep only its place there. A text
// found nowhere after the previous row's (written escaped, or rows out of order) stays in
// memory; so do all of them when ids repeat, as the row kept is then the last of its id.
void keepBlobsInFile(VaultDocument& document, const Json& parsed, std::string_view bytes,
                     const SealedBlobFilePtr& file) {
  const auto rows = parsed.find("items");
  if (rows == parsed.end() || !rows->is_array() || qsizetype(rows->size()) != document.items.size()) return;
  size_t from = 0;
  std::string quoted;
  for (const Json& json : *rows) {
    const auto id = json.find("id");
    const auto blob = json.find("blob");
    if (id == json.end() || blob == json.end() || !id->is_string() || !blob->is_string()) continue;
    StoredItem* row = document.items.find(QString::fromStdString(id->get_ref<const std::string&>()));
    if (!row || !row->blob || !row->blob->isCanonical()) continue;
    const std::string& text = blob->get_ref<const std::string&>();
    quoted.assign(1, '"').append(text).append(1, '"');
    const size_t at = bytes.find(quoted, from);
    if (at == std::string_view::npos) continue;
    from = at + quoted.size();
    row->blob = SealedBlob::inFile(file, qint64(at + 1), qsizetype(text.size()), SealedBlob::textCheck(text));
  }
}

// Reads the document and keeps the file open, for the blobs that stay in it.
VaultDocument readDocument(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  const auto file = std::make_shared<const SealedBlobFile>(fd, path);
  QFile reading;
  if (!reading.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  }
  const QByteArray bytes = reading.readAll();
  if (reading.error() != QFileDevice::NoError)
    throw FileSystemException(QStringLiteral("cannot read vault file"), path);
  const Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd());
  VaultDocument document = VaultDocument::fromJson(parsed);
  keepBlobsInFile(document, parsed, std::string_view(bytes.constData(), size_t(bytes.size())), file);
  return document;
}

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
// the rename never leaves an empty vault behind; notes where each canonical blob went. Leaves
// `fd` open.
void writeDurably(int fd, const QString& path, const VaultDocument& document, const BlobPlaceSink& onBlob) {
  const auto fail = [&path](const QString& reason) {
    throw FileSystemException(QStringLiteral("cannot write vault file (") + reason + QLatin1Char(')'), path);
  };
  writeVaultDocumentText(
      document,
      [&](std::string_view piece) {
        size_t written = 0;
        while (written < piece.size()) {
          const ssize_t n = ::write(fd, piece.data() + written, piece.size() - written);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) fail(storeSystemReason());
          written += size_t(n);
        }
      },
      onBlob);
  if (::fsync(fd) != 0) fail(storeSystemReason());
}

void removeIfPresent(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    throw FileSystemException(QStringLiteral("cannot delete file"), path);
  }
}

// Writes the document's text to a fresh temporary beside `target`, then renames it over. The
// written file stays open: its rows' blobs are read back from it from then on.
SavedBlobs replaceDocument(const VaultDocument& document, const QString& prefix, const QString& target) {
  const SealedBlobFile::ReadAhead readingAhead;  // the rows kept in the old file, read in order
  QString temporary;
  const int fd = createTemporary(temporary, prefix);
  auto file = std::make_shared<const SealedBlobFile>(fd, target);
  struct Place {
    const StoredItem* row;
    qint64 offset;
    qsizetype length;
    quint32 check;
  };
  std::vector<Place> places;
  places.reserve(size_t(document.items.size()));
  // A save that fails leaves the old file whole and no temporary behind: on a full disk the
  // temporary would go on holding the space.
  try {
    writeDurably(fd, temporary, document, [&places](const StoredItem& row, qint64 offset, std::string_view text) {
      places.push_back({&row, offset, qsizetype(text.size()), SealedBlob::textCheck(text)});
    });
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
      throw FileSystemException(QStringLiteral("cannot replace vault file (") + storeSystemReason() + QLatin1Char(')'),
                                target);
    }
  } catch (...) {
    ::unlink(QFile::encodeName(temporary).constData());
    throw;
  }
  SavedBlobs saved;
  saved.reserve(places.size());
  for (const Place& place : places) {
    saved.push_back(
        {place.row->id, *place.row->blob, SealedBlob::inFile(file, place.offset, place.length, place.check)});
  }
  return saved;
}

}  // namespace

FileVaultStore::FileVaultStore(QString directory, QString fileName, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), fileName_(std::move(fileName)) {
  io_.setMaxThreadCount(1);
  // The pool names the thread it starts, as the program's other workers are named (15 characters
  // at most); the pool is this object's own, so the name never sticks to another task.
  io_.setObjectName(QStringLiteral("quorindal-vault"));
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
  // Names compared here rather than by a name filter, which Qt compiles into a pattern on every
  // call (the vault's load at each start among them).
  QStringList found;
  const QFileInfoList entries = QDir(directory_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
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

QCoro::Task<SavedBlobs> FileVaultStore::save(VaultDocument document) {
  const quint64 asked = nextTicket_;
  // A save that has to wait is kept aside too: the store may close before its turn comes.
  if (busy_ || servingTicket_ != nextTicket_) unwritten_ = document;
  QCoro::Task<void> waiting = takeTurn();
  co_await std::move(waiting);
  if (asked + 1 == nextTicket_) unwritten_.reset();  // the newest one asked is being written
  const LifetimeGuard guard = life_.guard();
  std::exception_ptr failure;
  SavedBlobs saved;
  try {
    QCoro::Task<SavedBlobs> writing = write(std::move(document));
    saved = co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  // The store went while the write ran (the engine closed): the vault and whoever asked went
  // with it, so nothing resumes into them.
  if (guard.gone()) co_await std::suspend_always{};
  endTurn();
  if (failure) std::rethrow_exception(failure);
  co_return saved;
}

QCoro::Task<SavedBlobs> FileVaultStore::write(VaultDocument document) {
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
  if (document.items.size() < kRowsWrittenAside) co_return replaceDocument(document, prefix, target);
  // The rows' places come back through a holder of our own, emptied here: a future's result
  // stays with whatever still holds the future (the awaiter's watcher, deleted later), and
  // these hold every row's sealed bytes.
  const auto written = std::make_shared<std::pair<SavedBlobs, std::exception_ptr>>();
  QFuture<void> writing = QtConcurrent::run(&io_, [document = std::move(document), prefix, target, written] {
    try {
      written->first = replaceDocument(document, prefix, target);
    } catch (...) {
      written->second = std::current_exception();
    }
  });
  co_await writing;
  if (written->second) std::rethrow_exception(std::exchange(written->second, nullptr));
  co_return std::exchange(written->first, SavedBlobs());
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
