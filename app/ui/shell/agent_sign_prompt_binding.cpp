#include "ui/shell/agent_sign_prompt_binding.h"

#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/screens/links/agent_sign_prompt_view.h"

#include <QEvent>
#include <QWidget>

namespace quorindal {
namespace {

// A plain coroutine (not a capturing lambda): its state outlives the decider that started it.
QCoro::Task<bool> askOver(QPointer<QWidget> view, AgentSignPrompt prompt) {
  if (!view || !view->isVisible()) co_return false;
  QCoro::Task<bool> asking = showAgentSignPrompt(view, std::move(prompt));
  co_return co_await std::move(asking);
}

}  // namespace

AgentSignPromptBinding::AgentSignPromptBinding(QWidget* view) : QObject(view), view_(view) {
  view->installEventFilter(this);
}

bool AgentSignPromptBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    // Again whenever the engine is built anew.
    follow(view_, sessionLinkerProvider, [this](const std::shared_ptr<SessionLinker>& linker) { install(linker); });
  }
  return false;
}

void AgentSignPromptBinding::install(const std::shared_ptr<SessionLinker>& linker) {
  if (linker)
    linker->setSignDecider([view = view_](AgentSignPrompt prompt) { return askOver(view, std::move(prompt)); });
}

}  // namespace quorindal
