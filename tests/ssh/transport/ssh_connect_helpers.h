#pragma once

// Small pieces the connector and transport tests share: vault keys made by ssh-keygen, a
// recording host-key verifier, and a connection to the sshd fixture.

#include "ssh/transport/ssh_connector.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"
#include "vault/ssh_key_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace quorindal::test {

inline SshKeyItemPtr makeVaultKey(const QTemporaryDir& dir, const QString& name,
                                  const std::optional<QString>& passphrase = std::nullopt) {
  const QString path = dir.filePath(name);
  QProcess keygen;
  keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", passphrase.value_or(QString()), "-C", name, "-f", path});
  EXPECT_TRUE(keygen.waitForFinished(10000));
  QFile privateFile(path);
  QFile publicFile(path + ".pub");
  EXPECT_TRUE(privateFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(publicFile.open(QIODevice::ReadOnly));
  SshKeyItem::Fields fields;
  fields.label = name;
  fields.privateKey = QString::fromUtf8(privateFile.readAll());
  fields.publicKey = QString::fromUtf8(publicFile.readAll()).trimmed();
  fields.passphrase = passphrase;
  return std::make_shared<const SshKeyItem>(name, Timestamp::now(), fields);
}

// Answers every host key with `answer` and remembers what it was shown.
struct RecordingVerifier {
  struct Seen {
    QString keyType;
    QString fingerprint;
  };
  bool answer = true;
  std::vector<Seen> seen;

  HostKeyVerifier function() {
    return [this](QString keyType, QString fingerprint) -> QCoro::Task<bool> { return verify(keyType, fingerprint); };
  }

 private:
  QCoro::Task<bool> verify(QString keyType, QString fingerprint) {
    seen.push_back({keyType, fingerprint});
    co_return answer;
  }
};

// A port on 127.0.0.1 that nothing listens on: connections are refused at once.
inline quint16 closedPort() {
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

// A socket listening on a free 127.0.0.1 port that never accepts.
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog) {
    sockaddr_in address = loopback();
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, backlog), 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() { ::close(fd_); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  quint16 port() const { return port_; }

 protected:
  static sockaddr_in loopback(quint16 port = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
  }

 private:
  int fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  quint16 port_ = 0;
};

// Accepts connections (the kernel completes them) but never says a word.
struct SilentListener : LoopbackListener {
  SilentListener() : LoopbackListener(8) {}
};

// Connections never complete: the listen queue is held full by a connection of its own.
class SilentPort : public LoopbackListener {
 public:
  SilentPort() : LoopbackListener(0) {
    const sockaddr_in address = loopback(port());
    EXPECT_EQ(::connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~SilentPort() { ::close(filler_); }

 private:
  int filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// The sockets this process holds open.
inline int openSockets() {
  int count = 0;
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
    if (fd.symLinkTarget().contains(QLatin1String("socket:"))) ++count;
  }
  return count;
}

inline SshEndpoint endpointOf(const TestSshServer& sshd) { return {sshd.host(), sshd.port(), sshd.user()}; }

inline SshCredentials passwordOf(const TestSshServer& sshd) { return {sshd.password(), {}}; }

inline std::unique_ptr<SshTransport> connectTo(const TestSshServer& sshd, SshCredentials credentials,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  SshClientConnector connector(nullptr);
  RecordingVerifier verifier;
  return runTask(connector.connect(std::move(credentials), endpointOf(sshd), timeout, verifier.function()),
                 std::chrono::seconds(30));
}

// The connect failure as (kind, detail); fails the test when the connect succeeded.
template <typename Task>
SshConnectException connectFailure(Task task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  try {
    runTask(std::move(task), limit);
  } catch (const SshConnectException& failure) {
    return failure;
  }
  ADD_FAILURE() << "the connect did not fail with SshConnectException";
  return SshConnectException(SshConnectFailure::other, QStringLiteral("no failure"));
}

}  // namespace quorindal::test
