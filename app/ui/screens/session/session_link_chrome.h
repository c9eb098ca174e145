#pragma once

// What a session's view shows about its connection around the terminal: the reconnect banner
// above it while the link is being won back, and the connection progress card over it while the
// session connects. Both follow the session for as long as they live.

#include "ssh/session/terminal_session.h"

#include <memory>

class QWidget;

namespace quorindal {

class Clock;
class ConnectProgressPanel;
class ReconnectBanner;

// The banner for `session`, shown only while the session retries or is offline; its Retry
// asks the session for an attempt at once.
ReconnectBanner* makeSessionReconnectBanner(const std::shared_ptr<TerminalSession>& session, Clock& clock,
                                            bool compact = false);

// The progress card for `session`, shown only while it connects and has probes.
ConnectProgressPanel* makeSessionConnectProgress(const std::shared_ptr<TerminalSession>& session);
// The same card centred in a clear layer to lay over the terminal.
QWidget* makeSessionConnectOverlay(const std::shared_ptr<TerminalSession>& session);

}  // namespace quorindal
