#pragma once

// What SshConnectionCore keeps of its channels and forwards; shared by its two source files.

#include "ssh/transport/ssh_connection_core.h"

#include <QByteArray>
#include <QString>

namespace quorindal {

// A direct-tcpip opening sent without waiting: what it asked for, to ask libssh again
// whether the host answered.
struct SshConnectionCore::OpenRequest {
  QByteArray host;
  int port = 0;
  int originPort = 0;
};

struct SshConnectionCore::Channel {
  int id = 0;
  ssh_channel channel = nullptr;
  ssh_channel_callbacks_struct callbacks{};
  std::unique_ptr<ChannelEnd> end;
  ChannelFlow flow;
  int forwardId = 0;  // the forward a forwarded connection belongs to
  // Until the host answers an opening sent without waiting.
  std::optional<OpenRequest> opening;
  bool eofSent = false;
  bool remoteEof = false;
  bool closeRequested = false;  // by the UI: the channel goes at once
  // Raised inside a libssh callback (which must not throw); the next pump fails the channel.
  std::optional<QString> failure;
  // libssh still holds data of this stream (0 stdout, 1 stderr) that the end had no room for.
  bool held[2] = {false, false};
  // Inside a read of held data: what libssh hands the data callback meanwhile waits in libssh,
  // or the end would get it on top of a read sized to its room.
  bool draining = false;

  bool holding() const { return held[0] || held[1]; }
};

// A channel whose opening was still unanswered when it was let go: kept until the host
// answers, then closed, so the host does not keep its side open for the connection's life.
struct SshConnectionCore::OrphanOpen {
  ssh_channel channel = nullptr;
  OpenRequest request;
};

struct SshConnectionCore::Forward {
  int id = 0;
  bool remote = false;
  bool dynamic = false;
  int listenFd = -1;
  QString bindAddress;
  int boundPort = 0;
  QString destinationHost;
  int destinationPort = 0;
};

// A connection to a SOCKS proxy that has not asked for its destination yet.
struct SshConnectionCore::SocksClient {
  int id = 0;
  int fd = -1;
  int forwardId = 0;
  bool greeted = false;
  QByteArray inbox;
};

}  // namespace quorindal
