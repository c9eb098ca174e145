#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace quorindal::test {

// A TCP proxy on a free 127.0.0.1 port in front of a target (the sshd fixture, a fake
// server …) that can break the path on demand, for tests of reconnection, keep-alive and
// path races. It runs on a thread of its own, so it keeps forwarding while the test thread
// blocks (a QProcess wait, a system ssh) or spins a local event loop for a QCoro task.
// Every mode applies at once to the connections already open and to new ones:
//   pass      bytes flow both ways;
//   reset     every connection is closed with a TCP reset (SO_LINGER 0) on both sides, and
//             new ones are reset as soon as they are accepted;
//   blackHole connections stay open but bytes are silently dropped both ways; connections
//             accepted meanwhile never reach the target (a silent address);
//   delay     bytes flow both ways, each held back by the latency, in order;
//   stallClient the proxy stops reading what clients send, so once the kernel's buffers are
//             full a client's writes back up in its own socket, as behind a peer that reads
//             slowly; what the target sends still reaches the client. Any other mode reads
//             again and passes on what waited, in order.
//   stallTarget the same the other way: the proxy stops reading what the target sends, as a
//             client that stops reading would; what clients send still reaches the target.
//
//   FaultProxy proxy(sshd.host(), sshd.port());
//   connectTo(proxy.host(), proxy.port());
//   proxy.setMode(FaultProxy::Mode::blackHole);
class FaultProxy {
 public:
  enum class Mode { pass, reset, blackHole, delay, stallClient, stallTarget };

  FaultProxy(const QString& targetHost, quint16 targetPort);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  QString host() const { return QStringLiteral("127.0.0.1"); }
  quint16 port() const { return port_; }

  // Takes effect on the proxy's thread before it returns. `latency` is used by `delay` only.
  void setMode(Mode mode, std::chrono::milliseconds latency = std::chrono::milliseconds(0));
  void pass() { setMode(Mode::pass); }
  void reset() { setMode(Mode::reset); }
  void blackHole() { setMode(Mode::blackHole); }
  void delay(std::chrono::milliseconds latency) { setMode(Mode::delay, latency); }
  void stallClient() { setMode(Mode::stallClient); }
  void stallTarget() { setMode(Mode::stallTarget); }
  Mode mode() const;

  // Resets the connections open now and leaves the mode as it is: a one-off drop.
  void dropConnections();

  int openConnections() const;      // client connections still open
  int acceptedConnections() const;  // every client connection accepted so far

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
  quint16 port_ = 0;
};

}  // namespace quorindal::test
