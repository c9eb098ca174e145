/*
 * Turns the server's bytes into replies and requests into bytes. take() cuts out packets, handles
 * the version first and then matches each reply by id to its entry in pending_; request() adds
 * that entry and appends the packet to outbound_, which leaves with the next pump(). After the
 * version, up to two probing requests go out, and the waiters are called when those are answered.
 * end() is final: later requests, jobs and waiters fail at once with its reason.
 */
#include "ssh/files/sftp/sftp_session.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

namespace quorindal {
namespace {

// What one turn takes at most, so a fast server cannot make the turn (and the buffer) long.
constexpr size_t kTakePerTurn = 4 * sftp::kMaxPacket;
// An offer of zero keeps the fallback. An offer of 1 MiB is cut to 262144 bytes, one of 16 KiB is
// kept as it is.
quint64 boundedLimit(quint64 offered, quint64 fallback) {
  if (offered == 0) return fallback;
  return std::min(offered, SftpServerInfo::kLargestChunk);
}

}  // namespace

SftpSession::SftpSession(std::function<void()> wake) : wake_(std::move(wake)) {
  outbound_ = SftpWriter(sftp::INIT).u32(sftp::kVersion).packet();
}

size_t SftpSession::room() const {
  if (ended_) return SIZE_MAX;  // nothing more will be read: take and drop it
  if (size_t(framer_.buffered()) >= kTakePerTurn) return 0;
  // One job without room holds back the whole channel, because the replies to all requests come in
  // a single stream.
  for (const auto& job : jobs_) {
    if (!job->hasRoom()) return 0;
  }
  return kTakePerTurn - size_t(framer_.buffered());
}

void SftpSession::take(const char* data, size_t length) {
  if (ended_) return;
  framer_.append(data, length);
  while (std::optional<QByteArray> packet = framer_.next()) {
    if (!versionSeen_) {
      onVersion(*packet);
      continue;
    }
    SftpReply reply = parseReply(std::move(*packet));
    const auto it = pending_.find(reply.id);
    if (it == pending_.end()) throw SftpProtocolError("SFTP reply to no request");
    // Moved out and erased before the call, because the callback may add requests of its own. A
    // second reply with the same id then counts as a reply to no request.
    Pending pending = std::move(it->second);
    pending_.erase(it);
    pending.onReply(reply);
  }
}

void SftpSession::onVersion(const QByteArray& packet) {
  const SftpVersion version = parseVersion(packet);
  versionSeen_ = true;
  info_.version = version.version;
  info_.fsync = version.has("fsync@openssh.com");
  if (version.has("limits@openssh.com")) {
    // Each probe is counted, so with both extensions questions_ reaches 2 and the second answer
    // makes the session ready. The failure callbacks are empty because end() fails the waiters
    // itself.
    ++questions_;
    const QByteArray fields = SftpWriter().string(QByteArrayLiteral("limits@openssh.com")).fields();
    request(
        sftp::EXTENDED, fields,
        [this](const SftpReply& reply) {
          if (reply.type == sftp::EXTENDED_REPLY) {
            SftpReader reader(reply.bytes);
            reader.u64();  // the longest packet
            info_.maxRead = boundedLimit(reader.u64(), info_.maxRead);
            info_.maxWrite = boundedLimit(reader.u64(), info_.maxWrite);
          }
          answered();
        },
        [](std::exception_ptr) {});
  }
  if (version.has("posix-rename@openssh.com")) {
    // A server may announce the extension and still refuse it (sftp-server -P): renaming
    // nothing tells which, without touching a file.
    ++questions_;
    const QByteArray fields = SftpWriter()
                                  .string(QByteArrayLiteral("posix-rename@openssh.com"))
                                  .string(QByteArray())
                                  .string(QByteArray())
                                  .fields();
    request(
        sftp::EXTENDED, fields,
        [this](const SftpReply& reply) {
          // Another error status, such as no such file, shows that the server did act on the
          // request, so the extension counts as usable.
          info_.posixRename = reply.type == sftp::STATUS && reply.status != sftp::PERMISSION_DENIED &&
                              reply.status != sftp::OP_UNSUPPORTED;
          answered();
        },
        [](std::exception_ptr) {});
  }
  if (questions_ == 0) becomeReady();
}

void SftpSession::answered() {
  if (--questions_ == 0) becomeReady();
}

void SftpSession::becomeReady() {
  ready_ = true;
  // With ready_ set and the list swapped out first, a callback that calls whenReady() is served at
  // once and does not change the list being walked.
  for (auto& [ready, failed] : std::exchange(waiting_, {})) ready(info_);
}

void SftpSession::whenReady(OnReady ready, OnFailure failed) {
  if (ended_) {
    failed(ended_);
  } else if (ready_) {
    ready(info_);
  } else {
    waiting_.emplace_back(std::move(ready), std::move(failed));
  }
}

void SftpSession::request(quint8 type, const QByteArray& fields, OnReply onReply, OnFailure onFailure) {
  if (ended_) {
    onFailure(ended_);
    return;
  }
  const quint32 id = nextId_++;
  char header[9];
  // The length counts the type byte, the 4-byte id and the fields, but not itself: 12 bytes of
  // fields give 17, and 21 bytes go out.
  qToBigEndian(quint32(fields.size() + 5), header);
  header[4] = char(type);
  qToBigEndian(id, header + 5);
  outbound_.append(header, 9).append(fields);
  pending_.emplace(id, Pending{std::move(onReply), std::move(onFailure)});
}

void SftpSession::addJob(std::shared_ptr<SftpJob> job) {
  if (ended_) {
    job->abandon(ended_);
    return;
  }
  jobs_.push_back(job);
  job->start(*this);
}

bool SftpSession::pump(QByteArray& toHost) {
  bool moved = false;
  unsent_ = toHost.size();
  for (size_t i = 0; i < jobs_.size(); ++i) {
    const std::shared_ptr<SftpJob> job = jobs_[i];  // a job may add others
    if (job->pump(*this)) moved = true;
  }
  const auto done = std::remove_if(jobs_.begin(), jobs_.end(), [](const auto& job) { return job->finished(); });
  if (done != jobs_.end()) {
    jobs_.erase(done, jobs_.end());
    moved = true;
  }
  // Collected after the jobs ran, so what they have just asked for leaves in the same turn.
  if (!outbound_.isEmpty()) {
    toHost.append(outbound_);
    outbound_.clear();
    moved = true;
  }
  return moved;
}

void SftpSession::end(std::exception_ptr why) {
  if (ended_) return;
  // Set before the callbacks, so a request made from one of them fails at once instead of being
  // queued. It doubles as the ended flag, so `why` must not be null.
  ended_ = why;
  for (auto& [ready, failed] : std::exchange(waiting_, {})) failed(why);
  for (auto& [id, pending] : std::exchange(pending_, {})) pending.onFailure(why);
  for (const auto& job : std::exchange(jobs_, {})) job->abandon(why);
  outbound_.clear();
}

}  // namespace quorindal
