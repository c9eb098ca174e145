#include "support/fault_proxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

#include <atomic>
#include <deque>
#include <list>
#include <stdexcept>

namespace quorindal::test {

namespace {

// Closes the socket with a TCP reset instead of an orderly close.
void resetSocket(QTcpSocket* socket) {
  if (!socket) return;
  const qintptr fd = socket->socketDescriptor();
  if (fd != -1) {
    const linger hard{1, 0};
    ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  socket->abort();
}

}  // namespace

// Everything below runs on the proxy's own thread, except the constructor, the destructor
// and the public calls, which hand their work to that thread and wait for it.
class FaultProxy::Worker {
 public:
  Worker(const QString& targetHost, quint16 targetPort) : targetHost_(targetHost), targetPort_(targetPort) {
    thread_.setObjectName(QStringLiteral("fault-proxy"));
    context_.moveToThread(&thread_);
    thread_.start();
  }

  ~Worker() {
    onThread([this] {
      while (!links_.empty()) destroy(links_.begin(), /*hard=*/true);
      delete server_;
      server_ = nullptr;
    });
    thread_.quit();
    thread_.wait();
  }

  quint16 listen() {
    quint16 port = 0;
    QString error;
    onThread([&] {
      server_ = new QTcpServer;
      if (!server_->listen(QHostAddress::LocalHost, 0)) {
        error = server_->errorString();
        return;
      }
      port = server_->serverPort();
      QObject::connect(server_, &QTcpServer::newConnection, server_, [this] { acceptPending(); });
    });
    if (port == 0) throw std::runtime_error("fault proxy cannot listen: " + error.toStdString());
    return port;
  }

  void setMode(Mode mode, std::chrono::milliseconds latency) {
    onThread([&] {
      const bool wasStalled = mode_ == Mode::stallClient;
      const bool targetWasStalled = mode_ == Mode::stallTarget;
      mode_ = mode;
      latency_ = latency;
      switch (mode) {
        case Mode::reset:
          resetAll();
          break;
        case Mode::blackHole:
          for (Link& link : links_) {
            link.toTarget.clear();
            link.toClient.clear();
          }
          break;
        case Mode::pass:
          // What a delay still holds goes out now, in order.
          for (Link& link : links_) {
            for (Held& held : link.toTarget) held.due = 0;
            for (Held& held : link.toClient) held.due = 0;
          }
          pumpAll();
          break;
        case Mode::delay:
          break;
        case Mode::stallClient:
          for (Link& link : links_) stall(link.client);
          break;
        case Mode::stallTarget:
          for (Link& link : links_) stall(link.target);
          break;
      }
      if (wasStalled && mode != Mode::stallClient) {
        QList<QTcpSocket*> clients;
        for (const Link& link : links_) clients.append(link.client);
        for (QTcpSocket* client : clients) {
          client->setReadBufferSize(0);
          fromClient(client);  // what waited in the socket, then new bytes as they come
        }
      }
      if (targetWasStalled && mode != Mode::stallTarget) {
        QList<QTcpSocket*> clients;
        for (const Link& link : links_) {
          if (!link.target) continue;
          link.target->setReadBufferSize(0);
          clients.append(link.client);
        }
        for (QTcpSocket* client : clients) fromTarget(client);
      }
    });
  }

  Mode mode() const { return mode_; }
  void dropConnections() {
    onThread([this] { resetAll(); });
  }
  int openConnections() const { return open_; }
  int acceptedConnections() const { return accepted_; }

 private:
  struct Held {
    qint64 due;  // on clock_, in ms
    QByteArray bytes;
  };
  // One client connection and its way to the target.
  struct Link {
    QTcpSocket* client = nullptr;
    QTcpSocket* target = nullptr;  // none for a connection accepted into a black hole
    bool targetReady = false;
    bool clientGone = false;
    bool targetGone = false;
    bool targetFailed = false;  // refused or unreachable before it connected
    std::deque<Held> toTarget, toClient;
    QTimer* timer = nullptr;
  };
  using LinkIt = std::list<Link>::iterator;

  // Qt then takes at most a byte into its own buffer and leaves the rest to the kernel's.
  // (Shrinking the kernel's buffer instead can close the TCP window for good on loopback, whose
  // segments are larger than what such a buffer then offers.)
  static void stall(QTcpSocket* socket) {
    if (socket) socket->setReadBufferSize(1);
  }

  template <class F>
  void onThread(F&& work) {
    if (QThread::currentThread() == &thread_) {
      work();
    } else {
      QMetaObject::invokeMethod(&context_, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }
  }

  LinkIt find(const QTcpSocket* client) {
    for (auto it = links_.begin(); it != links_.end(); ++it) {
      if (it->client == client) return it;
    }
    return links_.end();
  }

  void acceptPending() {
    while (QTcpSocket* client = server_->nextPendingConnection()) {
      ++accepted_;
      if (mode_ == Mode::reset) {
        resetSocket(client);
        client->deleteLater();
        continue;
      }
      ++open_;
      // A link passes each segment on as it comes, as a network does: no waiting to gather
      // small writes (Nagle's rule would hold one up to the peer's delayed acknowledgement).
      client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      links_.push_back(Link{.client = client});
      Link& link = links_.back();
      link.timer = new QTimer(client);
      link.timer->setSingleShot(true);
      QObject::connect(link.timer, &QTimer::timeout, client, [this, client] { pump(client); });
      QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] { fromClient(client); });
      QObject::connect(client, &QTcpSocket::disconnected, client, [this, client] { clientClosed(client); });
      if (mode_ == Mode::stallClient) stall(client);
      if (mode_ == Mode::blackHole) continue;

      QTcpSocket* target = new QTcpSocket(client);
      link.target = target;
      if (mode_ == Mode::stallTarget) stall(target);
      QObject::connect(target, &QTcpSocket::connected, client, [this, client, target] {
        const LinkIt it = find(client);
        if (it == links_.end()) return;
        target->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        it->targetReady = true;
        pump(client);
      });
      QObject::connect(target, &QTcpSocket::readyRead, client, [this, client] { fromTarget(client); });
      QObject::connect(target, &QTcpSocket::disconnected, client, [this, client] { targetClosed(client); });
      QObject::connect(target, &QTcpSocket::errorOccurred, client, [this, client] {
        const LinkIt it = find(client);
        if (it == links_.end() || it->targetReady) return;
        it->targetFailed = true;
        pump(client);
      });
      target->connectToHost(targetHost_, targetPort_);
    }
  }

  void hold(std::deque<Held>& queue, QByteArray bytes) {
    if (bytes.isEmpty() || mode_ == Mode::blackHole || mode_ == Mode::reset) return;
    const qint64 due = clock_.elapsed() + (mode_ == Mode::delay ? latency_.count() : 0);
    queue.push_back(Held{due, std::move(bytes)});
  }

  void fromClient(QTcpSocket* client) {
    const LinkIt it = find(client);
    if (it == links_.end() || mode_ == Mode::stallClient) return;
    hold(it->toTarget, client->readAll());
    pump(client);
  }

  void fromTarget(QTcpSocket* client) {
    const LinkIt it = find(client);
    if (it == links_.end() || mode_ == Mode::stallTarget) return;
    hold(it->toClient, it->target->readAll());
    pump(client);
  }

  void clientClosed(QTcpSocket* client) {
    const LinkIt it = find(client);
    if (it == links_.end() || it->clientGone) return;
    it->clientGone = true;
    --open_;
    pump(client);
  }

  void targetClosed(QTcpSocket* client) {
    const LinkIt it = find(client);
    if (it == links_.end() || it->targetGone) return;
    it->targetGone = true;
    pump(client);
  }

  void pumpAll() {
    QList<QTcpSocket*> clients;
    for (const Link& link : links_) clients.append(link.client);
    for (QTcpSocket* client : clients) pump(client);
  }

  // Socket calls made while pumping can emit signals that ask for another pump at once;
  // those wait until the current one is done, so a link never goes away under it.
  void pump(QTcpSocket* client) {
    repump_.append(client);
    if (pumping_) return;
    pumping_ = true;
    while (!repump_.isEmpty()) pumpOnce(repump_.takeFirst());
    pumping_ = false;
  }

  // Delivers what is due, closes a side whose peer has gone once nothing is left for it,
  // and wakes up again for the next held chunk.
  void pumpOnce(QTcpSocket* client) {
    const LinkIt it = find(client);
    if (it == links_.end()) return;
    Link& link = *it;
    if (link.targetFailed) {
      destroy(it, /*hard=*/true);  // the target refused: so does the proxy
      return;
    }
    const qint64 now = clock_.elapsed();
    if (link.targetReady && !link.targetGone) {
      while (!link.toTarget.empty() && link.toTarget.front().due <= now) {
        link.target->write(link.toTarget.front().bytes);
        link.toTarget.pop_front();
      }
    }
    if (!link.clientGone) {
      while (!link.toClient.empty() && link.toClient.front().due <= now) {
        link.client->write(link.toClient.front().bytes);
        link.toClient.pop_front();
      }
    }
    // A close travels like the bytes before it, except through a black hole.
    if (mode_ != Mode::blackHole) {
      if (link.clientGone && link.toTarget.empty() && link.target && !link.targetGone) {
        link.target->disconnectFromHost();
      }
      if (link.target && link.targetGone && link.toClient.empty() && !link.clientGone) {
        link.client->disconnectFromHost();
      }
    }
    const bool clientDone = link.clientGone;
    const bool targetDone = !link.target || link.targetGone || !link.targetReady;
    if (clientDone && (targetDone || mode_ == Mode::blackHole)) {
      destroy(it, /*hard=*/false);
      return;
    }
    qint64 next = -1;
    if (!link.toTarget.empty() && link.targetReady) next = link.toTarget.front().due;
    if (!link.toClient.empty() && (next < 0 || link.toClient.front().due < next)) next = link.toClient.front().due;
    if (next >= 0) link.timer->start(int(std::max<qint64>(0, next - now)));
  }

  void resetAll() {
    while (!links_.empty()) destroy(links_.begin(), /*hard=*/true);
  }

  void destroy(LinkIt it, bool hard) {
    QTcpSocket* client = it->client;
    if (!it->clientGone) --open_;
    links_.erase(it);
    if (hard) {
      resetSocket(client->findChild<QTcpSocket*>());
      resetSocket(client);
    } else {
      client->abort();
    }
    client->disconnect();
    client->deleteLater();  // the target socket and timer are its children
  }

  const QString targetHost_;
  const quint16 targetPort_;
  QThread thread_;
  QObject context_;
  QTcpServer* server_ = nullptr;
  QElapsedTimer clock_ = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  std::list<Link> links_;
  QList<QTcpSocket*> repump_;
  bool pumping_ = false;
  std::atomic<Mode> mode_{Mode::pass};
  std::chrono::milliseconds latency_{0};
  std::atomic<int> open_{0};
  std::atomic<int> accepted_{0};
};

FaultProxy::FaultProxy(const QString& targetHost, quint16 targetPort)
    : worker_(std::make_unique<Worker>(targetHost, targetPort)) {
  port_ = worker_->listen();
}

FaultProxy::~FaultProxy() = default;

void FaultProxy::setMode(Mode mode, std::chrono::milliseconds latency) { worker_->setMode(mode, latency); }
FaultProxy::Mode FaultProxy::mode() const { return worker_->mode(); }
void FaultProxy::dropConnections() { worker_->dropConnections(); }
int FaultProxy::openConnections() const { return worker_->openConnections(); }
int FaultProxy::acceptedConnections() const { return worker_->acceptedConnections(); }

}  // namespace quorindal::test
