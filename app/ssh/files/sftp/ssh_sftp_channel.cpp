#include "ssh/files/sftp/ssh_sftp_channel.h"

#include "ssh/transport/channel_end.h"
#include "ssh/transport/ssh_channel_exception.h"
#include "ssh/transport/ssh_connection_core.h"
#include "ssh/transport/ssh_io_thread.h"

#include <QCoroFuture>
#include <QPromise>

#include <cstdint>
#include <exception>
#include <memory>

namespace quorindal {
namespace {

std::exception_ptr ended(const QString& why) { return std::make_exception_ptr(SshChannelException(why)); }

}  // namespace

struct SshSftpChannel::Link {
  std::unique_ptr<SftpSession> session;  // I/O thread only
  int channelId = 0;                     // I/O thread only
  std::atomic<bool> open{true};

  // Every request, transfer and waiter of the session fails with `why`.
  void end(std::exception_ptr why) {
    open = false;
    if (session) session->end(std::move(why));
  }
};

namespace {

// The channel's end on the I/O thread: the server's bytes go to the session, the session's
// requests to the host.
class SftpChannelEnd final : public ChannelEnd {
 public:
  explicit SftpChannelEnd(std::shared_ptr<SshSftpChannel::Link> link) : link_(std::move(link)) {}

  size_t room(bool isStderr) const override {
    if (isStderr) return SIZE_MAX;  // what the server says there is dropped
    return link_->session->room();
  }
  // A server that breaks the protocol throws here: what waits fails with that reason, and the
  // core closes this channel only.
  void take(const char* data, size_t length, bool isStderr) override {
    if (isStderr) return;
    try {
      link_->session->take(data, length);
    } catch (...) {
      link_->end(std::current_exception());
      throw;
    }
  }
  bool pump(ChannelFlow& flow) override {
    SftpSession& session = *link_->session;
    if (flow.hostEnded && !session.isEnded()) link_->end(ended(QStringLiteral("the SFTP channel ended")));
    if (session.isEnded()) {
      const bool first = !flow.finished;
      flow.finished = true;
      return first;
    }
    return session.pump(flow.toHost);
  }
  bool delivered(const ChannelFlow&) const override { return true; }
  void closed() override { link_->end(ended(QStringLiteral("the SFTP channel is closed"))); }

 private:
  std::shared_ptr<SshSftpChannel::Link> link_;
};

}  // namespace

QCoro::Task<std::shared_ptr<SshSftpChannel>> SshSftpChannel::open(std::shared_ptr<SshIoThread> io,
                                                                  std::weak_ptr<SshConnectionCore> core) {
  auto link = std::make_shared<Link>();
  auto ready = std::make_shared<QPromise<SftpServerInfo>>();
  QFuture<SftpServerInfo> handshake = ready->future();
  ready->start();
  QFuture<int> opening = io->run<int>([core, link, ready, waker = io->waker()] {
    const auto locked = core.lock();
    if (!locked || !locked->isOpen()) throw SshChannelException(QStringLiteral("the connection has ended"));
    link->session = std::make_unique<SftpSession>([waker] { waker->wake(); });
    link->session->whenReady(
        [ready](const SftpServerInfo& info) {
          ready->addResult(info);
          ready->finish();
        },
        [ready](std::exception_ptr why) {
          ready->setException(why);
          ready->finish();
        });
    link->channelId = locked->openSubsystem(std::make_unique<SftpChannelEnd>(link), QStringLiteral("sftp"));
    return link->channelId;
  });
  co_await opening;
  // Built before the handshake is awaited: a failing handshake still closes the channel.
  std::shared_ptr<SshSftpChannel> channel(new SshSftpChannel(std::move(io), std::move(core), link));
  channel->info_ = co_await handshake;
  co_return channel;
}

SshSftpChannel::SshSftpChannel(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core,
                               std::shared_ptr<Link> link)
    : io_(std::move(io)), core_(std::move(core)), link_(std::move(link)) {}

SshSftpChannel::~SshSftpChannel() { close(); }

void SshSftpChannel::onSession(std::function<void(SftpSession*)> work) {
  io_->post([link = link_, work = std::move(work)] { work(link->session.get()); });
}

void SshSftpChannel::close() {
  if (!link_->open.exchange(false)) return;
  io_->post([link = link_, core = core_] {
    link->end(ended(QStringLiteral("the SFTP channel was closed")));
    if (const auto locked = core.lock()) locked->closeChannel(link->channelId);
  });
}

bool SshSftpChannel::isOpen() const { return link_->open; }

}  // namespace quorindal
