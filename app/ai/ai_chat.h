#pragma once

// One conversation with one AI coding agent, in one folder on this computer or on one host:
// starts the agent, keeps the transcript the pane shows, asks the user for permissions on the
// agent's behalf, and turns every way starting or running fails into one AiChatFailure.

#include "ai/acp_client.h"
#include "ai/acp_types.h"
#include "ai/ai_agents.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "ssh/session/terminal_session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorindal {

class AcpTransport;
class Clock;

enum class AiChatStatus { idle, starting, ready, running, failed };
enum class AiChatFailure { keyRequired, notConnected, notInstalled, exited, loginRequired, other };
enum class AiEntryKind { user, agent, thought, tool, plan };

struct AiChatEntry {
  AiEntryKind kind = AiEntryKind::agent;
  QString text;  // the message, the thought, or a tool call's title
  std::optional<QString> toolCallId;
  std::optional<QString> toolKind;
  std::optional<AcpToolStatus> status;
  QStringList paths;
  std::vector<AcpPlanEntry> planEntries;
  bool operator==(const AiChatEntry&) const = default;
};

// Starts an agent: spec, folder, host (none for this computer), key.
using AcpLauncher = std::function<QCoro::Task<std::shared_ptr<AcpTransport>>(
    AiAgentSpec spec, QString cwd, TerminalSession* host, std::optional<QString> key)>;

struct AiChatState {
  AiChatStatus status = AiChatStatus::idle;
  std::optional<AiChatFailure> failure;
  std::vector<AiChatEntry> entries;
  std::optional<AcpPermissionRequest> pending;
  std::optional<QString> agentName;
  bool operator==(const AiChatState&) const = default;
};

// The chat's observable state: as Notifier<AiChatState>, and edit(), which changes it in place
// without copying the transcript (a long answer streams in many thousands of pieces).
class AiChatStateNotifier : public NotifierSignals {
 public:
  const AiChatState& value() const { return value_; }
  void update(const std::function<void(AiChatState&)>& change) {
    AiChatState next = value_;
    change(next);
    if (next == value_) return;
    value_ = std::move(next);
    Q_EMIT changed();
  }
  void edit(const std::function<void(AiChatState&)>& change) {
    change(value_);
    Q_EMIT changed();
  }

 private:
  AiChatState value_;
};

class AiChat final : public QObject, public AcpClientHandler {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kInitializeLimit{90};
  static constexpr std::chrono::seconds kNewSessionLimit{60};

  AiChat(AiAgentSpec spec, QString cwd, TerminalSession* host, std::optional<QString> key, AcpLauncher launcher,
         Clock& clock, QObject* parent = nullptr);
  ~AiChat() override;

  const AiAgentSpec& spec() const { return spec_; }
  const QString& cwd() const { return cwd_; }
  TerminalSession* host() const { return host_; }
  // The session id of the host asked for when the chat was made, none for this computer.
  const std::optional<QString>& hostSessionId() const { return hostSessionId_; }
  const AiChatStateNotifier& state() const { return state_; }
  const AiChatState& current() const { return state_.value(); }

  // Never fails: every failure becomes `failed`.
  QCoro::Task<void> start();
  QCoro::Task<void> send(QString text);
  void stop();
  // The permission card's answer: the chosen option id, or none.
  void answer(std::optional<QString> optionId);
  void dispose();

  QCoro::Task<std::optional<QString>> requestPermission(AcpPermissionRequest request) override;

 private:
  void onUpdate(const AcpUpdate& update);
  void fail(AiChatFailure failure);
  void failOnExit(std::optional<int> exitStatus);
  void setStatus(AiChatStatus status);
  void withdraw();
  void change(const std::function<void(AiChatState&)>& edit);

  AiAgentSpec spec_;
  QString cwd_;
  QPointer<TerminalSession> host_;
  std::optional<QString> hostSessionId_;
  std::optional<QString> key_;
  AcpLauncher launcher_;
  Clock& clock_;
  std::shared_ptr<AcpTransport> transport_;
  std::unique_ptr<AcpClient> client_;
  std::optional<QString> sessionId_;
  std::shared_ptr<QPromise<std::optional<QString>>> pendingAnswer_;
  bool disposed_ = false;
  AiChatStateNotifier state_;
  Lifetime life_;
};

}  // namespace quorindal
