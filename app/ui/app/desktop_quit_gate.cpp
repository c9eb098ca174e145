/*
 * Turns a published quit request into a modal dialog, and the dialog's answer into a call on the
 * lifecycle. The gate follows quitRequestProvider from its construction; a request starts ask,
 * which opens the dialog, waits for the route's result and then calls confirmQuit or cancelQuit.
 * dialogOpen_ keeps it to one dialog at a time, and life_ tells the waiting coroutine whether the
 * gate still exists.
 */
#include "ui/app/desktop_quit_gate.h"

#include "l10n/follow_text.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/desktop_texts.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

namespace {

QWidget* quitContent(VoModalRoute& route, const QuitRequest& request) {
  auto* content = new QWidget;
  content->setObjectName("quit-dialog");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  auto* heading = followText(new VoText(QString(), [](const Vo& v) { return v.type.ui(17, std::nullopt, 600, 1.25); }),
                             desktop_texts::quitTitle, &VoText::setText);
  voWrapping(heading);
  column->addWidget(heading);
  column->addSpacing(12);
  // The lambda keeps its own copy of the request, so the text can be worked out again after this
  // function has returned.
  auto* body = followWords(
      new VoText(QString(), [](const Vo& v) { return v.type.body(); }),
      [request](const AppLocalizations& t) { return quitMessageLines(t, request).join(QLatin1Char('\n')); },
      &VoText::setText);
  body->setObjectName("quit-message");
  voWrapping(body);
  column->addWidget(body);
  column->addSpacing(24);
  auto* buttons = new VoFlowLayout(nullptr, 8, Qt::AlignRight);
  VoModalRoute* r = &route;
  // Both buttons only close the route with a value, false here and true for the other; ask acts on
  // it.
  auto* cancel = followText(new VoButton(
                                QString(), [r] { r->pop(false); }, VoButtonVariant::ghost),
                            desktop_texts::quitCancel, &VoButton::setLabel);
  auto* confirm = followText(new VoButton(
                                 QString(), [r] { r->pop(true); }, VoButtonVariant::danger),
                             desktop_texts::quitConfirm, &VoButton::setLabel);
  cancel->setObjectName("quit-cancel");
  confirm->setObjectName("quit-confirm");
  // Quitting by mistake costs more than asking again: the safe answer has the focus.
  cancel->setAutofocus(true);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  return content;
}

}  // namespace

// A count of zero adds no line: 2 unsaved files and no unprotected session give one line, and zero
// for both gives an empty list.
QStringList quitMessageLines(const AppLocalizations& texts, const QuitRequest& request) {
  QStringList lines;
  if (request.unsavedFiles > 0) lines << texts.count(desktop_texts::unsavedFiles, request.unsavedFiles);
  if (request.unprotectedSessions > 0) {
    lines << texts.count(desktop_texts::unprotectedSessions, request.unprotectedSessions);
  }
  return lines;
}

DesktopQuitGate::DesktopQuitGate(QWidget* content, QWidget* parent) : QWidget(parent) {
  setObjectName("desktop-quit-gate");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  follow(this, quitRequestProvider, [this](const std::optional<QuitRequest>& request) {
    // A request that comes while the dialog is open is not queued here.
    if (request && !dialogOpen_) ask(*request);
  });
}

// The request is taken by value because the coroutine outlives the caller's reference once it
// waits.
QCoro::Task<void> DesktopQuitGate::ask(QuitRequest request) {
  const LifetimeGuard guard = life_.guard();
  dialogOpen_ = true;
  VoDialogOptions options;
  options.maxWidth = 420;
  VoModalRoute* route = openVoDialog(
      this, [&](VoModalRoute& r) { return quitContent(r, request); }, options);
  QCoro::Task<std::optional<bool>> answering = voTypedRouteResult<bool>(route);
  const std::optional<bool> answer = co_await std::move(answering);
  // The gate may have been destroyed during the wait; from then on no member may be touched, so
  // this test comes before dialogOpen_ is cleared.
  if (guard.gone()) co_return;
  dialogOpen_ = false;
  const std::shared_ptr<DesktopLifecycle> lifecycle = ProviderScope::of(this).read(desktopLifecycleProvider);
  // A dialog that closes without an answer counts as a cancel.
  if (answer.value_or(false)) {
    QCoro::Task<void> confirming = lifecycle->confirmQuit(request.fromSystem);
    co_await std::move(confirming);
  } else {
    lifecycle->cancelQuit(request.fromSystem);
  }
}

}  // namespace quorindal
