#include "ui/screens/session/session_workspace.h"

#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/shell/shell_navigation.h"
#include "ui/util/discard_widget.h"

#include <QSet>
#include <QStackedLayout>

namespace quorindal {

SessionWorkspace::SessionWorkspace(WidthClass widthClass, QWidget* parent)
    : QWidget(parent), widthClass_(widthClass), stack_(new QStackedLayout(this)), empty_(new QWidget(this)) {
  setObjectName(QStringLiteral("session-workspace"));
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(empty_);
  follow(this, sessionsProvider, [this](const TerminalSessions& sessions) { syncSessions(sessions); });
  follow(this, navProvider, &NavController::state,
         [this](const NavState& state) { showSession(shownSessionId(state)); });
}

QWidget* SessionWorkspace::shownView() const {
  return stack_->currentWidget() == empty_ ? nullptr : stack_->currentWidget();
}

void SessionWorkspace::syncSessions(const TerminalSessions& sessions) {
  QSet<QString> open;
  for (const TerminalSessionPtr& session : sessions) {
    open.insert(session->id());
    if (views_.contains(session->id())) continue;
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("session-view-") + session->id());
    views_.insert(session->id(), view);
    stack_->addWidget(view);
  }
  for (auto it = views_.begin(); it != views_.end();) {
    if (open.contains(it.key())) {
      ++it;
      continue;
    }
    discardWidget(*it);
    it = views_.erase(it);
  }
  showSession(shown_);
}

void SessionWorkspace::showSession(const std::optional<QString>& sessionId) {
  shown_ = sessionId;
  QWidget* view = sessionId ? views_.value(*sessionId) : nullptr;
  stack_->setCurrentWidget(view ? view : empty_);
}

}  // namespace quorindal
