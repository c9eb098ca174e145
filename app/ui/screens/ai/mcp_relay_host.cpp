/*
 * Waits one turn of the event loop, then follows two providers: one drives apply, which starts or
 * stops the relay controller, and the other calls showNext when commands are pending. showNext
 * holds showing_ true while it works through the list from the front, so later changes to the list
 * do not open a second card over the first.
 */
#include "ui/screens/ai/mcp_relay_host.h"

#include "ui/app/desktop_lifecycle.h"
#include "ui/app/mcp_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/ai/mcp_confirm_card.h"

#include <QCoroTask>
#include <QTimer>

namespace quorindal {

McpRelayHost::McpRelayHost(QWidget* window) : QWidget(window), window_(window) {
  setObjectName(QStringLiteral("mcp-relay-host"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(0, 0);
  // After the first frame, while still there.
  QTimer::singleShot(0, this, [this] { start(); });
}

void McpRelayHost::start() {
  // With no ProviderScope above the widget this returns before started_ is set, so a later call
  // can still succeed.
  if (started_ || !ProviderScope::nearest(this)) return;
  started_ = true;
  try {
    follow(this, mcpRelayEnabledProvider, [this](bool enabled) { apply(enabled); });
    follow(this, mcpRelayControllerProvider, &McpRelayController::pending, [this](const McpPendingList& list) {
      if (!list.isEmpty() && !showing_) showNext();
    });
  } catch (const std::exception&) {  // a state without the connector's services: nothing to host
  }
}

void McpRelayHost::apply(bool enabled) {
  const std::shared_ptr<McpRelayController> controller = ProviderScope::of(this).read(mcpRelayControllerProvider);
  if (enabled) {
    controller->start();
  } else {
    controller->stop();
  }
}

QCoro::Task<void> McpRelayHost::showNext() {
  showing_ = true;
  // The guard sits in the coroutine frame, so it can be asked after the co_await even if this
  // widget was destroyed while the card was open.
  const LifetimeGuard guard = life_.guard();
  ProviderContainer& state = ProviderScope::of(this);
  try {
    state.read(desktopIntegrationProvider)->showWindow();
  } catch (const std::exception&) {  // no desktop to raise the window on: the card still opens
  }
  const std::shared_ptr<McpRelayController> controller = state.read(mcpRelayControllerProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  while (!guard.gone()) {
    const McpPendingList list = controller->pending().value();
    if (list.isEmpty()) break;
    const McpPendingCommandPtr command = list.front();
    QCoro::Task<std::optional<McpConfirmChoice>> asking = showMcpConfirmCard(window_, command, *controller, *clock);
    const std::optional<McpConfirmChoice> choice = co_await std::move(asking);
    // A card that closes without an answer leaves choice empty, which counts as a refusal.
    const bool allowed = choice && *choice != McpConfirmChoice::deny;
    // Uses locals alone, so the answer still reaches the controller when the host has gone. The
    // loop then reads the front of the list again.
    controller->decide(command, allowed, choice == McpConfirmChoice::always);
  }
  if (!guard.gone()) showing_ = false;
}

}  // namespace quorindal
