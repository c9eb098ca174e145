/*
 * Runs the UI thread's side of an SSH connection: calls on shells, processes, forwards and the
 * transport become jobs for the I/O thread, where the connection core is used. Those jobs hold the
 * core weakly, so one that runs too late finds it gone instead of prolonging its life. Channel
 * output comes back through a sink that stays paused until the channel's number is known.
 * Coroutines can outlast the transport, so they copy what they need before an await or ask a
 * lifetime guard after it. However the connection finishes, it is marked ended once.
 */
#include "ssh/transport/ssh_client_transport.h"

#include "core/signal_or_gone.h"
#include "core/task_within.h"
#include "core/timeout_exception.h"
#include "ssh/files/sftp/ssh_sftp_channel.h"
#include "ssh/files/ssh_client_sftp_browser.h"
#include "ssh/transport/ssh_channel_exception.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPromise>

#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <system_error>
#include <utility>

namespace quorindal {
namespace {

// This computer's language settings, sent with every shell as OpenSSH's SendEnv LANG LC_*
// does, so programs on the host speak and print as they do here when the server accepts them.
QList<std::pair<QByteArray, QByteArray>> localeEnvironment() {
  QList<std::pair<QByteArray, QByteArray>> variables;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const QString& name : system.keys()) {
    if (name != QLatin1String("LANG") && !name.startsWith(QLatin1String("LC_"))) continue;
    const QString value = system.value(name);
    // A NUL inside a value would cut it short wherever it is handled as a C string.
    if (value.isEmpty() || value.contains(QChar(0))) continue;
    variables.append({name.toUtf8(), value.toUtf8()});
  }
  return variables;
}

const QString kEnded = QStringLiteral("the connection has ended");

// The numeric addresses a bind address stands for. A name is looked up by Qt's own lookup
// threads, so neither this thread nor the connection's I/O thread waits for it.
QCoro::Task<QStringList> numericAddresses(QString name) {
  if (!QHostAddress(name).isNull()) co_return QStringList{name};
  auto promise = std::make_shared<QPromise<QStringList>>();
  QFuture<QStringList> found = promise->future();
  promise->start();
  // QPromise cannot be copied, so the callback shares ownership of it with this coroutine.
  QHostInfo::lookupHost(name, [promise](const QHostInfo& info) {
    QStringList addresses;
    for (const QHostAddress& address : info.addresses()) addresses << address.toString();
    // A failed lookup delivers an empty list here, which becomes an exception after the await.
    promise->addResult(addresses);
    promise->finish();
  });
  const QStringList addresses = co_await found;
  if (addresses.isEmpty()) {
    throw std::system_error(EADDRNOTAVAIL, std::generic_category(), "cannot look up " + name.toStdString());
  }
  co_return addresses;
}

}  // namespace

// What a shell and a process share: one channel reached through jobs on the I/O thread.
class SshClientChannel {
 public:
  SshClientChannel(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core)
      : io_(std::move(io)), core_(std::move(core)) {}

  // Called from the destructors of the shell and the process. Detaching comes first because the
  // sink's handlers hold a bare pointer to the object being destroyed. A channel that never
  // opened, or has already closed, gets no closing job.
  void release() {
    sink_->detach();
    if (!done_ && channelId_) onCore([](SshConnectionCore& core, int id) { core.closeChannel(id); });
  }
  // Posts a job and does not wait for it. The channel number is copied at this moment, so it must
  // be set before the first call. When the core has gone, the closed event pushed instead still
  // lets the owner reach its finished state.
  void onCore(std::function<void(SshConnectionCore&, int)> job) {
    io_->post([core = core_, sink = sink_, id = channelId_, job = std::move(job)] {
      if (auto locked = core.lock()) {
        job(*locked, id);
      } else {
        sink->pushClosed();  // the connection went before the channel did
      }
    });
  }
  // Completes once the job has run. A core that has gone counts as success here and pushes no
  // closed event, so the waiting caller gets no exception for it.
  QFuture<bool> onCoreAwaitable(std::function<void(SshConnectionCore&, int)> job) {
    return io_->run<bool>([core = core_, id = channelId_, job = std::move(job)] {
      if (auto locked = core.lock()) job(*locked, id);
      return true;
    });
  }

  std::shared_ptr<SshIoThread> io_;
  std::weak_ptr<SshConnectionCore> core_;
  std::shared_ptr<ChannelSink> sink_;
  // Stays 0 until the opening is answered; release() takes 0 to mean that there is nothing to
  // close.
  int channelId_ = 0;
  bool done_ = false;
  std::optional<int> status_;
};

// Merges both streams into one output signal, in order of arrival. The end of output is announced
// once: when both streams have ended, or when the channel closes without that.
class SshClientShell final : public SshShell, public SshClientChannel {
 public:
  SshClientShell(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core)
      : SshClientChannel(std::move(io), std::move(core)) {
    sink_ = std::make_shared<ChannelSink>(
        this, ChannelSink::Handlers{[this](const QByteArray& block, bool) { Q_EMIT output(block); },
                                    [this](bool isStderr) {
                                      (isStderr ? stderrEnded_ : stdoutEnded_) = true;
                                      if (stdoutEnded_ && stderrEnded_) endOutput();
                                    },
                                    [this](std::optional<int> status) {
                                      // The status is stored before any signal goes out, and the
                                      // end of output is announced before finished. done_ is
                                      // already true when slots of finished run, but still false
                                      // during outputEnded.
                                      status_ = status;
                                      endOutput();
                                      done_ = true;
                                      Q_EMIT finished();
                                    }});
  }
  ~SshClientShell() override { release(); }

  void write(const QByteArray& bytes) override {
    if (!done_) onCore([bytes](SshConnectionCore& core, int id) { core.write(id, bytes); });
  }
  void resize(int columns, int rows) override {
    // A view that has not been laid out may report a size of zero, which is dropped here rather
    // than sent to the host.
    if (!done_ && columns > 0 && rows > 0) {
      onCore([columns, rows](SshConnectionCore& core, int id) { core.resize(id, columns, rows); });
    }
  }
  // Waits for the channel's closed event, not merely for the job. If the core has gone, the event
  // pushed by onCore() ends the wait as well.
  QCoro::Task<void> close() override {
    if (done_) co_return;
    onCore([](SshConnectionCore& core, int id) { core.closeChannel(id); });
    // The closed event reaches this thread by a queued call, so it cannot be delivered between
    // posting the job and starting this wait.
    QCoro::Task<bool> finishing = signalOrGone(this, &SshShell::finished);
    co_await std::move(finishing);
  }
  bool isDone() const override { return done_; }
  std::optional<int> exitStatus() const override { return status_; }

 private:
  void endOutput() {
    if (outputEnded_) return;
    outputEnded_ = true;
    Q_EMIT outputEnded();
  }
  bool stdoutEnded_ = false;
  bool stderrEnded_ = false;
  bool outputEnded_ = false;
};

// Keeps the two streams apart, each with its own end signal, where the shell merges them.
class SshClientProcess final : public SshProcess, public SshClientChannel {
 public:
  SshClientProcess(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core)
      : SshClientChannel(std::move(io), std::move(core)) {
    sink_ = std::make_shared<ChannelSink>(this, ChannelSink::Handlers{[this](const QByteArray& block, bool isStderr) {
                                                                        if (isStderr) {
                                                                          Q_EMIT stderrData(block);
                                                                        } else {
                                                                          Q_EMIT stdoutData(block);
                                                                        }
                                                                      },
                                                                      [this](bool isStderr) { endStream(isStderr); },
                                                                      [this](std::optional<int> status) {
                                                                        status_ = status;
                                                                        // A channel can close without an end of file on
                                                                        // either stream. Both are ended here, ahead of
                                                                        // finished, so nobody waiting for one is left
                                                                        // hanging; endStream() skips a stream that has ended
                                                                        // before.
                                                                        endStream(false);
                                                                        endStream(true);
                                                                        done_ = true;
                                                                        Q_EMIT finished();
                                                                      }});
  }
  ~SshClientProcess() override { release(); }

  void write(const QByteArray& bytes) override {
    if (!done_) onCore([bytes](SshConnectionCore& core, int id) { core.write(id, bytes); });
  }
  QCoro::Task<void> closeStdin() override {
    if (done_) co_return;
    QFuture<bool> closed = onCoreAwaitable([](SshConnectionCore& core, int id) { core.closeInput(id); });
    co_await closed;
  }
  // Only asks for the closing and returns at once. isDone() stays false until the closed event has
  // come back through the sink.
  void kill() override {
    if (!done_) onCore([](SshConnectionCore& core, int id) { core.closeChannel(id); });
  }
  bool isDone() const override { return done_; }
  std::optional<int> exitStatus() const override { return status_; }

 private:
  void endStream(bool isStderr) {
    bool& ended = isStderr ? stderrEnded_ : stdoutEnded_;
    if (ended) return;
    // Set before the signal, so a slot that leads back here cannot announce the same end twice.
    ended = true;
    if (isStderr) {
      Q_EMIT stderrEnded();
    } else {
      Q_EMIT stdoutEnded();
    }
  }
  bool stdoutEnded_ = false;
  bool stderrEnded_ = false;
};

// Lives on the UI thread; the transport tells it about its failed connections.
class SshClientForward final : public ForwardHandle {
 public:
  SshClientForward(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core, int forwardId, int boundPort)
      : io_(std::move(io)), core_(std::move(core)), forwardId_(forwardId), boundPort_(boundPort) {}
  // A handle that goes without close() still stops listening.
  ~SshClientForward() override {
    if (!closed_)
      io_->post([core = core_, id = forwardId_] {
        if (auto locked = core.lock()) locked->closeForward(id);
      });
  }

  int boundPort() const override { return boundPort_; }
  QCoro::Task<void> close() override {
    if (closed_) co_return;
    // Set before the await, so neither a second close() nor the destructor posts another job while
    // this one is under way.
    closed_ = true;
    QFuture<bool> closing = io_->run<bool>([core = core_, id = forwardId_] {
      if (auto locked = core.lock()) locked->closeForward(id);
      return true;
    });
    co_await closing;
  }

 private:
  std::shared_ptr<SshIoThread> io_;
  std::weak_ptr<SshConnectionCore> core_;
  int forwardId_;
  int boundPort_;
  bool closed_ = false;
};

// Takes over `socketFd`: markEnded() closes it, or the destructor if the connection has not been
// marked ended by then.
SshClientTransport::SshClientTransport(std::shared_ptr<SshIoThread> io, int socketFd,
                                       std::shared_ptr<ForwardedAgent> agent)
    : io_(std::move(io)), poster_(std::make_shared<UiPoster>(this)), agent_(std::move(agent)), socketFd_(socketFd) {}

// Guards are ended first, so coroutines that resume later see that the members are gone. The
// core's reference is moved into a job and dropped there, which leaves its destruction to the I/O
// thread when no other owner remains.
SshClientTransport::~SshClientTransport() {
  life_.end();
  poster_->detach();
  if (core_) io_->post([core = std::move(core_)]() mutable { core.reset(); });
  if (socketFd_ >= 0) ::close(socketFd_);
}

// The callbacks capture a bare `this` and touch UI-thread state, so they must run on that thread
// and only while the transport lives. The agent callback is set only when there is an agent, which
// lets serveAgent() use agent_ without a check.
SshConnectionCore::Callbacks SshClientTransport::coreCallbacks() {
  SshConnectionCore::Callbacks callbacks;
  callbacks.ended = [this](bool withError, QString message) { markEnded(withError, message); };
  callbacks.forwardFailed = [this](int forwardId, QString reason) { onForwardFailed(forwardId, reason); };
  if (agent_)
    callbacks.agentRequest = [this](int channelId, QByteArray message) { onAgentRequest(channelId, message); };
  return callbacks;
}

// The core is checked when the job runs, not when it is posted, since the connection may end while
// the job is queued. Such a job fails its future with SshChannelException instead of running.
template <typename T>
QFuture<T> SshClientTransport::onCore(std::function<T(SshConnectionCore&)> job) {
  return io_->run<T>([core = std::weak_ptr<SshConnectionCore>(core_), job = std::move(job)] {
    auto locked = core.lock();
    if (!locked || !locked->isOpen()) throw SshChannelException(kEnded);
    return job(*locked);
  });
}

// The first call decides how the connection ended. After a deliberate close, an error reported
// later changes nothing and does not emit ended again.
void SshClientTransport::markEnded(bool withError, const QString& message) {
  if (closed_) return;
  closed_ = true;
  // Only destroy() needed our copy of the socket; held any longer it would keep the
  // connection open after libssh let go of it.
  if (socketFd_ >= 0) ::close(std::exchange(socketFd_, -1));
  // Stored before the signal, because done() reads it once ended has woken it.
  if (withError) endError_ = message;
  Q_EMIT ended();
}

void SshClientTransport::onForwardFailed(int forwardId, const QString& reason) {
  // An unknown id gives a null pointer, and its failure is dropped.
  const QPointer<ForwardHandle> forward = forwards_.value(forwardId);
  if (forward) Q_EMIT forward->connectionFailed(reason);
}

QCoro::Task<SshExecResult> SshClientTransport::exec(QString command, std::optional<QString> stdinText,
                                                    std::chrono::milliseconds timeout) {
  // Copied because the transport may go during the awaits below; once the process is open, nothing
  // of this object is used.
  const std::shared_ptr<SshIoThread> io = io_;
  const std::weak_ptr<SshConnectionCore> core = core_;
  const auto process = co_await openProcess(command);
  QByteArray out;
  QByteArray err;
  // No await lies between the opening and these connections, so the sink's queued resume cannot
  // deliver output before the slots exist. They write to locals of this coroutine, which outlive
  // its waits.
  QObject::connect(process.get(), &SshProcess::stdoutData, process.get(), [&out](const QByteArray& b) { out += b; });
  QObject::connect(process.get(), &SshProcess::stderrData, process.get(), [&err](const QByteArray& b) { err += b; });
  if (stdinText) {
    process->write(stdinText->toUtf8());
    co_await process->closeStdin();
  }
  // The process may have finished while its input was being closed. Waiting for a signal that has
  // already passed would run into the timeout.
  if (!process->isDone()) {
    // The timeout covers this wait alone; time spent on opening the channel and sending the input
    // is not counted.
    const auto finished = co_await qCoro(process.get(), &SshProcess::finished, timeout);
    if (!finished) {
      process->kill();
      throw TimeoutException("exec");
    }
  }
  // A command cut off by the end of its connection closes without an exit status; what it
  // printed until then is no answer, and the connection's failure is raised instead.
  if (!process->exitStatus()) {
    // Asks on the I/O thread whether the connection still stands. If it does, the missing status
    // is simply passed on to the caller; if not, the await below throws.
    QFuture<bool> stillOpen = io->run<bool>([core] {
      const std::shared_ptr<SshConnectionCore> locked = core.lock();
      if (!locked || !locked->isOpen()) throw SshChannelException(kEnded);
      return true;
    });
    co_await stillOpen;
  }
  co_return SshExecResult{QString::fromUtf8(out), QString::fromUtf8(err), process->exitStatus()};
}

QCoro::Task<std::shared_ptr<SshShell>> SshClientTransport::openShell(int columns, int rows,
                                                                     std::optional<QString> command) {
  auto shell = std::make_shared<SshClientShell>(io_, core_);
  const SshConnectionCore::Pty pty{columns, rows, localeEnvironment()};
  // The core gets the sink before the channel number is known here. Output arriving in between
  // waits in the paused sink. If the opening throws, the shell goes with channelId_ still 0 and
  // closes nothing.
  QFuture<int> opened = onCore<int>(
      [sink = shell->sink_, pty, command](SshConnectionCore& core) { return core.openSession(sink, pty, command); });
  shell->channelId_ = co_await opened;
  // Queued rather than called directly, so the caller's code after its await runs first and can
  // connect to the signals. If the shell is dropped before that, Qt discards the call.
  QMetaObject::invokeMethod(
      shell.get(), [sink = shell->sink_] { sink->resume(); }, Qt::QueuedConnection);
  co_return shell;
}

QCoro::Task<std::shared_ptr<SshProcess>> SshClientTransport::openProcess(QString command) {
  auto process = std::make_shared<SshClientProcess>(io_, core_);
  QFuture<int> opened = onCore<int>([sink = process->sink_, command](SshConnectionCore& core) {
    // Without a terminal, unlike a shell, so no size or locale variables are passed.
    return core.openSession(sink, std::nullopt, command);
  });
  process->channelId_ = co_await opened;
  QMetaObject::invokeMethod(
      process.get(), [sink = process->sink_] { sink->resume(); }, Qt::QueuedConnection);
  co_return process;
}

// The openings below may end after this object went (a lost connection is let go at once):
// nothing of it is read after their await.
QCoro::Task<std::shared_ptr<SftpBrowser>> SshClientTransport::openSftp() {
  QCoro::Task<std::shared_ptr<SshSftpChannel>> opening = SshSftpChannel::open(io_, core_);
  std::shared_ptr<SshSftpChannel> channel = co_await std::move(opening);
  co_return std::make_shared<SshClientSftpBrowser>(std::move(channel));
}

// Turns an opening's pair of forward id and bound port into a handle. Everything the handle needs
// is copied before the await, so a caller still gets one when the transport has gone meanwhile; it
// is then just not registered for failure reports.
QCoro::Task<std::shared_ptr<ForwardHandle>> SshClientTransport::adoptForward(QFuture<std::pair<int, int>> opening) {
  const LifetimeGuard guard = life_.guard();
  const std::shared_ptr<SshIoThread> io = io_;
  const std::weak_ptr<SshConnectionCore> core = core_;
  const auto opened = co_await opening;
  auto forward = std::make_shared<SshClientForward>(io, core, opened.first, opened.second);
  if (!guard.gone()) forwards_.insert(opened.first, forward.get());
  co_return forward;
}

QCoro::Task<std::shared_ptr<ForwardHandle>> SshClientTransport::openLocalForward(QString bindAddress, int bindPort,
                                                                                 QString destinationAddress,
                                                                                 int destinationPort) {
  // An empty bind address must not mean every interface.
  if (bindAddress.trimmed().isEmpty()) bindAddress = QStringLiteral("127.0.0.1");
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QStringList> lookingUp = numericAddresses(bindAddress);
  const QStringList bindAddresses = co_await std::move(lookingUp);
  // The lookup may outlast the transport, and onCore() below reads its members.
  if (guard.gone()) throw SshChannelException(kEnded);
  // Captures by value: the job runs on another thread and must not depend on this coroutine's
  // variables.
  QFuture<std::pair<int, int>> pending = onCore<std::pair<int, int>>([=](SshConnectionCore& core) {
    int bound = 0;
    const int id = core.openLocalForward(bindAddresses, bindPort, destinationAddress, destinationPort, &bound);
    return std::pair{id, bound};
  });
  QCoro::Task<std::shared_ptr<ForwardHandle>> adopting = adoptForward(pending);
  co_return co_await std::move(adopting);
}

QCoro::Task<std::shared_ptr<ForwardHandle>> SshClientTransport::openRemoteForward(QString bindAddress, int bindPort,
                                                                                  QString destinationAddress,
                                                                                  int destinationPort) {
  if (bindAddress.trimmed().isEmpty()) bindAddress = QStringLiteral("127.0.0.1");
  // The address names an interface of the host, so it is passed on without a lookup on this
  // computer. With no await before onCore(), no guard is needed either.
  QFuture<std::pair<int, int>> pending = onCore<std::pair<int, int>>([=](SshConnectionCore& core) {
    int bound = 0;
    const int id = core.openRemoteForward(bindAddress, bindPort, destinationAddress, destinationPort, &bound);
    return std::pair{id, bound};
  });
  QCoro::Task<std::shared_ptr<ForwardHandle>> adopting = adoptForward(pending);
  co_return co_await std::move(adopting);
}

QCoro::Task<std::shared_ptr<ForwardHandle>> SshClientTransport::openDynamicForward(QString bindAddress, int bindPort) {
  if (bindAddress.trimmed().isEmpty()) bindAddress = QStringLiteral("127.0.0.1");
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QStringList> lookingUp = numericAddresses(bindAddress);
  const QStringList bindAddresses = co_await std::move(lookingUp);
  if (guard.gone()) throw SshChannelException(kEnded);
  QFuture<std::pair<int, int>> pending = onCore<std::pair<int, int>>([=](SshConnectionCore& core) {
    int bound = 0;
    // No destination is given, because each SOCKS client names its own.
    const int id = core.openDynamicForward(bindAddresses, bindPort, &bound);
    return std::pair{id, bound};
  });
  QCoro::Task<std::shared_ptr<ForwardHandle>> adopting = adoptForward(pending);
  co_return co_await std::move(adopting);
}

// Two limits apply: the core gets `timeout` for the answer itself, and the wait here allows 250 ms
// more. With a timeout of 5000 ms the caller waits about 5250 ms at most, even if the job never
// gets its turn.
QCoro::Task<void> SshClientTransport::ping(std::chrono::milliseconds timeout) {
  // The request goes out without holding the I/O thread; its poller fulfils the promise once
  // the answer came or the limit passed.
  auto promise = std::make_shared<QPromise<bool>>();
  QFuture<bool> pinged = promise->future();
  promise->start();
  io_->post([core = std::weak_ptr<SshConnectionCore>(core_), promise, timeout] {
    // Shares the promise, so an answer that comes after this coroutine has given up still has
    // somewhere to go.
    auto answered = [promise](const std::exception_ptr& failure) {
      if (failure) {
        promise->setException(failure);
      } else {
        promise->addResult(true);
      }
      promise->finish();
    };
    auto locked = core.lock();
    if (!locked || !locked->isOpen()) return answered(std::make_exception_ptr(SshChannelException(kEnded)));
    try {
      locked->ping(timeout, answered);
    } catch (...) {
      answered(std::current_exception());
    }
  });
  // This bounds a queue that a stuck job holds.
  QCoro::Task<std::optional<bool>> waiting =
      completesWithin(Clock::system(), pinged, timeout + std::chrono::milliseconds(250));
  const auto answered = co_await std::move(waiting);
  if (!answered) throw TimeoutException("ping");
}

// Disconnects on the I/O thread and waits for it. The ended callback may run during that wait; the
// call to markEnded() afterwards then does nothing.
QCoro::Task<void> SshClientTransport::close() {
  if (closed_) co_return;
  const LifetimeGuard guard = life_.guard();
  try {
    QFuture<bool> disconnected = onCore<bool>([](SshConnectionCore& core) {
      core.disconnect();
      return true;
    });
    co_await disconnected;
  } catch (const SshChannelException&) {
    // Already gone; ended below.
  }
  if (!guard.gone()) markEnded(false, {});
}

// Ends the connection without waiting for the I/O thread, for when that thread may be stuck.
void SshClientTransport::destroy() {
  if (closed_) return;
  // A shutdown acts on the connection itself and so reaches other descriptors of the same socket,
  // which wakes I/O blocked on them; closing this copy would not. It must precede markEnded(),
  // which gives the descriptor up.
  if (socketFd_ >= 0) ::shutdown(socketFd_, SHUT_RDWR);
  io_->post([core = std::weak_ptr<SshConnectionCore>(core_)] {
    if (auto locked = core.lock()) locked->disconnect();
  });
  markEnded(false, {});
}

// Returns normally after a clean end and throws the stored message after a failed one. It can be
// called after the end too, as the outcome is kept.
QCoro::Task<void> SshClientTransport::done() {
  if (!closed_) {
    // Let go of without ending (destroyed right after it ended, say): nothing of it is left to read.
    QCoro::Task<bool> ending = signalOrGone(static_cast<SshTransport*>(this), &SshTransport::ended);
    if (!co_await std::move(ending)) throw SshChannelException(QStringLiteral("the connection has ended"));
  }
  if (endError_) throw SshChannelException(*endError_);
}

// Requests of one channel are served one at a time, so replies keep their order; different
// channels do not wait for each other.
void SshClientTransport::onAgentRequest(int channelId, QByteArray message) {
  agentQueues_[channelId].append(std::move(message));
  if (!agentBusy_.contains(channelId)) serveAgent(channelId);
}

QCoro::Task<void> SshClientTransport::serveAgent(int channelId) {
  const LifetimeGuard guard = life_.guard();
  // Keeps the agent alive across the await, even if the transport goes.
  const std::shared_ptr<ForwardedAgent> agent = agent_;
  // Marked before the first await, so a request arriving meanwhile only joins the queue and starts
  // no second loop.
  agentBusy_.insert(channelId);
  // The guard is asked first because the queue is a member and may be gone. The queue is looked up
  // anew each round, since other channels can change the map during the await.
  while (!guard.gone() && !agentQueues_[channelId].isEmpty()) {
    const QByteArray request = agentQueues_[channelId].takeFirst();
    QByteArray reply;
    try {
      reply = co_await agent->handleRequest(request);
    } catch (...) {
      reply = QByteArray(1, char(5));  // SSH_AGENT_FAILURE
    }
    if (guard.gone()) co_return;
    io_->post([core = std::weak_ptr<SshConnectionCore>(core_), channelId, reply] {
      if (auto locked = core.lock()) locked->agentReply(channelId, reply);
    });
  }
  // No await separates finding the queue empty from clearing the mark, so no request can slip in
  // between and stay unserved.
  if (!guard.gone()) agentBusy_.remove(channelId);
}

}  // namespace quorindal
