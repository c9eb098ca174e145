#pragma once

// The MCP connector on this computer: while it runs, it fetches an outside assistant's tool
// calls from the account server, answers the reading tools at once, and for a command either
// runs it unasked (only when the request carries a grant the user let run commands) or queues it
// for the user's approval until a deadline. Every decision goes to the connection log, every
// command raises a notice, and every request gets exactly one answer.

#include "ai/mcp_tools.h"
#include "api/mcp_relay_actions.h"
#include "core/lifetime.h"
#include "core/notifier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPromise>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class Clock;
class ConnectionLog;
class DeviceSettingsController;
class Notifications;
class ScheduledCall;
class SessionManager;
class VaultRepository;

enum class McpConfirmChoice { deny, once, always };

// One command waiting for the user.
class McpPendingCommand {
 public:
  McpPendingCommand(McpCommandPlan plan, QDateTime deadline, std::optional<QString> grantId);

  const McpCommandPlan& plan() const { return plan_; }
  const QDateTime& deadline() const { return deadline_; }
  // The grant the request came with; only such a command can be allowed for good.
  const std::optional<QString>& grantId() const { return grantId_; }
  bool always() const { return always_; }
  bool decided() const { return decided_; }

 private:
  friend class McpRelayController;
  McpCommandPlan plan_;
  QDateTime deadline_;
  std::optional<QString> grantId_;
  bool always_ = false;
  bool decided_ = false;
  std::shared_ptr<QPromise<bool>> answer_;
};

using McpPendingCommandPtr = std::shared_ptr<McpPendingCommand>;
using McpPendingList = QList<McpPendingCommandPtr>;

// Where the controller finds what it needs, read at the moment it is needed (any may be gone).
struct McpRelayServices {
  std::function<McpRelayActions*()> actions;
  std::function<VaultRepository*()> vault;
  std::function<SessionManager*()> sessions;
  std::function<ConnectionLog*()> log;
  std::function<Notifications*()> notifications;
  std::function<DeviceSettingsController*()> deviceSettings;
  Clock* clock = nullptr;
};

class McpRelayController {
 public:
  static constexpr std::chrono::seconds kNoActionsWait{300};
  static constexpr std::chrono::seconds kFailedFetchWait{30};
  static constexpr std::chrono::seconds kApprovalLimit{60};
  // What the assistant's side needs, after a command's own time-out, to get its answer back.
  static constexpr std::chrono::seconds kAnswerMargin{5};
  static constexpr int kNoticeCommandChars = 200;

  explicit McpRelayController(McpRelayServices services);
  ~McpRelayController();
  McpRelayController(const McpRelayController&) = delete;
  McpRelayController& operator=(const McpRelayController&) = delete;

  // The commands waiting for the user, oldest first.
  const Notifier<McpPendingList>& pending() const { return state_; }
  bool running() const { return running_; }

  void start();
  // Ends the fetch loop and refuses every waiting command.
  void stop();
  // The user's answer (or the deadline's); only the first call for a command counts. `command`
  // may be taken straight from pending().
  void decide(const McpPendingCommandPtr& command, bool allowed, bool always = false);

  // One fetch; returns the wait before the next.
  QCoro::Task<std::chrono::seconds> pollOnce();
  // The whole treatment of one request, ending with its one answer.
  QCoro::Task<void> handle(McpRelayRequest request);
  // The grant a request acts under: only one the server sent with it. A client's self-declared
  // name never picks a grant, since any authorized client can call itself anything.
  static std::optional<QString> grantIdFor(const McpRelayRequest& request) { return request.grantId; }

 private:
  struct Answer {
    bool allowed = false;
    bool always = false;
  };
  QCoro::Task<void> loop(quint64 generation);
  QCoro::Task<Answer> ask(McpCommandPlan plan, std::optional<QString> grantId);
  QCoro::Task<void> run(McpRelayActions* actions, McpCommandPlan plan);
  void journal(const McpCommandPlan& plan, bool allowed, bool automatic = false);
  void notice(const McpCommandPlan& plan, bool automatic);
  void wakeUp();
  void publish() { state_.set(list_); }

  McpRelayServices services_;
  Notifier<McpPendingList> state_;
  McpPendingList list_;
  bool running_ = false;
  quint64 generation_ = 0;
  std::shared_ptr<QPromise<void>> wake_;
  std::shared_ptr<ScheduledCall> waitTimer_;
  Lifetime life_;
};

// Answers an error and lets a failure of that call go.
QCoro::Task<void> mcpAnswerQuietly(McpRelayActions* actions, QString requestId, QString code,
                                   std::optional<QString> message);

}  // namespace quorindal
