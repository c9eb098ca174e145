/*
 * Puts a signature request to the user and turns the pressed button into a bool.
 * showAgentSignPrompt opens a dialog route around an AgentSignPromptView; the view's buttons call
 * its decision callback, which pops the route with the answer and so resumes the waiting
 * coroutine. Whatever ends without an answer counts as a refusal.
 */
#include "ui/screens/links/agent_sign_prompt_view.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/links/links_metrics.h"
#include "ui/screens/links/links_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

QString agentSignBodyText(const AppLocalizations& l10n, const AgentSignPrompt& prompt) {
  return l10n.text(links_texts::signatureBody, {{"requester", prompt.requester},
                                                {"key", prompt.keyName},
                                                {"fingerprint", prompt.fingerprint},
                                                {"target", prompt.target}});
}

// onDecision must hold a function, as both buttons call it unchecked. The prompt is kept as a
// member because the body text is built from it again at each change of language.
AgentSignPromptView::AgentSignPromptView(AgentSignPrompt prompt, std::function<void(bool)> onDecision, QWidget* parent)
    : QWidget(parent), prompt_(std::move(prompt)), onDecision_(std::move(onDecision)) {
  setObjectName(QStringLiteral("agent-sign-prompt"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(links::kSignPromptPadding, links::kSignPromptPadding, links::kSignPromptPadding,
                             links::kSignPromptPadding);
  column->setSpacing(0);
  // Made without a parent; adding the texts and buttons to the layout makes them children of this
  // view.
  title_ = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.title(); }));
  column->addWidget(title_);
  column->addSpacing(links::kSignPromptTitleBelow);
  body_ = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.body(); }));
  column->addWidget(body_);
  column->addSpacing(links::kSignPromptButtonsAbove);
  auto* row = new QHBoxLayout;
  row->setSpacing(links::kSignPromptButtonGap);
  row->addStretch(1);
  refuse_ = new VoButton(
      QString(), [this] { onDecision_(false); }, VoButtonVariant::ghost);
  refuse_->setObjectName(QStringLiteral("agent-sign-refuse"));
  // Refusing is the answer a stray Enter or Space gives.
  refuse_->setAutofocus(true);
  allow_ = new VoButton(
      QString(), [this] { onDecision_(true); }, VoButtonVariant::primary);
  allow_->setObjectName(QStringLiteral("agent-sign-allow"));
  row->addWidget(refuse_);
  row->addWidget(allow_);
  column->addLayout(row);
  followLanguage(this, [this](const AppLocalizations& t) {
    title_->setText(t.text(links_texts::signatureRequested));
    body_->setText(agentSignBodyText(t, prompt_));
    refuse_->setLabel(t.text(links_texts::refuse));
    allow_->setLabel(t.text(links_texts::allow));
    // The wrapped texts may need another height in the new language, so the surrounding route is
    // laid out again. There is none when the view stands outside a route.
    if (VoModalRoute* route = VoModalRoute::of(this)) route->relayout();
  });
}

QCoro::Task<bool> showAgentSignPrompt(QWidget* context, AgentSignPrompt prompt) {
  // Without a widget to open over, nobody can be asked, so the answer is no.
  if (!context) co_return false;
  VoDialogOptions options;
  options.dismissible = false;  // answered by its buttons only
  options.maxWidth = links::kSignPromptWidth;
  QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
      context,
      [prompt](VoModalRoute& route) -> QWidget* {
        // The view's callback may be called when the route is already gone; the QPointer is null
        // by then and the press is ignored.
        QPointer<VoModalRoute> open(&route);
        return new AgentSignPromptView(prompt, [open](bool allow) {
          if (open) open->pop(allow);
        });
      },
      options);
  const std::optional<bool> answer = co_await std::move(asking);
  // No value means that the dialog ended without either button, which is taken as false.
  co_return answer.value_or(false);
}

}  // namespace quorindal
