#pragma once

#include <QByteArray>

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

struct addrinfo;

namespace quorindal {

struct SocketAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = 0;
};

std::vector<SocketAddress> socketAddressesOf(const addrinfo* found);

// The address `host` spells with its port (an IPv6 scope included), answered at once without a
// lookup; empty when `host` is a name rather than a numeric address.
std::vector<SocketAddress> numericAddresses(const QByteArray& host, int port);

// A name lookup as getaddrinfo does it: 0 and the addresses, or getaddrinfo's error code.
using AddressLookup =
    std::function<int(const QByteArray& host, const QByteArray& service, std::vector<SocketAddress>& addresses)>;
int systemAddressLookup(const QByteArray& host, const QByteArray& service, std::vector<SocketAddress>& addresses);

struct NameLookupResult {
  int error = 0;  // getaddrinfo's code when the name did not resolve
  std::vector<SocketAddress> addresses;
};

// Looks a name up, waiting `timeout` at most. getaddrinfo itself has no limit, and a resolver
// that stays silent (the network just changed) would hold a connect far past the limit its
// user chose; so the lookup runs on a short-lived thread of its own, which is left to finish
// alone when the time runs out. A numeric address is answered at once, without a thread.
// Empty when the time ran out.
std::optional<NameLookupResult> lookUpWithin(const QByteArray& host, int port, std::chrono::milliseconds timeout,
                                             const AddressLookup& lookup = systemAddressLookup);

}  // namespace quorindal
