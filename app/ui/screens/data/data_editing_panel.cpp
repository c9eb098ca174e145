/*
 * Provides a small panel with a button for a new connection and, while the selected connection's
 * session is ready, buttons that open a SQL console or the users view below. Controller changes
 * run follow(), which shows or hides those two buttons and drops the open view once the ready
 * session is another one. At most one view is open, and session_ remembers which session it was
 * made for. A new connection goes from the editor straight to the vault.
 */
#include "ui/screens/data/data_editing_panel.h"

#include "core/ignoring_failure.h"
#include "db/db_manager.h"
#include "l10n/follow_text.h"
#include "ui/app/db_providers.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_editor_dialog.h"
#include "ui/screens/data/data_controller.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/sql_console.h"
#include "ui/screens/data/users_view.h"
#include "ui/shell/view_actions.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_button.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

namespace {

class DataEditingPanel : public QWidget {
 public:
  DataEditingPanel(DataController& controller, QWidget* screen) : controller_(controller), screen_(screen) {
    setObjectName(QStringLiteral("data-editing"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* add = new VoButton(
        QString(), [this] { ignoringFailure(newConnection()); }, VoButtonVariant::secondary);
    followText(add, data_texts::newConnection, &VoButton::setLabel);
    add->setObjectName(QStringLiteral("data-new-connection"));
    query_ = new VoButton(
        QString(), [this] { showView(true); }, VoButtonVariant::ghost);
    followText(query_, data_texts::queryTab, &VoButton::setLabel);
    query_->setObjectName(QStringLiteral("data-open-query"));
    users_ = new VoButton(
        QString(), [this] { showView(false); }, VoButtonVariant::ghost);
    followText(users_, data_texts::usersTitle, &VoButton::setLabel);
    users_->setObjectName(QStringLiteral("data-open-users"));
    bar->addWidget(add);
    bar->addWidget(query_);
    bar->addWidget(users_);
    bar->addStretch(1);
    column->addLayout(bar);
    area_ = new QVBoxLayout;
    column->addLayout(area_, 1);
    connect(&controller_.state(), &NotifierSignals::changed, this, [this] { follow(); });
    // The signal only reports later changes, so the first look has to be set here.
    follow();
  }

 private:
  // Null when nothing is selected, when the screen has no provider scope, or when the session is
  // missing or not ready. Callers therefore need a single test.
  DbSession* readySession() const {
    const auto& id = controller_.current().selectedId;
    if (!id || !ProviderScope::nearest(screen_)) return nullptr;
    DbSession* s = ProviderScope::of(screen_).read(dbManagerProvider)->sessionOf(*id);
    return s && s->state() == DbSessionState::ready ? s : nullptr;
  }

  void follow() {
    DbSession* s = readySession();
    query_->setVisible(s != nullptr);
    users_->setVisible(s != nullptr);
    // The open view works on the session it was built with. Selecting another connection, or the
    // session leaving ready, changes s and removes the view; other state changes leave it alone.
    if (s != session_) {
      if (view_) discardWidget(view_);
      session_ = s;
    }
  }

  void showView(bool query) {
    // Asked again at the click, since the session may have left ready after the button was shown.
    DbSession* s = readySession();
    if (!s) return;
    // Pressing the same button again also starts over with a new view.
    if (view_) discardWidget(view_);
    session_ = s;
    const auto& database = s->connection().database();
    // The cast gives both branches one common type.
    view_ = query ? static_cast<QWidget*>(new SqlConsole(*s, database)) : new UsersView(*s);
    area_->addWidget(view_, 1);
  }

  QCoro::Task<void> newConnection() {
    // Taken before the dialog opens, because the panel may be destroyed while it is up.
    const LifetimeGuard guard = viewGuard(this);
    QCoro::Task<std::optional<DbConnectionItemPtr>> editing = openConnectionEditor(screen_);
    const std::optional<DbConnectionItemPtr> record = co_await std::move(editing);
    // The guard is tested before screen_, which is a member and must not be read once the panel is
    // gone.
    if (!record || guard.gone() || !ProviderScope::nearest(screen_)) co_return;
    QCoro::Task<void> storing = ProviderScope::of(screen_).read(vaultProvider)->upsert(*record);
    co_await std::move(storing);
  }

  DataController& controller_;
  QWidget* screen_;
  VoButton* query_ = nullptr;
  VoButton* users_ = nullptr;
  QVBoxLayout* area_ = nullptr;
  QPointer<QWidget> view_;
  // Only compared with the current session, not used to reach it.
  DbSession* session_ = nullptr;
};

}  // namespace

// The panel is returned without a parent, so the caller has to place it in a layout or own it.
QWidget* dataEditingPanel(DataController& controller, QWidget* screen) {
  return new DataEditingPanel(controller, screen);
}

}  // namespace quorindal
