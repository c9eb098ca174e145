/*
 * Remote file work for a pane, written as coroutines: an operation takes a shared pointer to the
 * service, awaits the current SftpBrowser, then awaits one or more engine tasks while holding
 * both. The home folder and the user's ids are read once and kept, and the trash and the document
 * checks build on them. Transfers share three structures keyed by the same id: the published row
 * list, the set of cancelled ids and the stop flags. A transfer goes through startTransfer,
 * controlFor and finishTransfer in that order, and its errors end up in its row instead of
 * reaching the caller. Uploads pass through placeUpload, which decides what is being replaced
 * before a byte is sent.
 */
#include "ssh/files/engine_sftp_browser.h"

#include "ssh/files/failure_text.h"
#include "ssh/files/listing_order.h"
#include "ssh/files/server_trash.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/files/transfer_cancelled.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace quorindal {
namespace {

// Taken only when the options name no folder; the cache location is the application's own, so
// waiting downloads stay apart from the user's files.
QString defaultDownloadFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/downloads");
}

// An owner-only file in an owner-only folder that stays until we remove it.
QString newDownloadFile(const QString& folder) {
  // mkpath also succeeds on a folder that already exists, so the permissions are set on each call
  // and narrow a folder that was left wider. The execute bit is what lets the owner reach files
  // inside it.
  if (!QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Cannot prepare the download folder: ") + folder, folder);
  }
  // The X's are replaced by characters that make the name unique, so two downloads of the same
  // remote file do not share a local one.
  QTemporaryFile file(folder + QStringLiteral("/download-XXXXXX"));
  // Without this the destructor would delete the file when this function returns, before the
  // download could write to it.
  file.setAutoRemove(false);
  if (!file.open()) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Cannot create a file in ") + folder, folder);
  }
  // The real name is known only once open() has succeeded, so it is read here and not built from
  // the template.
  return file.fileName();
}

}  // namespace

// The constructor is private, so std::make_shared could not reach it. The shared pointer must
// exist before an operation is called: shared_from_this() throws on an object that no shared
// pointer owns.
std::shared_ptr<EngineSftpBrowser> EngineSftpBrowser::create(BrowserFunction browser,
                                                             std::shared_ptr<LocalFiles> localFiles, Options options) {
  return std::shared_ptr<EngineSftpBrowser>(
      new EngineSftpBrowser(std::move(browser), std::move(localFiles), std::move(options)));
}

// The clock is kept as a reference, so a Clock given in the options has to outlive the service and
// any operation still running on it.
EngineSftpBrowser::EngineSftpBrowser(BrowserFunction browser, std::shared_ptr<LocalFiles> localFiles, Options options)
    : browserFunction_(std::move(browser)),
      localFiles_(std::move(localFiles)),
      clock_(options.clock ? *options.clock : Clock::system()),
      downloadFolder_(options.downloadFolder.isEmpty() ? defaultDownloadFolder() : options.downloadFolder),
      restoredLabel_(std::move(options.restoredLabel)) {}

// Nothing is cached here: two calls may give two different browsers if the connection was renewed
// in between. An operation therefore asks once and keeps that pointer until it ends.
QCoro::Task<std::shared_ptr<SftpBrowser>> EngineSftpBrowser::browser() {
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browserFunction_();
  co_return co_await std::move(asking);
}

// The first successful call asks the host; later ones answer from home_. If the host cannot name
// the home folder, the exception reaches the caller and home_ stays empty, so the next call asks
// again.
QCoro::Task<QString> EngineSftpBrowser::resolveInitialPath() {
  const auto self = shared_from_this();
  if (home_) co_return QString(*home_);  // a copy: co_return moves from what it is given
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  QCoro::Task<QString> homing = files->home();
  const QString home = co_await std::move(homing);
  home_ = home;
  try {
    // The home may itself be a link, so it is followed here, unlike in stat() below. The owner and
    // group of the folder are taken as the user's own ids.
    QCoro::Task<std::optional<SftpEntry>> status = files->stat(home, true);
    const std::optional<SftpEntry> entry = co_await std::move(status);
    if (entry) userIds_ = UserIds{entry->uid, entry->gid};
  } catch (...) {
    // Without the ids every document counts as writable.
  }
  co_return home;
}

// Turns the host's raw entries into items without the two that name the folder itself and its
// parent: ".", ".." and "a" give one item. The reserved size is thus an upper bound.
QCoro::Task<QList<FileItem>> EngineSftpBrowser::list(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  QCoro::Task<QList<SftpEntry>> listing = files->list(path);
  const QList<SftpEntry> entries = co_await std::move(listing);
  QList<FileItem> items;
  items.reserve(entries.size());
  for (const SftpEntry& entry : entries) {
    if (entry.name != QLatin1String(".") && entry.name != QLatin1String("..")) items.append(FileItem::of(entry));
  }
  QCoro::Task<QList<FileItem>> sorting = sortedInListingOrder(std::move(items));
  co_return co_await std::move(sorting);
}

// Links are not followed, so a link is described as a link. An entry the browser does not report
// gives nullopt, not an exception.
QCoro::Task<std::optional<FileItem>> EngineSftpBrowser::stat(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  QCoro::Task<std::optional<SftpEntry>> status = files->stat(path, false);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (!entry) co_return std::nullopt;
  co_return FileItem::of(*entry);
}

// The path is taken by value, as in the other operations: the coroutine's frame has to own it,
// since a reference could dangle once the caller moves on during a wait.
QCoro::Task<void> EngineSftpBrowser::mkdir(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  QCoro::Task<void> making = files->mkdir(path);
  co_await std::move(making);
}

QCoro::Task<void> EngineSftpBrowser::createFile(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  // One step on the host: a file made there meanwhile is refused, never truncated.
  QCoro::Task<void> making = files->createNew(path);
  co_await std::move(making);
}

QCoro::Task<void> EngineSftpBrowser::rename(QString from, QString to) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  // A rename that replaces in one step would silently overwrite what stands there.
  if (SftpPaths::normalize(from) != SftpPaths::normalize(to)) {
    // Asked only when the two paths differ after normalizing; otherwise the entry would find
    // itself at the target and the rename would be refused.
    QCoro::Task<bool> present = SftpOps::exists(*files, to);
    const bool taken = co_await std::move(present);
    if (taken) {
      throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + to, to);
    }
  }
  QCoro::Task<void> renaming = files->rename(from, to);
  co_await std::move(renaming);
}

QCoro::Task<void> EngineSftpBrowser::remove(QString path, bool recursive) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  // Only the chosen side of the conditional is evaluated, so a single removal is started. Without
  // recursive, whether a folder can go is left to the engine's own remove.
  QCoro::Task<void> removing = recursive ? SftpOps::deleteRecursive(*files, path) : files->remove(path);
  co_await std::move(removing);
}

// Puts the entry into another folder under its own name. The tests run from cheap to costly: same
// place, folder inside the entry by text, the same on resolved paths, name already taken. Only
// then is anything changed on the host.
QCoro::Task<SftpPlacement> EngineSftpBrowser::move(QString path, QString folder) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  // Moving /a/b.txt into /c gives the target /c/b.txt.
  const QString target = SftpPaths::join(folder, SftpPaths::baseName(path));
  // Already there: answered as done, with nothing copied. This has to come before the test for a
  // taken name, which would find the entry itself.
  if (SftpPaths::normalize(target) == SftpPaths::normalize(path)) co_return SftpPlacement{path, false};
  const QString intoItself = QStringLiteral("Cannot move a folder into itself: ") + path;
  // Catches the plain case, such as /a moved into /a/b, before the host is asked anything.
  if (SftpPaths::isWithin(folder, path)) throw SftpFailure(SftpFailureKind::other, intoItself, path);
  // Through links the folder may lie inside the entry though its text does not say so: the
  // test is made again on the resolved paths (the entry's own name is not resolved, so a link
  // can still move into the folder it points to).
  QCoro::Task<QString> resolvingFolder = files->realPath(folder);
  const QString realFolder = co_await std::move(resolvingFolder);
  QCoro::Task<QString> resolvingParent = files->realPath(SftpPaths::parent(path));
  const QString realParent = co_await std::move(resolvingParent);
  // Suppose /w links to /data and /data/x is moved into /w/x/y. By text the two are unrelated, but
  // the folder resolves to /data/x/y and the source to /data/x, so the test below refuses the
  // move.
  const QString realSource = SftpPaths::join(realParent, SftpPaths::baseName(path));
  if (SftpPaths::isWithin(realFolder, realSource)) throw SftpFailure(SftpFailureKind::other, intoItself, path);
  QCoro::Task<bool> present = SftpOps::exists(*files, target);
  const bool taken = co_await std::move(present);
  if (taken) {
    throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + target, target);
  }
  QCoro::Task<SftpMoveResult> moving = SftpOps::move(*files, path, target);
  const SftpMoveResult moved = co_await std::move(moving);
  // The path comes from the move's own result, not from target, together with whether the entry
  // had to be copied to get there.
  co_return SftpPlacement{moved.path, moved.copied};
}

// The copy lands in the same folder as the original. uniqueName is given that folder, the
// original's name and the label, and picks the name; the caller learns it from the placement,
// whose flag is true because this is a copy.
QCoro::Task<SftpPlacement> EngineSftpBrowser::duplicate(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  const QString parent = SftpPaths::parent(path);
  QCoro::Task<QString> naming = SftpOps::uniqueName(*files, parent, SftpPaths::baseName(path), QStringLiteral("copie"));
  const QString name = co_await std::move(naming);
  const QString copy = SftpPaths::join(parent, name);
  QCoro::Task<void> copying = SftpOps::copy(*files, path, copy);
  co_await std::move(copying);
  co_return SftpPlacement{copy, true};
}

QCoro::Task<void> EngineSftpBrowser::chmod(QString path, int mode, bool recursive) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  // The entry itself is changed first and in both cases; the steps after the recursive test deal
  // only with what lies below it.
  QCoro::Task<void> changing = files->chmod(path, mode);
  co_await std::move(changing);
  if (!recursive) co_return;
  // True means the engine has changed everything below in one go. On false the tree is walked
  // instead, with one chmod for each entry.
  QCoro::Task<bool> changingAtOnce = files->chmodBelow(path, mode);
  if (co_await std::move(changingAtOnce)) co_return;
  // mode is captured by value, since the walk calls the function again and again across its waits.
  QCoro::Task<void> walking = SftpOps::changeEverythingBelow(
      *files, path, [mode](SftpBrowser& b, QString p) { return b.chmod(std::move(p), mode); });
  co_await std::move(walking);
}

// Unlike chmod there is no attempt at a single step: changeTree gets the recursive flag and covers
// both cases. The two ids are handed to the engine as they come, including an empty one.
QCoro::Task<void> EngineSftpBrowser::chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid,
                                           bool recursive) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  QCoro::Task<void> changing = SftpOps::changeTree(
      *files, path, recursive, [uid, gid](SftpBrowser& b, QString p) { return b.chown(std::move(p), uid, gid); });
  co_await std::move(changing);
}

// --- Transfers

QString EngineSftpBrowser::startTransfer(const QString& name, SftpTransferDirection direction, qint64 total) {
  SftpTransfer row;
  // The counter only goes up, so the ids t0, t1, t2 and so on are not reused within one service.
  // The row list, the stop flags and the cancelled set all rely on that.
  row.id = QStringLiteral("t") + QString::number(transferCounter_++);
  row.name = name;
  row.direction = direction;
  // A size of 0, as for a download whose size is not known yet, becomes 1, so a share worked out
  // as done over total never divides by zero.
  row.total = total > 0 ? total : 1;
  QList<SftpTransfer> rows = transfers_.value();
  rows.append(row);
  transfers_.set(std::move(rows));
  // The flag is shared with the running transfer through its control, so it stays valid there even
  // after finishTransfer has dropped it from this table. It is atomic so that it can be set while
  // another thread reads it.
  stops_.insert(row.id, std::make_shared<std::atomic<bool>>(false));
  return row.id;
}

// Changes a copy of the list and publishes it as a whole through set(), so listeners get a
// complete list. An id without a row changes nothing.
void EngineSftpBrowser::replaceRow(const QString& id, const std::function<void(SftpTransfer&)>& change) {
  QList<SftpTransfer> rows = transfers_.value();
  for (SftpTransfer& row : rows) {
    if (row.id == id) change(row);
  }
  transfers_.set(std::move(rows));
}

void EngineSftpBrowser::reportProgress(const QString& id, qint64 done, std::optional<qint64> total) {
  // Progress clears the row's error further down, and a late report may still arrive after a
  // cancel. Without this test it would wipe the cancelled text.
  if (cancelled_.contains(id)) return;  // a cancelled row stays so
  replaceRow(id, [&](SftpTransfer& row) {
    row.done = done;
    row.total = total && *total > 0 ? *total : 1;
    row.error.reset();
  });
}

// Has no test for a cancelled id, unlike reportProgress, because cancelTransfer itself writes its
// text through here.
void EngineSftpBrowser::failTransfer(const QString& id, const QString& error) {
  replaceRow(id, [&](SftpTransfer& row) { row.error = error; });
}

// To be called between startTransfer and finishTransfer: outside that span the table has no flag
// for the id and the control would carry a null pointer.
TransferControl EngineSftpBrowser::controlFor(const QString& id) {
  TransferControl control;
  control.cancelled = stops_.value(id);
  // The callback holds the service weakly, so a report that arrives after the service is gone is
  // dropped and the callback does not prolong its life. When the total is unknown the bytes done
  // stand in for it: 4096 done is shown as 4096 of 4096.
  control.onProgress = [weak = weak_from_this(), id](qint64 done, std::optional<qint64> total) {
    if (const auto self = weak.lock()) self->reportProgress(id, done, total ? total : std::optional<qint64>(done));
  };
  return control;
}

// Comes last in a transfer: once the id has left cancelled_, reportProgress no longer holds
// anything back for it. The row itself stays in the list with its final state.
void EngineSftpBrowser::finishTransfer(const QString& id) {
  stops_.remove(id);
  cancelled_.remove(id);
}

// The stop flag tells the engine in the middle of a transfer, the set tells the code of this
// service between two steps, and the row tells the user. The flag may be missing when the transfer
// has ended, hence the test on the pointer.
void EngineSftpBrowser::cancelTransfer(const QString& id) {
  if (const std::shared_ptr<std::atomic<bool>> stop = stops_.value(id)) stop->store(true);
  cancelled_.insert(id);
  failTransfer(id, kTransferCancelled);
}

// The remote file goes into a private local file first and is then offered to the user through
// LocalFiles. Failures from the host, the download folder or the saving end in the row, so
// awaiting this does not tell whether it worked.
QCoro::Task<void> EngineSftpBrowser::download(QString path) {
  const auto self = shared_from_this();
  const QString name = SftpPaths::baseName(path);
  const QString id = startTransfer(name, SftpTransferDirection::download, 0);
  // Declared outside the try block because the clean-up after it needs to know whether a local
  // file was made.
  QString file;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
    const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
    file = newDownloadFile(downloadFolder_);
    QCoro::Task<void> receiving = files->downloadToFile(path, file, controlFor(id));
    co_await std::move(receiving);
    // Measured before saving, since a successful save may leave no file at this path.
    const qint64 size = QFileInfo(file).size();
    // A cancel can arrive after the last byte, when the engine no longer looks at the flag; the
    // user must not be asked where to save a download just cancelled.
    if (cancelled_.contains(id)) throw TransferCancelled();
    QCoro::Task<bool> saving = localFiles_->save(name, file);
    const bool saved = co_await std::move(saving);
    if (!saved) {
      // False from save is treated as the user declining, so the row reads as cancelled and not as
      // an error.
      failTransfer(id, kTransferCancelled);
    } else {
      reportProgress(id, size, size);
    }
  } catch (const TransferCancelled&) {
    // Cancelled by the user: the row already says so.
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failTransfer(id, failureText(failure));
  // Reached after success, cancel and failure alike, so no partial file stays in the download
  // folder. The name is empty when the attempt ended before a file was made.
  if (!file.isEmpty()) QFile::remove(file);  // gone already when it was saved
  finishTransfer(id);
}

// A failure while picking reaches the caller, as no row exists yet. An empty choice uploads
// nothing.
QCoro::Task<void> EngineSftpBrowser::upload(QString folder) {
  const auto self = shared_from_this();
  QCoro::Task<QList<LocalPickedFile>> picking = localFiles_->pick();
  const QList<LocalPickedFile> picked = co_await std::move(picking);
  // One file after the other: the next starts only when the previous has ended. uploadFile puts
  // its errors in its own row, so one failed file does not stop the rest.
  for (const LocalPickedFile& file : picked) {
    QCoro::Task<void> sending = uploadFile(folder, file);
    co_await std::move(sending);
  }
}

QCoro::Task<void> EngineSftpBrowser::placeUpload(std::shared_ptr<SftpBrowser> files, QString target, Writer write) {
  // Not followed, so that a link at the target is seen as a link and can be handled apart from a
  // plain file.
  QCoro::Task<std::optional<SftpEntry>> status = files->stat(target, false);
  std::optional<SftpEntry> existing = co_await std::move(status);
  QString place = target;
  if (existing && existing->isLink) {
    // The file behind the link is replaced; the link stays.
    try {
      QCoro::Task<QString> resolving = files->realPath(target);
      place = co_await std::move(resolving);
    } catch (const SftpFailure&) {
      // An unresolvable link is replaced itself, as any file.
    }
    // Looks again at the place finally chosen. When the link points to a file that does not exist
    // yet, this gives nothing, and the upload creates that file with no earlier mode to keep. When
    // the link could not be resolved, place is still the target and the link itself is seen again.
    QCoro::Task<std::optional<SftpEntry>> behind = files->stat(place, false);
    existing = co_await std::move(behind);
  }
  if (existing && existing->isDir) {
    // Also reached when a link leads to a folder. The message names the path the caller gave, not
    // the resolved one.
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Is a directory: ") + target, target);
  }
  // Written beside the file and put in its place at the end, so a transfer cut short leaves
  // the old file whole; the new file has the old one's mode from its first byte on.
  const NewFileAttrs attrs{.mode = existing && !existing->isLink ? existing->mode : std::nullopt};
  // With /s/a linking to /d/a, place is /d/a and this is false. It is true when the link could not
  // be resolved, so that place is still /s/a; in that case the link's own mode is not carried over
  // either.
  const bool placeIsLink = place == target && existing && existing->isLink;
  // placeNewVersion chooses the temporary name and passes it to the writer; the lambda adds the
  // attributes worked out above. Both are captured by value, because the writer runs inside that
  // task.
  QCoro::Task<bool> placing = SftpOps::placeNewVersion(
      *files, place, placeIsLink,
      [write, attrs](SftpBrowser& b, QString temporary) { return write(b, std::move(temporary), attrs); });
  co_await std::move(placing);
}

// A local file that cannot be read does not stop this early: its size counts as 0 here, and the
// failure shows in the row once the engine tries to send it.
QCoro::Task<void> EngineSftpBrowser::uploadFile(QString folder, LocalPickedFile file) {
  const auto self = shared_from_this();
  const qint64 size = QFileInfo(file.path).size();
  const QString id = startTransfer(file.name, SftpTransferDirection::upload, size);
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
    const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
    // The control is copied into the writer below, so the flag and the callback stay available for
    // as long as the writer exists.
    const TransferControl control = controlFor(id);
    QCoro::Task<void> placing =
        placeUpload(files, SftpPaths::join(folder, file.name),
                    [source = file.path, control](SftpBrowser& b, QString temporary, NewFileAttrs attrs) {
                      return b.uploadNewFromFile(source, std::move(temporary), control, attrs);
                    });
    co_await std::move(placing);
    reportProgress(id, size, size);
  } catch (const TransferCancelled&) {
    // Cancelled by the user: the row already says so.
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failTransfer(id, failureText(failure));
  finishTransfer(id);
}

// The counterpart of uploadFile for content already in memory: same row, same placement, but the
// writer sends the byte array instead of reading a local file.
QCoro::Task<void> EngineSftpBrowser::uploadBytes(QString folder, QString name, QByteArray bytes) {
  const auto self = shared_from_this();
  const qint64 size = bytes.size();
  const QString id = startTransfer(name, SftpTransferDirection::upload, size);
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
    const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
    // Taken out of the control on its own; the callback carries the id and a weak pointer, so it
    // does not need the control to stay alive.
    SftpProgress onProgress = controlFor(id).onProgress;
    QCoro::Task<void> placing = placeUpload(files, SftpPaths::join(folder, name),
                                            [bytes, onProgress](SftpBrowser& b, QString temporary, NewFileAttrs attrs) {
                                              return b.uploadNew(std::move(temporary), bytes, attrs, onProgress);
                                            });
    co_await std::move(placing);
    if (cancelled_.contains(id)) throw TransferCancelled();
    reportProgress(id, size, size);
  } catch (const TransferCancelled&) {
    // Cancelled by the user: the row already says so.
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failTransfer(id, failureText(failure));
  finishTransfer(id);
}

// --- Documents and trash

RemoteDocuments EngineSftpBrowser::documentsOver(SftpBrowser& files) {
  // The ids are fetched only if the document code calls this function. It holds the service weakly
  // and answers with no ids once the service is gone.
  auto identity = [weak = weak_from_this()]() -> QCoro::Task<std::optional<UserIds>> {
    const auto self = weak.lock();
    // The outer lambda is not a coroutine but returns a task, so the empty answer has to be
    // wrapped in a small coroutine of its own.
    if (!self) return []() -> QCoro::Task<std::optional<UserIds>> { co_return std::nullopt; }();
    return self->identity();
  };
  // Takes the browser by reference: the caller has to keep its shared pointer until the document
  // task has finished, as the four operations below do.
  return RemoteDocuments(files, RemoteDocuments::kDefaultLimit, identity);
}

// Calls resolveInitialPath for its side effect, which fills userIds_, and ignores the path. The
// result is empty when the home folder gave no ids.
QCoro::Task<std::optional<UserIds>> EngineSftpBrowser::identity() {
  const auto self = shared_from_this();
  QCoro::Task<QString> resolving = resolveInitialPath();
  co_await std::move(resolving);
  co_return std::optional<UserIds>(userIds_);
}

QCoro::Task<RemoteDocument> EngineSftpBrowser::openDocument(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  // Both files and documents stay in this coroutine's frame while the task runs, so what it refers
  // to lives until the answer is there.
  RemoteDocuments documents = documentsOver(*files);
  QCoro::Task<RemoteDocument> opening = documents.open(path);
  co_return co_await std::move(opening);
}

QCoro::Task<RemoteDocument> EngineSftpBrowser::reloadDocument(RemoteDocument document) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  RemoteDocuments documents = documentsOver(*files);
  QCoro::Task<RemoteDocument> opening = documents.reload(std::move(document));
  co_return co_await std::move(opening);
}

// force is passed on unchanged; what happens when the file has changed meanwhile is decided by
// RemoteDocuments and told through the outcome.
QCoro::Task<SaveOutcome> EngineSftpBrowser::saveDocument(RemoteDocument document, QString text, bool force) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  RemoteDocuments documents = documentsOver(*files);
  QCoro::Task<SaveOutcome> saving = documents.save(std::move(document), std::move(text), force);
  co_return co_await std::move(saving);
}

QCoro::Task<SaveOutcome> EngineSftpBrowser::saveDocumentAs(RemoteDocument document, QString path, QString text,
                                                           bool overwrite) {
  const auto self = shared_from_this();
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  const std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  RemoteDocuments documents = documentsOver(*files);
  QCoro::Task<SaveOutcome> saving = documents.saveAs(std::move(document), std::move(path), std::move(text), overwrite);
  co_return co_await std::move(saving);
}

// The order of the two fields matters: trash is built from *files, so files must be initialized
// first, and it is destroyed last because members go in reverse order.
struct EngineSftpBrowser::TrashAccess {
  TrashAccess(std::shared_ptr<SftpBrowser> browser, const QString& home, Clock& clock, const QString& restoredLabel)
      : files(std::move(browser)), trash(*files, home, clock, restoredLabel) {}
  std::shared_ptr<SftpBrowser> files;
  ServerTrash trash;
};

// The home folder is needed to build the trash, so a host that cannot name it fails here, before
// any trash operation starts.
QCoro::Task<std::unique_ptr<EngineSftpBrowser::TrashAccess>> EngineSftpBrowser::openTrash() {
  const auto self = shared_from_this();
  QCoro::Task<QString> resolving = resolveInitialPath();
  const QString home = co_await std::move(resolving);
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = browser();
  std::shared_ptr<SftpBrowser> files = co_await std::move(asking);
  co_return std::make_unique<TrashAccess>(std::move(files), home, clock_, restoredLabel_);
}

// The access object stays in a local until the listing is done, since the task works on the trash
// and the browser inside it. The other trash operations do the same.
QCoro::Task<QList<TrashItem>> EngineSftpBrowser::listTrash() {
  const auto self = shared_from_this();
  QCoro::Task<std::unique_ptr<TrashAccess>> opening = openTrash();
  const std::unique_ptr<TrashAccess> access = co_await std::move(opening);
  QCoro::Task<QList<TrashItem>> listing = access->trash.list();
  co_return co_await std::move(listing);
}

QCoro::Task<TrashItem> EngineSftpBrowser::trash(QString path) {
  const auto self = shared_from_this();
  QCoro::Task<std::unique_ptr<TrashAccess>> opening = openTrash();
  const std::unique_ptr<TrashAccess> access = co_await std::move(opening);
  QCoro::Task<TrashItem> trashing = access->trash.trash(std::move(path));
  co_return co_await std::move(trashing);
}

// Each call builds a new ServerTrash, so the id cannot depend on anything an earlier call kept in
// memory.
QCoro::Task<QString> EngineSftpBrowser::restore(QString id) {
  const auto self = shared_from_this();
  QCoro::Task<std::unique_ptr<TrashAccess>> opening = openTrash();
  const std::unique_ptr<TrashAccess> access = co_await std::move(opening);
  QCoro::Task<QString> restoring = access->trash.restore(std::move(id));
  co_return co_await std::move(restoring);
}

QCoro::Task<void> EngineSftpBrowser::deleteFromTrash(QString id) {
  const auto self = shared_from_this();
  QCoro::Task<std::unique_ptr<TrashAccess>> opening = openTrash();
  const std::unique_ptr<TrashAccess> access = co_await std::move(opening);
  QCoro::Task<void> deleting = access->trash.deletePermanently(std::move(id));
  co_await std::move(deleting);
}

QCoro::Task<int> EngineSftpBrowser::emptyTrash() {
  const auto self = shared_from_this();
  QCoro::Task<std::unique_ptr<TrashAccess>> opening = openTrash();
  const std::unique_ptr<TrashAccess> access = co_await std::move(opening);
  QCoro::Task<int> emptying = access->trash.empty();
  co_return co_await std::move(emptying);
}

// Cuts every listener off from the transfer list. Running transfers are not stopped: they hold the
// service themselves and go on updating rows that no earlier listener hears about.
void EngineSftpBrowser::dispose() { QObject::disconnect(&transfers_, nullptr, nullptr, nullptr); }

}  // namespace quorindal
