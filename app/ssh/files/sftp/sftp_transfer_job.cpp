/*
 * Runs one upload or download as a state machine on the session's I/O thread. start() sends the
 * OPEN; while the job is running, each pump() lets stream() send reads or writes up to the limits.
 * Once drained() holds, beforeClose() may flush, CLOSE goes out, and its reply leads to finishing,
 * where settled() waits for local work before complete() reports. A failed read or write still
 * ends in a CLOSE, while cancelling or losing the channel completes the job at once. Request
 * callbacks hold a shared pointer, so late replies find the job alive.
 */
#include "ssh/files/sftp/sftp_transfer_job.h"

#include "ssh/files/sftp/sftp_status.h"

#include <algorithm>
#include <cstring>

namespace quorindal {
namespace {

// Chunks a local file waits in memory for, per transfer.
constexpr int kLocalQueue = 32;
// Reserved up front for a download into memory at most, whatever size the server claims.
constexpr qint64 kMaxReserve = 64 * 1024 * 1024;

QByteArray handleFields(const QByteArray& handle) { return SftpWriter().string(handle).fields(); }

}  // namespace

// At least one request may be in flight; with a limit of zero stream() would send nothing and the
// job would not get on.
SftpTransferJob::SftpTransferJob(QString path, int inFlight, Callbacks callbacks)
    : path_(std::move(path)), inFlightLimit_(std::max(inFlight, 1)), callbacks_(std::move(callbacks)) {}

void SftpTransferJob::open(SftpSession& session, quint32 flags, const SftpAttrs& attrs) {
  const QByteArray fields = SftpWriter().string(path_).u32(flags).attrs(attrs).fields();
  auto self = std::static_pointer_cast<SftpTransferJob>(shared_from_this());
  SftpSession* on = &session;  // the session answers, so it is there
  session.request(
      sftp::OPEN, fields,
      [self, on](const SftpReply& reply) {
        if (reply.type == sftp::HANDLE) {
          // Stored before the state is looked at, because closing the handle of a cancelled job
          // needs it too.
          self->handle_ = reply.bytes;
          if (self->state_ == State::opening) {
            self->opened(*on);
          } else if (self->state_ == State::finished) {
            self->closeQuietly(*on);  // cancelled while opening
          }
          return;
        }
        if (self->state_ == State::finished) return;
        self->fail(reply.type == sftp::STATUS ? std::make_exception_ptr(statusFailure(reply, self->path_))
                                              : std::make_exception_ptr(unexpectedReply(reply)));
        // Skips running and closing: the next pump() goes straight to settled() and complete().
        self->state_ = State::finishing;  // nothing to close
      },
      [self](std::exception_ptr why) { self->abandon(why); });
}

// handle_ is emptied as it is sent, so a second call does nothing. The answer is ignored because
// the job's result no longer depends on it.
void SftpTransferJob::closeQuietly(SftpSession& session) {
  if (handle_.isEmpty()) return;
  session.request(
      sftp::CLOSE, handleFields(std::exchange(handle_, {})), [](const SftpReply&) {}, [](std::exception_ptr) {});
}

// Keeps the first failure: a refused write followed by a lost channel is reported as the refused
// write. The state is left alone, so the caller or a later pump() has to move the job on.
void SftpTransferJob::fail(std::exception_ptr failure) {
  if (!failure_) failure_ = failure;
}

void SftpTransferJob::report(qint64 done, std::optional<qint64> total) const {
  if (callbacks_.progress) callbacks_.progress(done, total);
}

bool SftpTransferJob::pump(SftpSession& session) {
  bool moved = false;
  if (state_ != State::finished && callbacks_.cancelled && callbacks_.cancelled->load()) {
    // Whatever the server still owes (an open, reads, a close) is not waited for.
    fail(std::make_exception_ptr(TransferCancelled()));
    // A job closing already has its close on the way, or sends it once the flush is answered.
    if (state_ == State::opening || state_ == State::running) closeQuietly(session);
    complete();
    return true;
  }
  if (state_ == State::running) {
    if (stream(session)) moved = true;
    if (drained()) {
      // Set before beforeClose(), so pumps that run while a flush is unanswered neither stream nor
      // start a second close.
      state_ = State::closing;
      auto self = std::static_pointer_cast<SftpTransferJob>(shared_from_this());
      beforeClose(session, [self, &session] {
        if (self->state_ == State::finished) {  // cancelled during the flush
          self->closeQuietly(session);
          return;
        }
        self->state_ = State::closing;
        session.request(
            sftp::CLOSE, handleFields(self->handle_),
            [self](const SftpReply& reply) {
              if (self->state_ == State::finished) return;
              // A failed close after a write may mean the data never reached the disk.
              if (reply.type == sftp::STATUS && reply.status != sftp::OK) {
                self->fail(std::make_exception_ptr(statusFailure(reply, self->path_)));
              }
              // Completion is left to pump(), since settled() may have to be asked several times
              // while a local file is still being written.
              self->state_ = State::finishing;
            },
            [self](std::exception_ptr why) { self->abandon(why); });
      });
      moved = true;
    }
  }
  if (state_ == State::finishing && settled()) {
    complete();
    moved = true;
  }
  return moved;
}

// When the session ends, this may run for several requests and again for the job itself; the check
// on finished lets only the first call through.
void SftpTransferJob::abandon(std::exception_ptr why) {
  if (state_ == State::finished) return;
  fail(why);
  complete();
}

void SftpTransferJob::complete() {
  if (state_ == State::finished) return;
  // Set before the callbacks, so replies that come in later find the job finished and report
  // nothing more.
  state_ = State::finished;
  ended();
  if (callbacks_.done) callbacks_.done(failure_);
}

// --- Download

SftpDownloadJob::SftpDownloadJob(QString path, quint64 chunk, int inFlight, std::optional<qint64> limit,
                                 Callbacks callbacks)
    : SftpTransferJob(std::move(path), inFlight, std::move(callbacks)), chunk_(chunk), limit_(limit) {}

SftpDownloadJob::SftpDownloadJob(QString path, QString localFile, quint64 chunk, int inFlight, Callbacks callbacks)
    : SftpTransferJob(std::move(path), inFlight, std::move(callbacks)),
      chunk_(chunk),
      localFile_(std::move(localFile)) {}

void SftpDownloadJob::start(SftpSession& session) {
  // The writer's thread creates the local file without waiting for the remote open. It keeps its
  // own copy of the waker, because it may outlive both the job and the session.
  if (!localFile_.isEmpty()) {
    writer_ = std::make_unique<ChunkFileWriter>(localFile_, 0600, kLocalQueue, session.waker());
  }
  open(session, sftp::READ_FLAG, {});
}

// A writer that is done counts as having room, although its own hasRoom() is then false: put()
// drops the data, and the channel must go on reading or the replies still owed would not arrive.
bool SftpDownloadJob::hasRoom() const { return !writer_ || writer_->hasRoom() || writer_->done(); }

// A limit is passed by at least one byte, to show whether the file is longer. With limit and chunk
// both 32768, the first read leaves nextOffset_ at 32768, which is not above the limit, so a
// second read is sent; at 65536 it stops.
bool SftpDownloadJob::haveMore() const {
  if (!holes_.empty()) return true;
  if (endAt_ && nextOffset_ >= *endAt_) return false;
  return !(limit_ && nextOffset_ > quint64(*limit_));
}

// Call it only when haveMore() holds. nextOffset_ moves on by a full chunk whatever the server
// will return, and received() notes a missing rest as a hole, which is then asked for before new
// ranges.
SftpDownloadJob::Range SftpDownloadJob::nextRange() {
  if (!holes_.empty()) {
    const Range hole = holes_.front();
    holes_.pop_front();
    return hole;
  }
  const Range range{nextOffset_, chunk_};
  nextOffset_ += chunk_;
  return range;
}

bool SftpDownloadJob::stream(SftpSession& session) {
  if (handle_.isEmpty()) return false;
  // The writer fails on its own thread, so its error is picked up here, where the job's state may
  // be touched.
  if (writer_ && writer_->failure()) fail(writer_->failure());
  bool moved = false;
  if (!sizeAsked_) {
    // The size, for progress; asked once beside the first reads.
    sizeAsked_ = true;
    auto self = std::static_pointer_cast<SftpDownloadJob>(shared_from_this());
    // Not counted in inFlight_, so a slow or refused answer holds nothing up; without a size,
    // settled() reports the received bytes as the total.
    session.request(
        sftp::FSTAT, handleFields(handle_),
        [self](const SftpReply& reply) {
          if (reply.type == sftp::ATTRS && reply.attrs.size) {
            self->total_ = qint64(std::min<quint64>(*reply.attrs.size, quint64(INT64_MAX)));
            if (!self->writer_) {
              // A claimed size of 10 GiB reserves 64 MiB, and a limit of 1000 brings that down to
              // 1001 bytes. The buffer still grows later if more data comes.
              qint64 reserve = std::min(*self->total_, kMaxReserve);
              if (self->limit_) reserve = std::min(reserve, *self->limit_ + 1);
              self->bytes_.reserve(reserve);
            }
          }
        },
        [](std::exception_ptr) {});
  }
  // Room in the writer is checked when a read is sent, not when its reply comes. Reads in flight
  // can therefore fill the queue beyond its 32 chunks.
  while (!stopping() && inFlight_ < inFlightLimit_ && session.wantsMore() && haveMore() &&
         (!writer_ || writer_->hasRoom())) {
    const Range range = nextRange();
    const QByteArray fields = SftpWriter().string(handle_).u64(range.offset).u32(quint32(range.length)).fields();
    auto self = std::static_pointer_cast<SftpDownloadJob>(shared_from_this());
    session.request(
        sftp::READ, fields, [self, range](const SftpReply& reply) { self->received(reply, range); },
        [self](std::exception_ptr why) { self->abandon(why); });
    ++inFlight_;
    moved = true;
  }
  return moved;
}

void SftpDownloadJob::received(const SftpReply& reply, Range range) {
  // Each reply gives its slot back first, errors and the end of file included, because drained()
  // waits for zero.
  --inFlight_;
  if (state_ == State::finished) return;
  if (reply.type == sftp::STATUS) {
    if (reply.status == sftp::END_OF_FILE) {
      // Replies may come in any order, so the lowest offset wins: ends seen at 98304 and then at
      // 65536 leave endAt_ at 65536.
      endAt_ = std::min(endAt_.value_or(range.offset), range.offset);
    } else {
      fail(std::make_exception_ptr(statusFailure(reply, path_)));
    }
    return;
  }
  if (reply.type != sftp::DATA || quint64(reply.bytes.size()) > range.length) {
    fail(std::make_exception_ptr(unexpectedReply(reply)));
    return;
  }
  const quint64 got = quint64(reply.bytes.size());
  // Empty data is taken as the end of the file; noted as a hole, the same range would be asked for
  // over and over.
  if (got == 0) {
    endAt_ = std::min(endAt_.value_or(range.offset), range.offset);
    return;
  }
  // A short read need not be the end. If 10000 of 32768 bytes come for offset 65536, the hole is
  // 22768 bytes at 75536; asking for it brings either the rest or the end of file.
  if (got < range.length) holes_.push_back({range.offset + got, range.length - got});
  received_ += qint64(got);
  if (writer_) {
    writer_->put(range.offset, reply.bytes);
  } else if (!limit_ || range.offset <= quint64(*limit_)) {
    const qint64 end = qint64(range.offset + got);
    // A later range can arrive first, so the buffer may grow past a gap that an earlier read still
    // has to fill.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + range.offset, reply.bytes.constData(), got);
  }
  report(received_, total_);
}

bool SftpDownloadJob::drained() const {
  // CLOSE waits until every read is answered, also after a failure.
  if (inFlight_ > 0 || handle_.isEmpty()) return false;
  if (stopping()) return true;
  // Holes past the end are no holes.
  const bool holesLeft =
      std::any_of(holes_.begin(), holes_.end(), [&](const Range& hole) { return !endAt_ || hole.offset < *endAt_; });
  return !haveMore() && !holesLeft;
}

bool SftpDownloadJob::settled() {
  if (!writer_) {
    // One byte more than the limit is kept to show that the file was longer: with a limit of 1000,
    // a larger file gives 1001 bytes.
    if (limit_ && bytes_.size() > *limit_ + 1) bytes_.truncate(*limit_ + 1);
    report(received_, total_ ? total_ : std::optional<qint64>(received_));
    return true;
  }
  // pump() comes here on each turn until the writer is done, so finish() is called the first time
  // only.
  if (!writerFinishing_) {
    writerFinishing_ = true;
    writer_->finish();
  }
  if (!writer_->done()) return false;
  // Asked after done(), because an error from the last writes or the flush is known only then.
  if (writer_->failure()) fail(writer_->failure());
  report(received_, total_ ? total_ : std::optional<qint64>(received_));
  return true;
}

// --- Upload

SftpUploadJob::SftpUploadJob(QString path, QByteArray bytes, quint64 chunk, int inFlight, std::optional<int> createMode,
                             bool flush, Callbacks callbacks)
    : SftpTransferJob(std::move(path), inFlight, std::move(callbacks)),
      bytes_(std::move(bytes)),
      chunk_(chunk),
      createMode_(createMode),
      flush_(flush),
      total_(bytes_.size()) {}

// `size` serves progress only. The upload ends where the reader finds the end of the file, even if
// the file has grown or shrunk since it was measured.
SftpUploadJob::SftpUploadJob(QString path, QString localFile, qint64 size, quint64 chunk, int inFlight,
                             std::optional<int> createMode, bool flush, Callbacks callbacks)
    : SftpTransferJob(std::move(path), inFlight, std::move(callbacks)),
      localFile_(std::move(localFile)),
      chunk_(chunk),
      createMode_(createMode),
      flush_(flush),
      total_(size) {}

void SftpUploadJob::start(SftpSession& session) {
  if (!localFile_.isEmpty()) {
    reader_ = std::make_unique<ChunkFileReader>(localFile_, qsizetype(chunk_), kLocalQueue, session.waker());
  }
  SftpAttrs attrs;
  // Only the permission bits go out, without the file type: 0100644 becomes 0644.
  if (createMode_) attrs.permissions = quint32(*createMode_ & 07777);
  // An exclusive open is refused when the path exists, so a new file never takes over another's
  // content; otherwise an existing file is emptied.
  open(session, sftp::WRITE_FLAG | sftp::CREATE_FLAG | (exclusive_ ? sftp::EXCLUSIVE_FLAG : sftp::TRUNCATE_FLAG),
       attrs);
}

void SftpUploadJob::setNewFile(std::optional<std::pair<quint32, quint32>> owner, std::optional<int> mode,
                               bool modeRequired) {
  // Has to be set before start(), which reads these fields for the flags and attributes of the
  // OPEN.
  exclusive_ = true;
  newOwner_ = owner;
  newMode_ = mode;
  modeRequired_ = modeRequired;
  // Owner-only until the owner is right: the mode given at creation would otherwise let the
  // file's group read it for a moment.
  if (owner || mode) createMode_ = 0600;
}

// The state stays opening until the server has answered for owner and mode, so no data goes out
// before that. The owner goes first, because the final mode may open the file to its group.
void SftpUploadJob::opened(SftpSession& session) {
  if (!newOwner_) {
    setMode(session);
    return;
  }
  SftpAttrs attrs;
  attrs.uid = newOwner_->first;
  attrs.gid = newOwner_->second;
  auto self = std::static_pointer_cast<SftpUploadJob>(shared_from_this());
  SftpSession* on = &session;
  session.request(
      sftp::FSETSTAT, SftpWriter().string(handle_).attrs(attrs).fields(),
      [self, on](const SftpReply& reply) {
        if (self->state_ != State::opening) return;
        if (reply.type == sftp::STATUS && reply.status == sftp::OK) {
          self->setMode(*on);
        } else {
          self->attrsRefused_ = true;  // closed at once, nothing written
          // Running is only the way to the close here: with attrsRefused_ set, stream() sends
          // nothing and sourceDone() is true, so the next pump() finds the job drained.
          self->state_ = State::running;
        }
      },
      [self](std::exception_ptr why) { self->abandon(why); });
}

// A mode refused leaves the file owner-only (too private rather than too open), or ends the
// job with nothing written when the mode was required.
void SftpUploadJob::setMode(SftpSession& session) {
  // No request is needed when the file was created with the wanted mode, as with 0600 after
  // setNewFile(). The -1 stands for no creation mode and matches no real one.
  if (!newMode_ || *newMode_ == createMode_.value_or(-1)) {
    state_ = State::running;
    return;
  }
  SftpAttrs attrs;
  attrs.permissions = quint32(*newMode_ & 07777);
  auto self = std::static_pointer_cast<SftpUploadJob>(shared_from_this());
  session.request(
      sftp::FSETSTAT, SftpWriter().string(handle_).attrs(attrs).fields(),
      [self](const SftpReply& reply) {
        if (self->state_ != State::opening) return;
        // A refusal matters only when the mode was required; otherwise the upload goes on with the
        // mode from creation.
        if (self->modeRequired_ && (reply.type != sftp::STATUS || reply.status != sftp::OK)) self->attrsRefused_ = true;
        self->state_ = State::running;
      },
      [self](std::exception_ptr why) { self->abandon(why); });
}

bool SftpUploadJob::sourceDone() const {
  if (attrsRefused_) return true;
  if (reader_) return reader_->finished();
  return sent_ >= quint64(bytes_.size());
}

bool SftpUploadJob::stream(SftpSession& session) {
  if (handle_.isEmpty() || attrsRefused_) return false;
  if (reader_ && reader_->failure()) fail(reader_->failure());
  bool moved = false;
  // The loop may stop with chunks still queued, and the reader gives no wake for those. It is the
  // next turn of the channel that brings them out.
  while (!stopping() && inFlight_ < inFlightLimit_ && session.wantsMore()) {
    QByteArray piece;
    quint64 offset = sent_;
    if (reader_) {
      std::optional<ChunkFileReader::Chunk> chunk = reader_->take();
      // The reader is either behind or at its end. In both cases it calls the waker, and
      // sourceDone() tells the two apart.
      if (!chunk) break;
      offset = chunk->offset;
      piece = std::move(chunk->bytes);
    } else {
      if (sent_ >= quint64(bytes_.size())) break;
      // The last piece may be shorter, as mid() stops at the end: 70000 bytes in chunks of 32768
      // give 32768, 32768 and 4464. chunk_ must be above zero, or sent_ would not move.
      piece = bytes_.mid(qsizetype(sent_), qsizetype(chunk_));
    }
    sent_ = offset + quint64(piece.size());
    const qint64 length = piece.size();
    const QByteArray fields = SftpWriter().string(handle_).u64(offset).string(piece).fields();
    auto self = std::static_pointer_cast<SftpUploadJob>(shared_from_this());
    session.request(
        sftp::WRITE, fields,
        [self, length](const SftpReply& reply) {
          --self->inFlight_;
          if (self->state_ == State::finished) return;
          if (reply.type == sftp::STATUS && reply.status == sftp::OK) {
            // Progress counts what the server has confirmed, not what was sent.
            self->acked_ += length;
            self->report(self->acked_, self->total_);
          } else {
            self->fail(reply.type == sftp::STATUS ? std::make_exception_ptr(statusFailure(reply, self->path_))
                                                  : std::make_exception_ptr(unexpectedReply(reply)));
          }
        },
        [self](std::exception_ptr why) { self->abandon(why); });
    ++inFlight_;
    moved = true;
  }
  return moved;
}

bool SftpUploadJob::drained() const {
  // An empty byte array is drained on the first running pump, so the remote file is opened and
  // closed without a WRITE.
  if (inFlight_ > 0 || handle_.isEmpty()) return false;
  return stopping() || sourceDone();
}

void SftpUploadJob::beforeClose(SftpSession& session, std::function<void()> then) {
  // With nothing to flush, `then` runs before this returns; otherwise it runs from the reply. If
  // the channel goes first, it does not run and abandon() ends the job.
  if (stopping() || !flush_ || !session.info().fsync) {
    if (!stopping()) report(acked_, total_);
    then();
    return;
  }
  const QByteArray fields = SftpWriter().string(QByteArrayLiteral("fsync@openssh.com")).string(handle_).fields();
  auto self = std::static_pointer_cast<SftpUploadJob>(shared_from_this());
  session.request(
      sftp::EXTENDED, fields,
      [self, then](const SftpReply& reply) {
        // A server that refuses to flush (sftp-server -P) still has the data.
        const bool refused = reply.type == sftp::STATUS &&
                             (reply.status == sftp::PERMISSION_DENIED || reply.status == sftp::OP_UNSUPPORTED);
        if (!refused && (reply.type != sftp::STATUS || reply.status != sftp::OK)) {
          // The failure is recorded, but then() still runs below, so the handle gets closed on
          // this path too.
          self->fail(std::make_exception_ptr(statusFailure(reply, self->path_)));
        } else {
          self->report(self->acked_, self->total_);
        }
        then();
      },
      [self](std::exception_ptr why) { self->abandon(why); });
}

}  // namespace quorindal
