/*
 * Turns a host and port into socket addresses while bounding how long the caller waits. The
 * numeric form is tried first; otherwise the given lookup runs on a detached thread. That thread
 * and the caller meet in a shared PendingLookup: one stores its result under the mutex and
 * signals, the other waits for the result or the timeout. Lists from getaddrinfo are copied into
 * SocketAddress values before they are freed.
 */
#include "ssh/transport/name_lookup.h"

#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace quorindal {
namespace {

addrinfo streamHints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a fixed socket type, getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

// Shared with the lookup thread, which may finish after the caller stopped waiting.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<NameLookupResult> result;
};

}  // namespace

std::vector<SocketAddress> socketAddressesOf(const addrinfo* found) {
  std::vector<SocketAddress> addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    // A longer address would overrun the sockaddr_storage it is copied into, so it is skipped.
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    address.family = a->ai_family;
    addresses.push_back(address);
  }
  return addresses;
}

std::vector<SocketAddress> numericAddresses(const QByteArray& host, int port) {
  const addrinfo numeric = streamHints(AI_NUMERICHOST);
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &numeric, &found) != 0) return {};
  std::vector<SocketAddress> addresses = socketAddressesOf(found);
  ::freeaddrinfo(found);
  return addresses;
}

int systemAddressLookup(const QByteArray& host, const QByteArray& service, std::vector<SocketAddress>& addresses) {
  const addrinfo hints = streamHints(0);
  addrinfo* found = nullptr;
  const int error = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
  if (error == 0) {
    addresses = socketAddressesOf(found);
    ::freeaddrinfo(found);
  }
  return error;
}

std::optional<NameLookupResult> lookUpWithin(const QByteArray& host, int port, std::chrono::milliseconds timeout,
                                             const AddressLookup& lookup) {
  if (std::vector<SocketAddress> addresses = numericAddresses(host, port); !addresses.empty()) {
    return NameLookupResult{0, std::move(addresses)};
  }
  const QByteArray service = QByteArray::number(port);
  auto pending = std::make_shared<PendingLookup>();
  // The captures are copies because the thread may outlive the caller's arguments; the shared
  // pointer keeps the mutex alive until both sides are finished with it.
  std::thread([pending, lookup, host, service] {
    NameLookupResult result;
    result.error = lookup(host, service, result.addresses);
    std::lock_guard lock(pending->mutex);
    pending->result = std::move(result);
    pending->done.notify_all();
  }).detach();
  std::unique_lock lock(pending->mutex);
  // The predicate catches a result stored before the wait began and ignores spurious wakeups.
  // After a timeout the optional is still empty, and the lock is held while it is moved out.
  pending->done.wait_for(lock, timeout, [&] { return pending->result.has_value(); });
  return std::move(pending->result);
}

}  // namespace quorindal
