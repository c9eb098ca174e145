/*
 * Starts sftp-server with a pipe to its input and one from its output, and runs an SftpSession
 * over them on an I/O thread. open() posts a job that creates the session and its poller, then
 * waits for the handshake. From then on the poller moves bytes both ways, and other work reaches
 * the session only as posted jobs, so the session needs no lock. Any failure, or close(), leads to
 * Link::end().
 */
#include "ssh/files/sftp_server_pipe.h"

#include "ssh/transport/ssh_io_thread.h"
#include "support/run_task.h"

#include <QCoroFuture>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace quorindal::test {

// Everything of the channel that lives on the I/O thread.
struct SftpServerPipe::Link {
  std::unique_ptr<SftpSession> session;
  int toServer = -1;
  int fromServer = -1;
  pid_t pid = -1;
  int pollerId = 0;
  // Bytes the session has produced and the pipe has not yet taken.
  QByteArray pending;
  // Atomic because isOpen() reads it from other threads while end() clears it on the I/O thread.
  std::atomic<bool> open{true};
  // Queued jobs hold the link, so it stays until the thread has run them.
  std::shared_ptr<SshIoThread> io = SshIoThread::start();

  // One turn: read, let the session add requests, write. Returns whether anything moved and lists
  // in waitOn what to wait for next.
  bool poll(std::vector<pollfd>& waitOn) {
    if (!session) return false;
    bool moved = false;
    try {
      // Reads no more than the session has room for; the rest waits in the pipe and holds the
      // server back.
      const size_t room = session->room();
      if (room > 0) {
        char buffer[64 * 1024];
        const ssize_t got = ::read(fromServer, buffer, std::min(room, sizeof buffer));
        if (got > 0) {
          session->take(buffer, size_t(got));
          moved = true;
        } else if (got == 0) {
          throw std::runtime_error("sftp-server ended");
        } else if (errno != EAGAIN && errno != EINTR) {
          throw std::runtime_error("cannot read from sftp-server");
        }
      }
      if (session->pump(pending)) moved = true;
      if (!pending.isEmpty()) {
        const ssize_t sent = ::write(toServer, pending.constData(), size_t(pending.size()));
        if (sent > 0) {
          // A write may take only part, so the remainder stays in front for the next turn.
          pending.remove(0, sent);
          moved = true;
        } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
          throw std::runtime_error("cannot write to sftp-server");
        }
      }
    } catch (...) {
      // end() drops the session, so the turn must return before the lines below use it.
      end(std::current_exception());
      return true;
    }
    // Waiting on a readable pipe without room, or a writable one with nothing to send, would wake
    // the thread at once, over and over.
    if (session->room() > 0) waitOn.push_back({fromServer, POLLIN, 0});
    if (!pending.isEmpty()) waitOn.push_back({toServer, POLLOUT, 0});
    return moved;
  }

  // Runs on the I/O thread. The session doubles as the marker that cleanup is still due, so a
  // second call does nothing.
  void end(std::exception_ptr why) {
    if (!session) return;
    open = false;
    // Fails the requests still waiting, which must happen before the session is destroyed.
    session->end(why);
    session.reset();
    io->removePoller(pollerId);
    ::close(toServer);
    ::close(fromServer);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

std::shared_ptr<SftpServerPipe> SftpServerPipe::open(const QStringList& arguments) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates on 0 and 1 lose the close-on-exec flag, so they are the only pipe ends the
  // server keeps.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> words{"/usr/lib/openssh/sftp-server"};
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  std::vector<char*> argv;
  // argv points into words, so words must be complete before this loop: growing it could move the
  // strings.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  auto pipe = std::shared_ptr<SftpServerPipe>(new SftpServerPipe());
  pipe->link_ = std::make_shared<Link>();
  Link& link = *pipe->link_;
  const int rc = posix_spawn(&link.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start sftp-server");
  // With the child's ends closed here, a read returns 0 once the server exits.
  link.toServer = in[1];
  link.fromServer = out[0];
  ::fcntl(link.toServer, F_SETFL, O_NONBLOCK);
  ::fcntl(link.fromServer, F_SETFL, O_NONBLOCK);

  auto ready = std::make_shared<QPromise<SftpServerInfo>>();
  QFuture<SftpServerInfo> handshake = ready->future();
  ready->start();
  // The link owns the session, so a strong reference in the session's wake callback would keep
  // both alive for good.
  std::weak_ptr<Link> weak = pipe->link_;
  link.io->post([weak, ready] {
    const auto link = weak.lock();
    if (!link) return;
    link->session = std::make_unique<SftpSession>([weak] {
      if (const auto alive = weak.lock()) alive->io->wake();
    });
    link->pollerId = link->io->addPoller([raw = link.get()](std::vector<pollfd>& waitOn) { return raw->poll(waitOn); });
    link->session->whenReady(
        [ready](const SftpServerInfo& info) {
          ready->addResult(info);
          ready->finish();
        },
        [ready](std::exception_ptr why) {
          ready->setException(why);
          ready->finish();
        });
  });
  // Blocks until the handshake ends and rethrows its failure. info_ is set before the caller gets
  // the pipe.
  pipe->info_ =
      runTask([](QFuture<SftpServerInfo> f) -> QCoro::Task<SftpServerInfo> { co_return co_await f; }(handshake));
  return pipe;
}

SftpServerPipe::~SftpServerPipe() { close(); }

// The work runs later on the I/O thread and gets null once the session has ended.
void SftpServerPipe::onSession(std::function<void(SftpSession*)> work) {
  link_->io->post([link = link_, work = std::move(work)] { work(link->session.get()); });
}

// Returns without waiting. The job holds the link, so cleanup still completes when the destructor
// is the caller, and isOpen() may stay true until it has run.
void SftpServerPipe::close() {
  link_->io->post(
      [link = link_] { link->end(std::make_exception_ptr(std::runtime_error("the SFTP channel was closed"))); });
}

bool SftpServerPipe::isOpen() const { return link_->open; }

}  // namespace quorindal::test
