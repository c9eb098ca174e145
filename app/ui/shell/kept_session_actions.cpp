#include "ui/shell/kept_session_actions.h"

#include "core/coded_exception.h"
#include "l10n/app_localizations.h"
#include "ui/app/nav_controller.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_dialog.h"

namespace quorindal {

const Text keptTerminateAll{"kept.terminateAll", "Terminate all", "Tout terminer"};

namespace {
const Text kHostRemoved{"kept.hostRemoved", "host removed from the vault", "hôte retiré du coffre"};
const Text kKilled{"kept.killed", "Session terminated", "Session terminée"};
const Text kGone{"kept.gone", "Session already gone on the host", "Session déjà terminée sur l'hôte"};
const Text kAttachedElsewhere{"kept.attachedElsewhere", "Another client is attached: nothing was terminated",
                              "Un autre client est attaché : rien n'a été terminé"};
const CountedText kTerminateAllTitle{
    "kept.terminateAllTitle",
    {.one = "Terminate the kept session on {host}?", .other = "Terminate the {count} kept sessions on {host}?"},
    {.one = "Terminer la session conservée sur {host} ?",
     .other = "Terminer les {count} sessions conservées sur {host} ?"}};
const Text kTerminateAllBody{"kept.terminateAllBody", "Their shells and whatever runs in them will be stopped.",
                             "Leurs coquilles et ce qui y tourne seront arrêtés."};
const CountedText kAllTerminated{
    "kept.allTerminated",
    {.one = "Kept session terminated", .other = "{count} kept sessions terminated"},
    {.one = "Session conservée terminée", .other = "{count} sessions conservées terminées"}};
const Text kSomeTerminated{"kept.someTerminated", "{ended} of {count} kept sessions terminated",
                           "{ended} sur {count} sessions conservées terminées"};
const Text kUnreachable{"kept.unreachable", "Host unreachable: the session was not terminated",
                        "Hôte injoignable : la session n'a pas été terminée"};
}  // namespace

QString hostRemovedText(const AppLocalizations& l10n) { return l10n.text(kHostRemoved); }

QString keptOutcomeLabel(const AppLocalizations& l10n, KeptTerminateOutcome outcome) {
  switch (outcome) {
    case KeptTerminateOutcome::killed:
      return l10n.text(kKilled);
    case KeptTerminateOutcome::gone:
      return l10n.text(kGone);
    case KeptTerminateOutcome::attachedElsewhere:
      return l10n.text(kAttachedElsewhere);
    case KeptTerminateOutcome::unreachable:
      return l10n.text(kUnreachable);
  }
  return {};
}

QCoro::Task<TerminalSessionPtr> resumeKeptSession(SessionActionContext context, KeptSession kept) {
  if (!kept.host) {
    if (context.toast) context.toast(hostRemovedText(*context.l10n));
    co_return TerminalSessionPtr();
  }
  try {
    QCoro::Task<TerminalSessionPtr> opening = context.sessions->openLiveSession(kept.record->id());
    TerminalSessionPtr session = co_await std::move(opening);
    context.nav->openSession(session->id());
    co_return session;
  } catch (const std::exception& error) {
    const auto* coded = dynamic_cast<const CodedException*>(&error);
    const bool refused = coded && coded->code() == QLatin1String("host_key_refused");
    if (!refused && context.toast) context.toast(somethingWentWrong(*context.l10n, QString::fromUtf8(error.what())));
  }
  co_return TerminalSessionPtr();
}

QCoro::Task<std::optional<KeptTerminateOutcome>> terminateKeptSession(SessionActionContext context, KeptSession kept,
                                                                      bool quiet) {
  try {
    QCoro::Task<KeptTerminateOutcome> ending = context.sessions->terminateKeptSession(kept.record->id());
    const KeptTerminateOutcome outcome = co_await std::move(ending);
    if (!quiet && context.toast) context.toast(keptOutcomeLabel(*context.l10n, outcome));
    co_return outcome;
  } catch (const std::exception& error) {
    if (context.toast) context.toast(somethingWentWrong(*context.l10n, QString::fromUtf8(error.what())));
  }
  co_return std::nullopt;
}

QCoro::Task<bool> terminateKeptSessionsOf(QWidget* view, QList<KeptSession> kept) {
  if (kept.isEmpty() || !kept.first().host) co_return false;
  const LifetimeGuard guard = viewGuard(view);
  const SessionActionContext context = sessionActionContext(view);
  const AppLocalizations& l10n = *context.l10n;
  QCoro::Task<bool> asking =
      confirmVo(view, {wordsOf(shell_texts::cancel), wordsOf(keptTerminateAll),
                       [count = kept.size(), host = kept.first().host->label()](const AppLocalizations& t) {
                         return t.count(kTerminateAllTitle, count, {{"host", host}});
                       },
                       wordsOf(kTerminateAllBody)});
  const bool confirmed = co_await std::move(asking);
  if (guard.gone() || !confirmed) co_return false;
  qsizetype ended = 0;
  std::optional<KeptTerminateOutcome> problem;
  bool failed = false;
  for (const KeptSession& one : kept) {
    QCoro::Task<std::optional<KeptTerminateOutcome>> ending = terminateKeptSession(context, one, true);
    const std::optional<KeptTerminateOutcome> outcome = co_await std::move(ending);
    if (!outcome) {
      failed = true;  // its own toast said why
    } else if (*outcome == KeptTerminateOutcome::killed || *outcome == KeptTerminateOutcome::gone) {
      ++ended;
    } else if (!problem) {
      problem = outcome;
    }
  }
  if (ended == kept.size()) {
    context.toast(l10n.count(kAllTerminated, ended));
  } else if (!failed || problem) {
    QString text =
        l10n.text(kSomeTerminated, {{"ended", QString::number(ended)}, {"count", QString::number(kept.size())}});
    if (problem) text += QStringLiteral(" · ") + keptOutcomeLabel(l10n, *problem);
    context.toast(text);
  }
  co_return true;
}

}  // namespace quorindal
