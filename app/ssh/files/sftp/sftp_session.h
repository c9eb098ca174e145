#pragma once

#include "ssh/files/sftp/sftp_wire.h"

#include <QByteArray>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quorindal {

// What the handshake learned of the server.
struct SftpServerInfo {
  // Reads and writes are never larger than this, whatever the server allows.
  static constexpr quint64 kLargestChunk = 256 * 1024;
  quint32 version = 0;
  bool posixRename = false;  // "posix-rename@openssh.com": a rename that replaces
  bool fsync = false;        // "fsync@openssh.com"
  quint64 maxRead = 32 * 1024;
  quint64 maxWrite = 32 * 1024;
};

class SftpSession;

// Work that keeps several requests in flight (a transfer), driven by the session's pump.
class SftpJob : public std::enable_shared_from_this<SftpJob> {
 public:
  virtual ~SftpJob() = default;
  virtual void start(SftpSession& session) = 0;
  // Sends what it can now; whether anything moved.
  virtual bool pump(SftpSession& session) = 0;
  virtual bool finished() const = 0;
  // Whether it takes more of the server's data now (a download whose local file is behind
  // does not).
  virtual bool hasRoom() const { return true; }
  // The channel is gone.
  virtual void abandon(std::exception_ptr why) = 0;
};

// The client side of one SFTP channel, on the connection's I/O thread: the version handshake
// (with the server's limits when it tells them), requests matched to their replies by id,
// and the jobs that keep many requests in flight. It speaks only bytes: whatever carries the
// channel feeds it the server's bytes (take) and sends what pump() hands over. Nothing here
// waits or blocks; every call returns at once.
class SftpSession {
 public:
  using OnReply = std::function<void(const SftpReply&)>;
  using OnFailure = std::function<void(std::exception_ptr)>;
  using OnReady = std::function<void(const SftpServerInfo&)>;

  // `wake` asks the I/O thread for another turn; any thread may call it, also after the
  // session is gone.
  explicit SftpSession(std::function<void()> wake);

  // --- The channel.
  // How many of the server's bytes it takes now.
  size_t room() const;
  // Throws SftpProtocolError when the server breaks the protocol; the channel is then done.
  void take(const char* data, size_t length);
  // Moves requests to `toHost` and drives the jobs; whether anything moved. The jobs add
  // requests only while `toHost` (what the channel has not sent yet) holds less than
  // kSendAhead, so one turn of the I/O thread builds no more than the channel can send then
  // and the connection's other channels are served in between.
  bool pump(QByteArray& toHost);
  static constexpr qsizetype kSendAhead = 256 * 1024;
  // The channel is gone: every request, job and waiter fails with `why`.
  void end(std::exception_ptr why);
  bool isEnded() const { return ended_ != nullptr; }

  // --- Requests.
  // Runs `ready` once the handshake is done (at once if it is), or `failed`.
  void whenReady(OnReady ready, OnFailure failed);
  // One request: its type and the fields after the id.
  void request(quint8 type, const QByteArray& fields, OnReply onReply, OnFailure onFailure);
  void addJob(std::shared_ptr<SftpJob> job);
  // Whether a job may add another bulk request (a read or a write) now.
  bool wantsMore() const { return unsent_ + outbound_.size() < kSendAhead; }
  void wake() const { wake_(); }
  // The wake call itself, for threads that may outlive the session (it must stay safe to call).
  const std::function<void()>& waker() const { return wake_; }
  const SftpServerInfo& info() const { return info_; }
  bool isReady() const { return ready_; }
  size_t pendingRequests() const { return pending_.size(); }

 private:
  struct Pending {
    OnReply onReply;
    OnFailure onFailure;
  };
  void onVersion(const QByteArray& packet);
  void answered();
  void becomeReady();

  std::function<void()> wake_;
  SftpFramer framer_;
  QByteArray outbound_;
  qsizetype unsent_ = 0;  // what the channel held unsent when the jobs last ran
  bool versionSeen_ = false;
  bool ready_ = false;
  int questions_ = 0;  // asked after the version, before requests may go
  SftpServerInfo info_;
  std::vector<std::pair<OnReady, OnFailure>> waiting_;
  std::map<quint32, Pending> pending_;
  quint32 nextId_ = 1;
  std::vector<std::shared_ptr<SftpJob>> jobs_;
  std::exception_ptr ended_;
};

}  // namespace quorindal
