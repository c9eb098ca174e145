#include "ui/shell/kept_session_actions.h"

#include "core/coded_exception.h"
#include "l10n/app_localizations.h"
#include "ui/app/nav_controller.h"

namespace quorindal {

namespace {
const Text kHostRemoved{"kept.hostRemoved", "host removed from the vault", "hôte retiré du coffre"};
const Text kKilled{"kept.killed", "Session terminated", "Session terminée"};
const Text kGone{"kept.gone", "Session already gone on the host", "Session déjà terminée sur l'hôte"};
const Text kAttachedElsewhere{"kept.attachedElsewhere", "Another client is attached: nothing was terminated",
                              "Un autre client est attaché : rien n'a été terminé"};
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

}  // namespace quorindal
