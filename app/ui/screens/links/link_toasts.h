#pragma once

class QWidget;

namespace quorindal {

class TerminalSession;

// After a session was closed or terminated: "Links revoked", or that a revocation stays
// incomplete until the links expire; nothing for a session without links.
void toastLinkOutcomeAfterClose(QWidget* context, const TerminalSession& session);

}  // namespace quorindal
