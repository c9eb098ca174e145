#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quorindal {

// What the user is shown when a session's host asks the link agent for a signature.
struct AgentSignPrompt {
  QString requester;    // the session's host: its vault label, or its address without one
  QString target;       // the alias of the link target whose key is asked for
  QString keyName;      // the vault key's label
  QString fingerprint;  // the vault key's "SHA256:" fingerprint
  friend bool operator==(const AgentSignPrompt&, const AgentSignPrompt&) = default;
};

// Asks the user and answers whether the signature may be made.
using AgentSignDecider = std::function<QCoro::Task<bool>(AgentSignPrompt prompt)>;

}  // namespace quorindal
