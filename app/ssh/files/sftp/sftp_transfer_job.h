#pragma once

#include "ssh/files/sftp/chunk_file_pump.h"
#include "ssh/files/sftp/sftp_session.h"

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

namespace quorindal {

// A file moved with many reads or writes in flight at once, on the I/O thread. It opens the
// remote file, streams, closes the handle also after a failure, and then reports once.
class SftpTransferJob : public SftpJob {
 public:
  struct Callbacks {
    // I/O thread, after every chunk: bytes done and the total when known.
    std::function<void(qint64 done, std::optional<qint64> total)> progress;
    // I/O thread, once: null on success.
    std::function<void(std::exception_ptr failure)> done;
    // Set from any thread; the transfer ends at the session's next turn with TransferCancelled,
    // whatever it waits for.
    std::shared_ptr<std::atomic<bool>> cancelled;
  };

  SftpTransferJob(QString path, int inFlight, Callbacks callbacks);

  bool pump(SftpSession& session) override;
  bool finished() const override { return state_ == State::finished; }
  void abandon(std::exception_ptr why) override;

 protected:
  enum class State { opening, running, closing, finishing, finished };

  void open(SftpSession& session, quint32 flags, const SftpAttrs& attrs);
  // The handle came: streaming may start (an upload first sets the new file's attributes).
  virtual void opened(SftpSession&) { state_ = State::running; }
  // Closes the handle without waiting for the answer, once the job is over.
  void closeQuietly(SftpSession& session);
  // Streams while running; returns whether anything moved.
  virtual bool stream(SftpSession& session) = 0;
  // Nothing more will be sent and nothing is in flight: the handle may be closed.
  virtual bool drained() const = 0;
  // After the handle is closed: whether the local side is done too.
  virtual bool settled() { return true; }
  virtual void beforeClose(SftpSession&, std::function<void()> then) { then(); }
  // The job is over, done or not: the local side stops.
  virtual void ended() {}
  void fail(std::exception_ptr failure);
  bool stopping() const { return failure_ != nullptr; }
  void report(qint64 done, std::optional<qint64> total) const;

  QString path_;
  int inFlightLimit_;
  int inFlight_ = 0;
  QByteArray handle_;
  Callbacks callbacks_;
  State state_ = State::opening;
  std::exception_ptr failure_;

 private:
  void complete();
};

// Reads a remote file into memory (at most `limit` + 1 bytes when a limit is given) or into a
// local file written behind on its own thread.
class SftpDownloadJob final : public SftpTransferJob {
 public:
  SftpDownloadJob(QString path, quint64 chunk, int inFlight, std::optional<qint64> limit, Callbacks callbacks);
  SftpDownloadJob(QString path, QString localFile, quint64 chunk, int inFlight, Callbacks callbacks);

  void start(SftpSession& session) override;
  bool hasRoom() const override;
  // The bytes read into memory, once done.
  QByteArray takeBytes() { return std::move(bytes_); }

 private:
  struct Range {
    quint64 offset;
    quint64 length;
  };
  bool stream(SftpSession& session) override;
  bool drained() const override;
  bool settled() override;
  void ended() override { writer_.reset(); }
  bool haveMore() const;
  Range nextRange();
  void received(const SftpReply& reply, Range range);

  quint64 chunk_;
  std::optional<qint64> limit_;
  QString localFile_;
  std::unique_ptr<ChunkFileWriter> writer_;
  bool writerFinishing_ = false;
  QByteArray bytes_;
  quint64 nextOffset_ = 0;
  std::deque<Range> holes_;
  std::optional<quint64> endAt_;  // where the server said the file ends
  qint64 received_ = 0;
  bool sizeAsked_ = false;
  std::optional<qint64> total_;
};

// Writes a remote file from memory or from a local file read ahead on its own thread,
// creating it with `createMode` (the server's default without it) or truncating it; with
// `flush`, asks the server to put it on disk before closing, where it can.
class SftpUploadJob final : public SftpTransferJob {
 public:
  SftpUploadJob(QString path, QByteArray bytes, quint64 chunk, int inFlight, std::optional<int> createMode, bool flush,
                Callbacks callbacks);
  SftpUploadJob(QString path, QString localFile, qint64 size, quint64 chunk, int inFlight,
                std::optional<int> createMode, bool flush, Callbacks callbacks);

  void start(SftpSession& session) override;
  // Opens only a file that does not exist yet, instead of truncating one.
  void setExclusive(bool on) { exclusive_ = on; }
  // A new file (exclusive), owner-only at its creation, then given `owner` (uid and gid) and
  // the mode on its open handle before any byte goes.
  void setNewFile(std::optional<std::pair<quint32, quint32>> owner, std::optional<int> mode, bool modeRequired);
  // The server refused the owner (or a required mode): nothing was written.
  bool attrsRefused() const { return attrsRefused_; }

 private:
  bool stream(SftpSession& session) override;
  bool drained() const override;
  void beforeClose(SftpSession& session, std::function<void()> then) override;
  void ended() override { reader_.reset(); }
  bool sourceDone() const;

  void opened(SftpSession& session) override;
  void setMode(SftpSession& session);

  bool exclusive_ = false;
  std::optional<std::pair<quint32, quint32>> newOwner_;
  std::optional<int> newMode_;
  bool modeRequired_ = false;
  bool attrsRefused_ = false;

  QByteArray bytes_;
  QString localFile_;
  std::unique_ptr<ChunkFileReader> reader_;
  quint64 chunk_;
  std::optional<int> createMode_;
  bool flush_;
  qint64 total_;
  quint64 sent_ = 0;
  qint64 acked_ = 0;
};

}  // namespace quorindal
