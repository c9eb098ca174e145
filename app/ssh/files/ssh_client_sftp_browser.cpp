/*
 * Speaks SFTP over one SftpChannel to serve the SftpBrowser operations. Short requests go through
 * channel_->call, and a reply is either of the expected type, a status turned into a failure, or
 * unexpected. Transfers are jobs: callbacksFor ties a job's progress and end to a promise, runJob
 * hands the job to the channel and awaits that promise, and runNewFile adds the check for a taken
 * name. Progress reaches the caller through poster_, which the destructor detaches. closed_ keeps
 * the channel from being closed twice.
 */
#include "ssh/files/ssh_client_sftp_browser.h"

#include "ssh/files/listing_order.h"
#include "ssh/files/progress_throttle.h"
#include "ssh/files/sftp/sftp_status.h"
#include "ssh/files/sftp/sftp_transfer_job.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/transport/ui_poster.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include <algorithm>

namespace quorindal {
namespace {

// A folder with more entries than this is refused rather than read into memory.
constexpr qsizetype kMaxListing = 1000000;
// File types as they stand once the mode is shifted right by 12 bits: 0040755 gives 04 for a
// folder, 0120777 gives 012 for a link.
constexpr quint32 kTypeDirectory = 04;
constexpr quint32 kTypeLink = 012;

QByteArray pathFields(const QString& path) { return SftpWriter().string(path).fields(); }

// A reply that should have been a status of success.
void checkStatus(const SftpReply& reply, const QString& path) {
  if (reply.type != sftp::STATUS) throw unexpectedReply(reply);
  if (reply.status != sftp::OK && reply.status != sftp::END_OF_FILE) throw statusFailure(reply, path);
}

// Ids end up in 32-bit fields, where -1 would turn into 4294967295, so the range is checked before
// the cast. An id that is not given passes.
void checkId(std::optional<qint64> id, const QString& path) {
  if (id && (*id < 0 || *id > SshClientSftpBrowser::kMaxId)) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Owner or group id out of range: ") + QString::number(*id),
                      path);
  }
}

}  // namespace

// The callbacks move into the job; the promise stays with the caller to wait on and is also held
// by callbacks.done, which finishes it.
struct SshClientSftpBrowser::JobCallbacks {
  SftpTransferJob::Callbacks callbacks;
  std::shared_ptr<QPromise<void>> promise;
};

SshClientSftpBrowser::SshClientSftpBrowser(std::shared_ptr<SftpChannel> channel)
    : channel_(std::move(channel)), poster_(std::make_shared<UiPoster>(&uiContext_)) {}

SshClientSftpBrowser::~SshClientSftpBrowser() {
  // Detached before the members go, since a running job may still hold the poster through its
  // callbacks.
  poster_->detach();
  if (!closed_) channel_->close();
}

// Turns server attributes into an entry and leaves empty what the server did not send. Without
// permissions the entry counts as neither folder nor link and has no mode.
SftpEntry SshClientSftpBrowser::entryOf(const QString& name, const QString& path, const SftpAttrs& attrs,
                                        bool withOwner) {
  SftpEntry entry;
  entry.name = name;
  entry.path = path;
  if (attrs.permissions) {
    // For 0100644 the type is 010, a plain file, and the mode below is 0644.
    const quint32 type = (*attrs.permissions >> 12) & 0xF;
    entry.isDir = type == kTypeDirectory;
    entry.isLink = type == kTypeLink;
    entry.mode = int(*attrs.permissions & 07777);
  }
  // SFTP sizes are unsigned 64-bit; one beyond the signed range is capped instead of turning
  // negative.
  if (attrs.size) entry.size = qint64(std::min<quint64>(*attrs.size, quint64(INT64_MAX)));
  if (attrs.mtime) entry.modified = QDateTime::fromSecsSinceEpoch(qint64(*attrs.mtime), Qt::UTC);
  if (withOwner && attrs.uid && attrs.gid) {
    entry.uid = qint64(*attrs.uid);
    entry.gid = qint64(*attrs.gid);
  }
  return entry;
}

// For requests answered by a status alone. `path` is not sent from here: it only names the
// failure, and `fields` must already hold what the server needs.
QCoro::Task<void> SshClientSftpBrowser::guarded(quint8 type, QByteArray fields, QString path) {
  QCoro::Task<SftpReply> calling = channel_->call(type, std::move(fields));
  const SftpReply reply = co_await std::move(calling);
  checkStatus(reply, path);
}

// For requests answered by a list with one name. A status is a failure here even with code OK,
// since no name came with it.
QCoro::Task<QString> SshClientSftpBrowser::firstName(quint8 type, QString path) {
  QCoro::Task<SftpReply> calling = channel_->call(type, pathFields(path));
  const SftpReply reply = co_await std::move(calling);
  if (reply.type == sftp::STATUS) throw statusFailure(reply, path);
  if (reply.type != sftp::NAME || reply.names.isEmpty()) throw unexpectedReply(reply);
  co_return QString::fromUtf8(reply.names.first().filename);
}

QCoro::Task<QString> SshClientSftpBrowser::home() {
  QCoro::Task<QString> resolving = firstName(sftp::REALPATH, QStringLiteral("."));
  co_return co_await std::move(resolving);
}

QCoro::Task<QString> SshClientSftpBrowser::realPath(QString path) {
  QCoro::Task<QString> resolving = firstName(sftp::REALPATH, path);
  co_return co_await std::move(resolving);
}

QCoro::Task<QString> SshClientSftpBrowser::readLink(QString path) {
  QCoro::Task<QString> reading = firstName(sftp::READLINK, path);
  co_return co_await std::move(reading);
}

// Opens the folder, reads batches until END_OF_FILE, closes the handle, then sorts. Once the
// handle is open, a failure is held back until CLOSE has been sent, as handles left open would
// pile up on the server for the rest of the session.
QCoro::Task<QList<SftpEntry>> SshClientSftpBrowser::list(QString path) {
  QCoro::Task<SftpReply> opening = channel_->call(sftp::OPENDIR, pathFields(path));
  const SftpReply opened = co_await std::move(opening);
  if (opened.type == sftp::STATUS) throw statusFailure(opened, path);
  if (opened.type != sftp::HANDLE) throw unexpectedReply(opened);
  const QByteArray handle = SftpWriter().string(opened.bytes).fields();

  QList<SftpEntry> entries;
  std::exception_ptr failure;
  try {
    while (true) {
      QCoro::Task<SftpReply> reading = channel_->call(sftp::READDIR, handle);
      const SftpReply batch = co_await std::move(reading);
      if (batch.type == sftp::STATUS) {
        if (batch.status == sftp::END_OF_FILE) break;
        throw statusFailure(batch, path);
      }
      if (batch.type != sftp::NAME) throw unexpectedReply(batch);
      for (const SftpName& name : batch.names) {
        if (name.filename == "." || name.filename == "..") continue;
        // A name that is a path ("./", "x/..", "") would make every walk meet this folder again.
        if (!isSoundEntryName(name.filename)) {
          throw SftpFailure(SftpFailureKind::other,
                            QStringLiteral("The server listed a name that is no file name in ") + path, path);
        }
        const QString text = QString::fromUtf8(name.filename);
        entries.append(entryOf(text, SftpPaths::join(path, text), name.attrs, false));
      }
      // Tested after each batch, so the list exceeds the limit by one batch at most before it is
      // refused.
      if (entries.size() > kMaxListing) {
        throw SftpFailure(SftpFailureKind::other, QStringLiteral("Too many entries in ") + path, path);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    QCoro::Task<SftpReply> closing = channel_->call(sftp::CLOSE, handle);
    co_await std::move(closing);
  } catch (...) {
    // The first failure is the telling one; a failing CLOSE counts only when the reading went
    // well.
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  QCoro::Task<QList<SftpEntry>> sorting = sortedInListingOrder(std::move(entries));
  co_return co_await std::move(sorting);
}

// Only NO_SUCH_FILE means that nothing is there. Other refusals, such as permission denied, are
// thrown, because callers like SftpOps::exists take an empty result for a free name.
QCoro::Task<std::optional<SftpEntry>> SshClientSftpBrowser::stat(QString path, bool followLink) {
  QCoro::Task<SftpReply> asking = channel_->call(followLink ? sftp::STAT : sftp::LSTAT, pathFields(path));
  const SftpReply reply = co_await std::move(asking);
  if (reply.type == sftp::STATUS) {
    if (reply.status == sftp::NO_SUCH_FILE) co_return std::nullopt;
    throw statusFailure(reply, path);
  }
  if (reply.type != sftp::ATTRS) throw unexpectedReply(reply);
  co_return entryOf(SftpPaths::baseName(path), path, reply.attrs, true);
}

// Builds a job's callbacks around shared state. A progress report that is not due is held, and
// `done` posts the held one before it finishes the promise, so the last count is not lost. With
// reports of 10, 20 and 30 bytes, no known total and only the first due, 10 goes out at once, 30
// at the end, and 20 is dropped.
SshClientSftpBrowser::JobCallbacks SshClientSftpBrowser::callbacksFor(SftpProgress onProgress,
                                                                      std::shared_ptr<std::atomic<bool>> cancelled) {
  struct Thinning {
    ProgressThrottle throttle;
    std::optional<std::pair<qint64, std::optional<qint64>>> held;  // the last report, not yet posted
  };
  auto thinning = std::make_shared<Thinning>();
  auto post = [poster = poster_, onProgress](qint64 done, std::optional<qint64> total) {
    poster->post([onProgress, done, total] { onProgress(done, total); });
  };
  JobCallbacks prepared;
  prepared.promise = std::make_shared<QPromise<void>>();
  prepared.promise->start();
  prepared.callbacks.cancelled = std::move(cancelled);
  if (onProgress) {
    prepared.callbacks.progress = [thinning, post](qint64 done, std::optional<qint64> total) {
      // A report that reaches the total goes out whatever the throttle says. Posting clears the
      // held one, which would otherwise arrive later with an older count.
      if (thinning->throttle.due() || (total && done >= *total)) {
        thinning->held.reset();
        post(done, total);
      } else {
        thinning->held = std::make_pair(done, total);
      }
    };
  }
  prepared.callbacks.done = [thinning, post, promise = prepared.promise,
                             hasProgress = bool(onProgress)](std::exception_ptr failure) {
    if (hasProgress && thinning->held) post(thinning->held->first, thinning->held->second);
    // The exception must come first: a finished promise takes no further result.
    if (failure) promise->setException(failure);
    promise->finish();
  };
  return prepared;
}

// Starts a job and waits for its end; a failure the job hands to `done` is thrown from the
// co_await. Callers that need the job's result keep their own pointer to it.
QCoro::Task<void> SshClientSftpBrowser::runJob(std::shared_ptr<SftpJob> job, std::shared_ptr<QPromise<void>> promise,
                                               std::shared_ptr<std::atomic<bool>> cancelled) {
  // Taken before the start, as the job may end before the wait begins.
  QFuture<void> finished = promise->future();
  channel_->start(std::move(job));
  // The session looks at the flag at every turn; a server that sends nothing gives it none.
  QTimer poll;
  // Without a flag there is nothing to watch and the timer never starts. `poll` belongs to this
  // frame, so it stops when the wait ends.
  if (cancelled) {
    QObject::connect(&poll, &QTimer::timeout, &uiContext_, [channel = channel_, cancelled] {
      if (cancelled->load())
        channel->onSession([](SftpSession* session) {
          if (session) session->wake();
        });
    });
    poll.start(kCancelPoll);
  }
  co_await finished;
}

// Runs the upload of a new file and tells a taken name from other refusals, which placeNewVersion
// needs to decide on another try. TransferCancelled is no SftpFailure and passes straight through.
// The result is false when the job reports the attributes refused.
QCoro::Task<bool> SshClientSftpBrowser::runNewFile(std::shared_ptr<SftpUploadJob> job,
                                                   std::shared_ptr<QPromise<void>> promise,
                                                   std::shared_ptr<std::atomic<bool>> cancelled, QString path) {
  std::exception_ptr refused;
  try {
    QCoro::Task<void> running = runJob(job, std::move(promise), std::move(cancelled));
    co_await std::move(running);
  } catch (const SftpFailure&) {
    refused = std::current_exception();
  }
  if (refused) {
    // SFTP reports a taken name as a mere failure: what stands there tells.
    QCoro::Task<std::optional<SftpEntry>> looking = stat(path, false);
    const std::optional<SftpEntry> there = co_await std::move(looking);
    if (there) throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
    std::rethrow_exception(refused);
  }
  co_return !job->attrsRefused();
}

namespace {

// The owner travels as a pair, so with either id missing none is set. Both are checked before they
// are cut to 32 bits.
std::optional<std::pair<quint32, quint32>> ownerOf(const NewFileAttrs& attrs, const QString& path) {
  if (!attrs.uid || !attrs.gid) return std::nullopt;
  checkId(attrs.uid, path);
  checkId(attrs.gid, path);
  return std::make_pair(quint32(*attrs.uid), quint32(*attrs.gid));
}

}  // namespace

QCoro::Task<bool> SshClientSftpBrowser::uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs,
                                                  SftpProgress onProgress) {
  JobCallbacks prepared = callbacksFor(std::move(onProgress), nullptr);
  auto job = std::make_shared<SftpUploadJob>(path, std::move(bytes), channel_->info().maxWrite, kWritesInFlight,
                                             std::nullopt, true, std::move(prepared.callbacks));
  // Comes before runNewFile, which starts the job. An id out of range throws here, with nothing
  // sent yet.
  job->setNewFile(ownerOf(attrs, path), attrs.mode, attrs.modeRequired);
  QCoro::Task<bool> running = runNewFile(job, prepared.promise, nullptr, path);
  co_return co_await std::move(running);
}

QCoro::Task<bool> SshClientSftpBrowser::uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                                          NewFileAttrs attrs) {
  // Copied out because the flag is needed twice: by the job's callbacks and by runJob, which wakes
  // the session when it is set.
  std::shared_ptr<std::atomic<bool>> cancelled = control.cancelled;
  JobCallbacks prepared = callbacksFor(std::move(control.onProgress), control.cancelled);
  const qint64 size = QFileInfo(localFile).size();
  auto job = std::make_shared<SftpUploadJob>(path, localFile, size, channel_->info().maxWrite, kWritesInFlight,
                                             std::nullopt, false, std::move(prepared.callbacks));
  job->setNewFile(ownerOf(attrs, path), attrs.mode, attrs.modeRequired);
  QCoro::Task<bool> running = runNewFile(job, prepared.promise, cancelled, path);
  co_return co_await std::move(running);
}

// The bytes gather in the job, so `job` is kept here and emptied with takeBytes once the run has
// ended. A failed run throws at the co_await and hands out nothing.
QCoro::Task<QByteArray> SshClientSftpBrowser::download(QString path, SftpProgress onProgress,
                                                       std::optional<qint64> limit) {
  JobCallbacks prepared = callbacksFor(std::move(onProgress), nullptr);
  auto job = std::make_shared<SftpDownloadJob>(path, channel_->info().maxRead, kReadsInFlight, limit,
                                               std::move(prepared.callbacks));
  QCoro::Task<void> running = runJob(job, prepared.promise);
  co_await std::move(running);
  co_return job->takeBytes();
}

QCoro::Task<void> SshClientSftpBrowser::upload(QString path, QByteArray bytes, SftpProgress onProgress,
                                               std::optional<int> createMode) {
  JobCallbacks prepared = callbacksFor(std::move(onProgress), nullptr);
  // Whole buffers are documents and indexes: put on disk before they replace anything.
  auto job = std::make_shared<SftpUploadJob>(path, std::move(bytes), channel_->info().maxWrite, kWritesInFlight,
                                             createMode, true, std::move(prepared.callbacks));
  QCoro::Task<void> running = runJob(job, prepared.promise);
  co_await std::move(running);
}

// An exclusive upload of no bytes. setExclusive has to come before runNewFile, which starts the
// job; the result is ignored, as setNewFile was not called to ask for attributes.
QCoro::Task<void> SshClientSftpBrowser::createNew(QString path, std::optional<int> mode) {
  JobCallbacks prepared = callbacksFor({}, nullptr);
  auto job = std::make_shared<SftpUploadJob>(path, QByteArray(), channel_->info().maxWrite, kWritesInFlight, mode,
                                             false, std::move(prepared.callbacks));
  job->setExclusive(true);
  QCoro::Task<bool> running = runNewFile(job, prepared.promise, nullptr, path);
  co_await std::move(running);
}

QCoro::Task<void> SshClientSftpBrowser::downloadToFile(QString path, QString localFile, TransferControl control) {
  JobCallbacks prepared = callbacksFor(std::move(control.onProgress), std::move(control.cancelled));
  // Read back from the callbacks before they move into the job; control.cancelled has already been
  // moved from.
  std::shared_ptr<std::atomic<bool>> cancelled = prepared.callbacks.cancelled;
  auto job = std::make_shared<SftpDownloadJob>(path, localFile, channel_->info().maxRead, kReadsInFlight,
                                               std::move(prepared.callbacks));
  QCoro::Task<void> running = runJob(job, prepared.promise, cancelled);
  co_await std::move(running);
}

QCoro::Task<void> SshClientSftpBrowser::uploadFromFile(QString localFile, QString path, TransferControl control,
                                                       std::optional<int> createMode) {
  JobCallbacks prepared = callbacksFor(std::move(control.onProgress), std::move(control.cancelled));
  const qint64 size = QFileInfo(localFile).size();
  // As in downloadToFile, the flag is fetched while the callbacks are still here.
  std::shared_ptr<std::atomic<bool>> cancelled = prepared.callbacks.cancelled;
  auto job = std::make_shared<SftpUploadJob>(path, localFile, size, channel_->info().maxWrite, kWritesInFlight,
                                             createMode, false, std::move(prepared.callbacks));
  QCoro::Task<void> running = runJob(job, prepared.promise, cancelled);
  co_await std::move(running);
}

// Without a mode the attributes stay empty and the server picks the bits.
QCoro::Task<void> SshClientSftpBrowser::mkdir(QString path, std::optional<int> mode) {
  SftpAttrs attrs;
  if (mode) attrs.permissions = quint32(*mode & 07777);
  QCoro::Task<void> making = guarded(sftp::MKDIR, SftpWriter().string(path).attrs(attrs).fields(), path);
  co_await std::move(making);
}

// SFTP removes folders and other entries by different requests, so the type is asked first. LSTAT
// sees a link to a folder as a link, and REMOVE then takes the link, not the target. A missing
// path is a failure here, unlike in stat.
QCoro::Task<void> SshClientSftpBrowser::remove(QString path) {
  QCoro::Task<SftpReply> asking = channel_->call(sftp::LSTAT, pathFields(path));
  const SftpReply status = co_await std::move(asking);
  if (status.type == sftp::STATUS) throw statusFailure(status, path);
  if (status.type != sftp::ATTRS) throw unexpectedReply(status);
  const bool folder = entryOf({}, path, status.attrs, false).isDir;
  QCoro::Task<void> removing = guarded(folder ? sftp::RMDIR : sftp::REMOVE, pathFields(path), path);
  co_await std::move(removing);
}

// The posix-rename extension replaces an existing target in one step, while the plain RENAME of
// protocol version 3 fails when the target exists. SftpOps::replaceFile has its detour for sides
// of the second kind.
QCoro::Task<void> SshClientSftpBrowser::rename(QString from, QString to) {
  QCoro::Task<void> renaming =
      channel_->info().posixRename
          ? guarded(sftp::EXTENDED,
                    SftpWriter().string(QByteArrayLiteral("posix-rename@openssh.com")).string(from).string(to).fields(),
                    from)
          : guarded(sftp::RENAME, SftpWriter().string(from).string(to).fields(), from);
  co_await std::move(renaming);
}

// Permissions are the only attribute in the request, so size, owner and times are not set by it.
QCoro::Task<void> SshClientSftpBrowser::chmod(QString path, int mode) {
  SftpAttrs attrs;
  attrs.permissions = quint32(mode & 07777);
  QCoro::Task<void> setting = guarded(sftp::SETSTAT, SftpWriter().string(path).attrs(attrs).fields(), path);
  co_await std::move(setting);
}

// The protocol sends both ids or neither, so a missing one is filled in with its current value:
// uid 1000 alone, on a file owned by 0:50, sends 1000:50.
QCoro::Task<void> SshClientSftpBrowser::chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) {
  checkId(uid, path);
  checkId(gid, path);
  if (!uid || !gid) {
    QCoro::Task<SftpReply> asking = channel_->call(sftp::LSTAT, pathFields(path));
    const SftpReply current = co_await std::move(asking);
    if (current.type == sftp::STATUS) throw statusFailure(current, path);
    if (current.type != sftp::ATTRS) throw unexpectedReply(current);
    if (!uid && current.attrs.uid) uid = qint64(*current.attrs.uid);
    if (!gid && current.attrs.gid) gid = qint64(*current.attrs.gid);
  }
  // Still missing when the server reports no owner. Sending a made-up value for the other half
  // could change it, so the call is refused.
  if (!uid || !gid) throw SftpFailure(SftpFailureKind::unsupported, QStringLiteral("Owner unknown: ") + path, path);
  SftpAttrs attrs;
  attrs.uid = quint32(*uid);
  attrs.gid = quint32(*gid);
  QCoro::Task<void> setting = guarded(sftp::SETSTAT, SftpWriter().string(path).attrs(attrs).fields(), path);
  co_await std::move(setting);
}

QCoro::Task<void> SshClientSftpBrowser::symlink(QString target, QString linkPath) {
  // OpenSSH takes the two paths the other way round from the protocol's text, and every
  // common server follows it: the target first.
  QCoro::Task<void> linking = guarded(sftp::SYMLINK, SftpWriter().string(target).string(linkPath).fields(), linkPath);
  co_await std::move(linking);
}

QCoro::Task<void> SshClientSftpBrowser::close() {
  // A second call does nothing, and the destructor reads the same flag.
  if (closed_) co_return;
  closed_ = true;  // first, so nobody is handed a browser that is closing
  channel_->close();
}

}  // namespace quorindal
