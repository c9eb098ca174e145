#pragma once

// What an outside assistant's tool calls mean here: the three reading tools answered from the
// vault and the open sessions, and the two command tools checked and resolved into a plan
// (which host, which command, how long) that the user then approves. Reads only: it never
// writes, connects or runs anything.

#include "api/mcp_relay_actions.h"
#include "core/json.h"
#include "vault/host_item.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

class SessionManager;
class VaultRepository;

struct McpCommandPlan {
  McpRelayRequest request;
  std::shared_ptr<const HostItem> host;
  QString target;  // user@address:port, "?" for an unknown user
  QString command;
  std::chrono::seconds timeout{30};
  std::optional<QString> snippetLabel;  // for a snippet run
};

class McpToolHandler {
 public:
  static constexpr std::chrono::seconds kDefaultTimeout{30};
  static constexpr int kMaxTimeoutSeconds = 60;

  McpToolHandler(const VaultRepository& vault, const SessionManager& sessions) : vault_(vault), sessions_(sessions) {}

  static bool isReadingTool(const QString& tool);
  static bool isCommandTool(const QString& tool);

  // The answer of a reading tool. Throws CommandRunException "locked" or "invalid_arguments".
  Json read(const McpRelayRequest& request) const;
  // The plan of a command tool. Throws CommandRunException "locked", "invalid_arguments",
  // "host_not_found" or "snippet_not_found" (the last two with the argument as message).
  McpCommandPlan plan(const McpRelayRequest& request) const;

  // By exact id; else the one host whose label, then address (or address:port), is the query
  // in any case. Several matches find nothing.
  std::shared_ptr<const HostItem> resolveHost(const QString& query) const;
  // The identity's user name when the host names one (none when it is gone), else its own.
  std::optional<QString> usernameOf(const HostItem& host) const;

 private:
  Json hosts(const std::optional<QString>& query) const;
  Json sessions() const;
  Json snippets(const std::optional<QString>& query) const;

  const VaultRepository& vault_;
  const SessionManager& sessions_;
};

}  // namespace quorindal
