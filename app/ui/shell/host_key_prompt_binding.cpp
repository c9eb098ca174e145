#include "ui/shell/host_key_prompt_binding.h"

#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/screens/session/host_key_prompt_view.h"

#include <QEvent>
#include <QWidget>

namespace quorindal {
namespace {

// A plain coroutine (not a capturing lambda): its state outlives the decider that started it.
QCoro::Task<bool> askOver(QPointer<QWidget> view, HostKeyPrompt prompt) {
  if (!view) co_return false;
  QCoro::Task<bool> asking = showHostKeyPrompt(view, std::move(prompt));
  co_return co_await std::move(asking);
}

}  // namespace

HostKeyPromptBinding::HostKeyPromptBinding(QWidget* view) : QObject(view), view_(view) {
  view->installEventFilter(this);
}

bool HostKeyPromptBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    // Again whenever the engine is built anew.
    follow(view_, sessionManagerProvider,
           [this](const std::shared_ptr<SessionManager>& sessions) { install(sessions); });
  }
  return false;
}

void HostKeyPromptBinding::install(const std::shared_ptr<SessionManager>& sessions) {
  // Once the view is gone the decider refuses (it asks over nothing).
  if (sessions)
    sessions->setHostKeyDecider([view = view_](HostKeyPrompt prompt) { return askOver(view, std::move(prompt)); });
}

}  // namespace quorindal
