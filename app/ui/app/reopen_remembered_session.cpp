/*
 * Turns a remembered record back into an open session and binds the record to it. The inner open()
 * tries the ways of connecting from most to least specific; the outer coroutine turns its outcome
 * into a toast, a move to the vault or a shown session. An empty result from open() is read as a
 * locked vault, while other failures arrive as exceptions. The record is changed only on success,
 * so a failed attempt can be repeated.
 */
#include "ui/app/reopen_remembered_session.h"

#include "core/coded_exception.h"
#include "l10n/app_localizations.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/nav_controller.h"
#include "ui/app/remembered_sessions.h"
#include "vault/live_session_item.h"
#include "vault/vault_repository.h"

namespace quorindal {
namespace {

const Text kFailed{"reopen.failed", "Something went wrong: {reason}", "Une erreur est survenue : {reason}"};
const Text kVaultLocked{"reopen.vaultLocked",
                        "No new connection while the vault is locked. Open sessions stay alive, their reconnection "
                        "waits for the unlock.",
                        "Aucune nouvelle connexion tant que le coffre est verrouillé. Les sessions ouvertes restent "
                        "vivantes, leur reconnexion attend le déverrouillage."};

// The most recently detached live record of the persistent session, if the vault has one.
std::shared_ptr<const LiveSessionItem> keptRecordOf(const VaultRepository& vault, const QString& sessionId) {
  std::shared_ptr<const LiveSessionItem> newest;
  for (const auto& item : vault.allOf<LiveSessionItem>()) {
    // Records without a detach time are passed over, so a shell that is still marked as attached
    // is not picked.
    if (item->sessionId() != sessionId || !item->detachedAt()) continue;
    if (!newest || *item->detachedAt() > *newest->detachedAt()) newest = item;
  }
  return newest;
}

// The order matters: the kept shell through its vault record, then the same shell through its
// host, then a local terminal, and last a fresh connection. The references remain valid because
// the caller holds both objects in its own coroutine and awaits this one.
QCoro::Task<std::shared_ptr<TerminalSession>> open(ReopenContext& context, const RememberedSession& record) {
  const bool unlocked = context.vault.status().value() == VaultStatus::unlocked;
  if (record.session && unlocked) {
    const auto kept = keptRecordOf(context.vault, *record.session);
    // A kept record whose host has been removed from the vault is not usable, so the next way is
    // tried.
    if (kept && context.vault.byId(VaultItemType::host, kept->hostId())) {
      QCoro::Task<TerminalSessionPtr> opening = context.sessions.openLiveSession(kept->id());
      co_return co_await std::move(opening);
    }
    // No kept record: the run that left it ended without closing it (a signal, a crash), and
    // its attached record went at this start. The host's tmux or screen may still hold it.
    if (!record.local && record.host && context.vault.byId(VaultItemType::host, *record.host)) {
      QCoro::Task<TerminalSessionPtr> opening = context.sessions.reattachHost(*record.host, *record.session);
      co_return co_await std::move(opening);
    }
  }
  // This also works while the vault is locked. The persistent id, if there is one, is passed
  // along.
  if (record.local) {
    QCoro::Task<std::shared_ptr<LocalTerminalSession>> opening = context.sessions.openLocalTerminal(record.session);
    co_return co_await std::move(opening);
  }
  if (!unlocked) co_return std::shared_ptr<TerminalSession>();  // the caller sends the user to the vault
  // The exception ends up in the caller's general handler, which shows its text in a toast.
  if (!record.host) throw std::invalid_argument("remembered session without a host");
  QCoro::Task<TerminalSessionPtr> opening = context.sessions.openHost(*record.host);
  co_return co_await std::move(opening);
}

}  // namespace

QCoro::Task<std::shared_ptr<TerminalSession>> reopenRememberedSession(ReopenContext context, RememberedSession record) {
  std::shared_ptr<TerminalSession> session;
  try {
    QCoro::Task<std::shared_ptr<TerminalSession>> opening = open(context, record);
    session = co_await std::move(opening);
  } catch (const CodedException& error) {
    // Refusing the host key was the user's own decision, so no error is shown for it.
    if (error.code() == QLatin1String("host_key_refused")) co_return std::shared_ptr<TerminalSession>();
    if (context.toast) {
      context.toast(context.texts.text(kFailed, {{"reason", error.code()}}));
    }
    co_return std::shared_ptr<TerminalSession>();
  } catch (const std::exception& error) {
    if (context.toast) {
      context.toast(context.texts.text(kFailed, {{"reason", QString::fromUtf8(error.what())}}));
    }
    co_return std::shared_ptr<TerminalSession>();
  }
  if (!session) {
    if (context.toast) {
      context.toast(context.texts.text(kVaultLocked));
    }
    context.nav.openVault();
    co_return std::shared_ptr<TerminalSession>();
  }
  // A record without a name leaves the session's own name alone.
  if (record.name) session->rename(record.name);
  // Attaching the record takes it out of previousSessions(), so the session now open is not
  // offered a second time.
  context.remembered.reopened(record.id, session->id());
  context.nav.openSession(session->id());
  co_return session;
}

}  // namespace quorindal
