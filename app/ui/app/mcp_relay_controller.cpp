#include "ui/app/mcp_relay_controller.h"

#include "core/clock.h"
#include "core/coded_exception.h"
#include "core/connection_log.h"
#include "core/error_type_name.h"
#include "core/redact.h"
#include "ssh/manager/command_result.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/device_settings.h"
#include "ui/app/notifications.h"
#include "vault/vault_repository.h"

#include <QCoroFuture>

namespace quorindal {

McpPendingCommand::McpPendingCommand(McpCommandPlan plan, QDateTime deadline, std::optional<QString> grantId)
    : plan_(std::move(plan)),
      deadline_(std::move(deadline)),
      grantId_(std::move(grantId)),
      answer_(std::make_shared<QPromise<bool>>()) {
  answer_->start();
}

McpRelayController::McpRelayController(McpRelayServices services) : services_(std::move(services)) {}

McpRelayController::~McpRelayController() {
  life_.end();
  running_ = false;
  ++generation_;
  wakeUp();
  // Every command still waiting is refused; the list is not published any more.
  const McpPendingList waiting = std::exchange(list_, {});
  for (const McpPendingCommandPtr& command : waiting) {
    if (command->decided_) continue;
    command->decided_ = true;
    command->answer_->addResult(false);
    command->answer_->finish();
  }
}

void McpRelayController::start() {
  if (running_) return;
  running_ = true;
  loop(++generation_);
}

void McpRelayController::stop() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  wakeUp();
  const McpPendingList waiting = list_;
  for (const McpPendingCommandPtr& command : waiting) decide(command, false);
}

void McpRelayController::wakeUp() {
  if (waitTimer_) std::exchange(waitTimer_, nullptr)->cancel();
  if (const std::shared_ptr<QPromise<void>> wake = std::exchange(wake_, nullptr); wake && !wake->future().isFinished())
    wake->finish();
}

void McpRelayController::decide(const McpPendingCommandPtr& asked, bool allowed, bool always) {
  // Held here: `asked` may be an element of the published list, which publish() replaces.
  const McpPendingCommandPtr command = asked;
  if (!command || command->decided_) return;
  command->decided_ = true;
  command->always_ = allowed && always;
  list_.removeAll(command);
  if (!life_.ended()) publish();
  command->answer_->addResult(allowed);
  command->answer_->finish();
}

QCoro::Task<void> McpRelayController::loop(quint64 generation) {
  const LifetimeGuard guard = life_.guard();
  while (running_ && generation_ == generation) {
    QCoro::Task<std::chrono::seconds> polling = pollOnce();
    const std::chrono::seconds wait = co_await std::move(polling);
    if (guard.gone() || !running_ || generation_ != generation) co_return;
    auto wake = std::make_shared<QPromise<void>>();
    wake->start();
    wake_ = wake;
    waitTimer_ = services_.clock->schedule(wait, [wake] {
      if (!wake->future().isFinished()) wake->finish();
    });
    QFuture<void> woken = wake->future();
    co_await woken;
    if (guard.gone()) co_return;
  }
}

QCoro::Task<std::chrono::seconds> McpRelayController::pollOnce() {
  McpRelayActions* actions = services_.actions();
  if (!actions) co_return kNoActionsWait;
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<McpRelayPoll> fetching = actions->poll();
    const McpRelayPoll poll = co_await std::move(fetching);
    if (guard.gone()) co_return poll.pollAfter;
    // Side by side: a command waiting for the user holds back neither the others nor the next fetch.
    for (const McpRelayRequest& request : poll.requests) handle(request);
    co_return poll.pollAfter;
  } catch (const std::exception&) {
    co_return kFailedFetchWait;
  }
}

QCoro::Task<void> McpRelayController::handle(McpRelayRequest request) {
  McpRelayActions* actions = services_.actions();
  if (!actions) co_return;
  const LifetimeGuard guard = life_.guard();
  std::optional<std::pair<QString, std::optional<QString>>> failure;
  try {
    VaultRepository* vault = services_.vault();
    SessionManager* sessions = services_.sessions();
    if (!vault || !sessions) throw CommandRunException(QStringLiteral("locked"));
    const McpToolHandler tools(*vault, *sessions);
    if (McpToolHandler::isReadingTool(request.tool)) {
      const Json answer = tools.read(request);
      QCoro::Task<void> answering = actions->answer(request.id, answer, std::nullopt, std::nullopt);
      co_await std::move(answering);
      co_return;
    }
    if (!McpToolHandler::isCommandTool(request.tool)) {
      failure.emplace(QStringLiteral("invalid_arguments"), request.tool);
    } else {
      const McpCommandPlan plan = tools.plan(request);
      const std::optional<QString> grantId = grantIdFor(request);
      DeviceSettingsController* settings = services_.deviceSettings();
      const bool automatic = grantId && settings && settings->settings().autoRunGrantIds.contains(*grantId);
      if (automatic) {
        journal(plan, true, true);
      } else {
        QCoro::Task<Answer> asking = ask(plan, grantId);
        const Answer answer = co_await std::move(asking);
        if (guard.gone()) co_return;
        journal(plan, answer.allowed);
        if (!answer.allowed) {
          failure.emplace(QStringLiteral("denied"), std::nullopt);
        } else if (answer.always && grantId) {
          if (DeviceSettingsController* stored = services_.deviceSettings()) {
            QCoro::Task<void> storing = stored->setGrantAutoRun(*grantId, true);
            co_await std::move(storing);
            if (guard.gone()) co_return;
          }
        }
      }
      if (!failure) {
        QCoro::Task<void> running = run(actions, plan);
        // Raised once the connection is under way: saving the notice writes to the disk, which
        // would otherwise hold back the command.
        if (automatic) notice(plan, true);
        co_await std::move(running);
        co_return;
      }
    }
  } catch (const CommandRunException& error) {
    failure.emplace(error.code(), error.message().isEmpty() ? std::nullopt : std::optional(error.message()));
  } catch (const std::exception& error) {
    failure.emplace(QStringLiteral("failed"), errorTypeName(error));
  }
  // A run cut short by the controller's end (its sessions closing) is answered by nobody: the
  // relay client may be gone with it.
  if (failure && !guard.gone()) {
    QCoro::Task<void> answering = mcpAnswerQuietly(actions, request.id, failure->first, failure->second);
    co_await std::move(answering);
  }
}

QCoro::Task<void> McpRelayController::run(McpRelayActions* actions, McpCommandPlan plan) {
  SessionManager* sessions = services_.sessions();
  if (!sessions) throw CommandRunException(QStringLiteral("locked"));
  QCoro::Task<CommandResult> running = sessions->runCommand(
      plan.host->id(), plan.command, std::chrono::duration_cast<std::chrono::milliseconds>(plan.timeout));
  const CommandResult result = co_await std::move(running);
  QCoro::Task<void> answering = actions->answer(plan.request.id, result.toJson(), std::nullopt, std::nullopt);
  co_await std::move(answering);
}

QCoro::Task<McpRelayController::Answer> McpRelayController::ask(McpCommandPlan plan, std::optional<QString> grantId) {
  const QDateTime now = services_.clock->now();
  const QDateTime latest = plan.request.expiresAt.addSecs(-(plan.timeout + kAnswerMargin).count());
  const QDateTime deadline = std::min(now.addSecs(kApprovalLimit.count()), latest);
  // No time left to ask: refused at once, unseen.
  if (deadline <= now) co_return Answer{};
  auto command = std::make_shared<McpPendingCommand>(plan, deadline, grantId);
  list_.append(command);
  publish();
  notice(plan, false);
  const LifetimeGuard guard = life_.guard();
  const std::shared_ptr<ScheduledCall> timer =
      services_.clock->schedule(std::chrono::milliseconds(now.msecsTo(deadline)), [this, guard, command] {
        if (!guard.gone()) decide(command, false);
      });
  QFuture<bool> answered = command->answer_->future();
  const bool allowed = co_await answered;
  timer->cancel();
  co_return Answer{allowed, allowed && command->always_};
}

void McpRelayController::journal(const McpCommandPlan& plan, bool allowed, bool automatic) {
  ConnectionLog* log = services_.log();
  if (!log) return;
  const QString verdict = automatic ? QStringLiteral("auto")
                          : allowed ? QStringLiteral("allowed")
                                    : QStringLiteral("denied");
  log->note(LogNote{plan.target, QStringLiteral("mcp_command"), plan.host->id(),
                    verdict + QStringLiteral(": ") + redactAndTruncate(plan.command)});
}

void McpRelayController::notice(const McpCommandPlan& plan, bool automatic) {
  Notifications* notifications = services_.notifications();
  if (!notifications) return;
  const QString code = automatic ? QStringLiteral("mcp_command_auto") : QStringLiteral("mcp_command");
  VoNotice notice;
  notice.id = code + QLatin1Char(':') + plan.request.id;
  notice.kind = VoNoticeKind::info;
  notice.code = code;
  notice.args = {{QStringLiteral("host"), plan.host->label()},
                 {QStringLiteral("command"), redactAndTruncate(plan.command, kNoticeCommandChars)}};
  notice.createdAt = Timestamp::fromDateTime(services_.clock->now());
  notice.count = 1;
  notifications->add(notice);
}

QCoro::Task<void> mcpAnswerQuietly(McpRelayActions* actions, QString requestId, QString code,
                                   std::optional<QString> message) {
  try {
    QCoro::Task<void> answering = actions->answer(std::move(requestId), Json(nullptr), code, message);
    co_await std::move(answering);
  } catch (const std::exception&) {  // nobody to tell: the assistant's side times out
  }
}

}  // namespace quorindal
