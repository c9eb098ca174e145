/*
 * Opens kept sessions on this device and ends them on their host, reporting results as toasts.
 * openLiveRecord does the opening for resumeKeptSession and for sessions of other devices.
 * terminateKeptSession ends one session, and terminateKeptSessionsOf runs it over a list after a
 * single confirmation. The two that talk to the session manager, openLiveRecord and
 * terminateKeptSession, catch standard exceptions and turn them into an empty result, so their
 * callers test the result rather than catch.
 */
#include "ui/shell/kept_session_actions.h"

#include "api/account_exception.h"
#include "core/coded_exception.h"
#include "l10n/app_localizations.h"
#include "ui/app/nav_controller.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_dialog.h"

namespace quorindal {

// Declared `extern` in the header, which gives this const external linkage; it therefore stays
// outside the unnamed namespace that holds the other texts.
const Text keptTerminateAll{"kept.terminateAll", "Terminate all", "Tout terminer"};

namespace {
const Text kHostRemoved{"kept.hostRemoved", "host removed from the vault", "hôte retiré du coffre"};
const Text kKilled{"kept.killed", "Session terminated", "Session terminée"};
const Text kGone{"kept.gone", "Session already gone on the host", "Session déjà terminée sur l'hôte"};
const Text kAttachedElsewhere{"kept.attachedElsewhere", "Another client is attached: nothing was terminated",
                              "Un autre client est attaché : rien n'a été terminé"};
// The count picks the form: 1 gives "Terminate the kept session of web?", 3 gives "Terminate the 3
// kept sessions of web?".
const CountedText kTerminateAllBody{
    "kept.terminateAllBody",
    {.one = "Terminate the kept session of {host}?", .other = "Terminate the {count} kept sessions of {host}?"},
    {.one = "Terminer la session conservée de {host} ?",
     .other = "Terminer les {count} sessions conservées de {host} ?"}};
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

// The context is taken by value, so the session manager, navigation and toast it refers to stay at
// hand in the coroutine after the caller has moved on.
QCoro::Task<TerminalSessionPtr> openLiveRecord(SessionActionContext context, QString recordId) {
  try {
    QCoro::Task<TerminalSessionPtr> opening = context.sessions->openLiveSession(recordId);
    TerminalSessionPtr session = co_await std::move(opening);
    // Runs only once the session has opened, so a failure leaves the user on the current screen.
    context.nav->openSession(session->id());
    co_return session;
  } catch (const std::exception& error) {
    const auto* coded = dynamic_cast<const CodedException*>(&error);
    // The user has just turned the host key down and knows why nothing opened, so this code alone
    // gets no toast.
    const bool refused = coded && coded->code() == QLatin1String("host_key_refused");
    // An account failure says its code; anything else its text.
    const QString detail =
        dynamic_cast<const AccountException*>(&error) ? coded->code() : QString::fromUtf8(error.what());
    if (!refused && context.toast) context.toast(somethingWentWrong(*context.l10n, detail));
  }
  co_return TerminalSessionPtr();
}

QCoro::Task<TerminalSessionPtr> resumeKeptSession(SessionActionContext context, KeptSession kept) {
  // A kept session can outlast its host's entry in the vault. It is stopped here, before any
  // attempt to open it.
  if (!kept.host) {
    if (context.toast) context.toast(hostRemovedText(*context.l10n));
    co_return TerminalSessionPtr();
  }
  QCoro::Task<TerminalSessionPtr> opening = openLiveRecord(std::move(context), kept.record->id());
  co_return co_await std::move(opening);
}

QCoro::Task<std::optional<KeptTerminateOutcome>> terminateKeptSession(SessionActionContext context, KeptSession kept,
                                                                      bool quiet) {
  try {
    QCoro::Task<KeptTerminateOutcome> ending = context.sessions->terminateKeptSession(kept.record->id());
    const KeptTerminateOutcome outcome = co_await std::move(ending);
    if (!quiet && context.toast) context.toast(keptOutcomeLabel(*context.l10n, outcome));
    co_return outcome;
  } catch (const std::exception& error) {
    // Shown even when `quiet` is set, because the caller receives only an empty result and could
    // not tell the user the reason.
    if (context.toast) context.toast(somethingWentWrong(*context.l10n, QString::fromUtf8(error.what())));
  }
  co_return std::nullopt;
}

// Expects sessions that all belong to one host: only the first entry's host is checked and named
// in the question. An empty list, or a first entry without a host, returns false without asking.
QCoro::Task<bool> terminateKeptSessionsOf(QWidget* view, QList<KeptSession> kept) {
  if (kept.isEmpty() || !kept.first().host) co_return false;
  const LifetimeGuard guard = viewGuard(view);
  const SessionActionContext context = sessionActionContext(view);
  const HostItemPtr host = kept.first().host;
  // A host without a label is named by its address, so the question never has a blank in it.
  const QString name = host->label().isEmpty() ? host->address() : host->label();
  QCoro::Task<bool> asking =
      confirmVo(view, {wordsOf(shell_texts::cancel), wordsOf(shell_texts::terminate), wordsOf(keptTerminateAll),
                       [count = kept.size(), name](const AppLocalizations& t) {
                         return t.count(kTerminateAllBody, count, {{"host", name}});
                       }});
  const bool confirmed = co_await std::move(asking);
  if (guard.gone() || !confirmed) co_return false;
  bool anyEnded = false;
  std::optional<KeptTerminateOutcome> problem;  // the last outcome that left a session running
  // Awaited one at a time, with the single toasts off. Outcomes of killed, attachedElsewhere,
  // killed leave `problem` at attachedElsewhere, and that is what the final toast says; killed and
  // gone together leave it empty and give "Session terminated".
  for (const KeptSession& one : kept) {
    QCoro::Task<std::optional<KeptTerminateOutcome>> ending = terminateKeptSession(context, one, true);
    const std::optional<KeptTerminateOutcome> outcome = co_await std::move(ending);
    // The user had confirmed and at least one attempt was made, so the answer is true. Sessions
    // not yet reached are left running, and no summary is shown.
    if (guard.gone()) co_return true;
    if (!outcome) continue;  // its own toast said why
    if (*outcome == KeptTerminateOutcome::killed || *outcome == KeptTerminateOutcome::gone) {
      anyEnded = true;
    } else {
      problem = outcome;
    }
  }
  // Nothing ended and no host answered: every attempt failed, so the host is out of reach.
  if (!anyEnded && !problem) problem = KeptTerminateOutcome::unreachable;
  context.toast(keptOutcomeLabel(*context.l10n, problem.value_or(KeptTerminateOutcome::killed)));
  co_return true;
}

}  // namespace quorindal
