#pragma once

// What the fixtures that start a real server (sshd, PostgreSQL, MariaDB) share: a free port on
// 127.0.0.1 and the wait until the started server accepts connections there.

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace quorindal::test {

// A port the kernel had free on 127.0.0.1; another program may take it before the server binds
// it, so callers retry with a new one. Throws std::runtime_error when there is none.
quint16 freeLoopbackPort();
// Whether something on 127.0.0.1:port accepts a TCP connection now.
bool acceptsConnections(quint16 port);
// Polls every `step` until `port` accepts connections and `ready` (when given) agrees, while
// `running` says the server is still there. True once it does; false when the server ended or
// `limit` passed first.
bool waitUntilAccepting(quint16 port, std::chrono::milliseconds limit, std::chrono::milliseconds step,
                        const std::function<bool()>& running, const std::function<bool()>& ready = {});

}  // namespace quorindal::test
