/*
 * Carries out the screen's actions on connections, keeping the vault and the session manager in
 * step. Editing and deleting are coroutines that pause while a dialog is open and while storage or
 * sessions finish. They take shared pointers to both services before the first pause, so the later
 * steps do not go back to the container. An edit is stored before a live session learns of it; a
 * deletion closes the session before the record goes.
 */
#include "ui/screens/data/data_actions.h"

#include "db/db_manager.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/db_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_editor_dialog.h"
#include "ui/screens/data/data_texts.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QPointer>
#include <QWidget>

namespace quorindal {

void openDataManager(QWidget* context, ProviderContainer& state) {
  if (context && context->isVisible()) state.read(navProvider)->openData();
}

QCoro::Task<DbConnectionItemPtr> editDbConnection(QWidget* context, ProviderContainer& state, DbConnectionItemPtr item,
                                                  DbConnectionItemPtr templ) {
  // The widget may be destroyed while the dialog is open or the record is being saved; this
  // pointer then turns null and the toast is skipped.
  const QPointer<QWidget> view(context);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<DbManager> manager = state.read(dbManagerProvider);
  QCoro::Task<std::optional<DbConnectionItemPtr>> editing =
      openConnectionEditor(context, std::move(item), std::move(templ));
  const std::optional<DbConnectionItemPtr> edited = co_await std::move(editing);
  // There are two empty results, no value and a value holding a null record; both end here with
  // the vault untouched.
  if (!edited || !*edited) co_return DbConnectionItemPtr();
  const DbConnectionItemPtr stored = *edited;
  QCoro::Task<void> saving = vault->upsert(stored);
  // A failed save throws here, so neither the session nor the toast reports values that were not
  // stored.
  co_await std::move(saving);
  // An open session keeps its connection until its next open.
  if (DbSession* session = manager->sessionOf(stored->id())) session->setConnection(stored);
  if (view && view->isVisible()) {
    VoToasts::show(view, AppLocalizations::inEffect(view).text(data_texts::connectionSaved));
  }
  co_return stored;
}

QCoro::Task<bool> deleteDbConnection(QWidget* context, ProviderContainer& state, DbConnectionItemPtr item) {
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<DbManager> manager = state.read(dbManagerProvider);
  // Copied into the dialog's body callback, which builds the text for the language it is given.
  const QString label = item->label();
  QCoro::Task<bool> asking = confirmVo(context, {.cancel = wordsOf(data_texts::cancel),
                                                 .confirm = wordsOf(data_texts::deleteLabel),
                                                 .title = wordsOf(data_texts::deleteConnectionTitle),
                                                 .body = [label](const AppLocalizations& t) {
                                                   return t.text(data_texts::deleteConnectionBody, {{"label", label}});
                                                 }});
  if (!co_await std::move(asking)) co_return false;
  // If closing throws, the flow ends here and the record is still in the vault.
  QCoro::Task<void> closing = manager->closeSession(item->id());
  co_await std::move(closing);
  QCoro::Task<void> removing = vault->remove(item->id());
  co_await std::move(removing);
  // A screen still showing the connection while its session closed registers a fresh idle one.
  if (manager->sessionOf(item->id())) {
    QCoro::Task<void> closingAgain = manager->closeSession(item->id());
    co_await std::move(closingAgain);
  }
  co_return true;
}

}  // namespace quorindal
