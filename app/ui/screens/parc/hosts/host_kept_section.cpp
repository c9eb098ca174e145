/*
 * Shows the kept sessions of one host as rows and hides its body when there are none. refresh()
 * rebuilds the list from the vault, the open sessions and the clock, and runs when the sessions,
 * the vault revision or the language change. The row and button handlers only start actions; they
 * do not edit the list themselves, which changes only through refresh().
 */
#include "ui/screens/parc/hosts/host_kept_section.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/rail_kept_entry.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_text.h"
#include "vault/vault_repository.h"

#include <QVBoxLayout>

namespace quorindal {

HostKeptSection::HostKeptSection(QString hostId, QWidget* parent) : QWidget(parent), hostId_(std::move(hostId)) {
  setObjectName(QStringLiteral("host-kept-section"));
  // The section itself stays shown (an empty one takes no room), so that it follows the state
  // once the editor is under the window; its body shows only with kept sessions.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget;
  outer->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The handler reads kept_ when clicked, so it acts on the list of the latest refresh.
  terminateAll_ = new VoButton(
      {}, [this] { terminateKeptSessionsOf(this, kept_); }, VoButtonVariant::secondary);
  terminateAll_->setObjectName(QStringLiteral("kept-terminate-all"));
  terminateAll_->setSmall(true);
  followText(terminateAll_, keptTerminateAll, &VoButton::setLabel);
  // The title starts empty because its text holds the count, which refresh() fills in.
  title_ = new VoSectionTitle({}, terminateAll_);
  column->addWidget(title_);
  rows_ = new QVBoxLayout;
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  column->addLayout(rows_);
  column->addSpacing(4);
  auto* note = followText(new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); }), hosts_texts::keptNote,
                          &VoText::setText);
  note->setObjectName(QStringLiteral("host-kept-note"));
  voWrapping(note);
  column->addWidget(note);
  body_->setVisible(false);

  // These subscriptions come after the widgets are built, since refresh() uses the title, the
  // button and the row layout.
  follow(this, sessionsProvider, [this](const TerminalSessions&) { refresh(); });
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) {
    // refresh() reads its state from a provider scope, so a language change is skipped while no
    // scope is above this widget.
    if (ProviderScope::nearest(this)) refresh();
  });
}

void HostKeptSection::refresh() {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  // Cleared before the status check, so a vault that is not unlocked leaves an empty list and a
  // hidden body.
  kept_.clear();
  if (vault->status().value() == VaultStatus::unlocked) {
    // The lookup captures the local `vault` by reference, so it must not be kept beyond this call.
    kept_ = keptSessionsOf(
        vault->allOf<LiveSessionItem>(), persistentSessionsOpenHere(state.read(sessionsProvider)->value()),
        Timestamp::fromDateTime(state.read(clockProvider)->now()),
        [&vault](const QString& id) { return vault->byId<HostItem>(id); }, hostId_);
  }
  body_->setVisible(!kept_.isEmpty());
  title_->setTitle(AppLocalizations::inEffect(this).count(hosts_texts::keptSessions, kept_.size()));
  terminateAll_->setVisible(kept_.size() >= 2);
  // takeAt() hands over the layout item but deleting that item does not delete its widget, so the
  // widget is discarded separately first. The loop ends when takeAt() returns null.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) discardWidget(widget);
    delete item;
  }
  for (const KeptSession& kept : kept_) {
    auto* row = new KeptSessionRow(kept, Vo::of(this).touch());
    // Each handler holds its own copy of the session, because the next refresh() replaces kept_.
    row->setOnResume([this, kept] { resumeKeptSession(sessionActionContext(this), kept); });
    row->setOnTerminate([this, kept] { terminate(kept); });
    rows_->addWidget(row);
  }
}

// Takes the session by value: the coroutine outlives the call, and a refresh may discard the row
// that started it while the question is open.
QCoro::Task<void> HostKeptSection::terminate(KeptSession kept) {
  // Taken before the first suspension, because the section may be destroyed during the dialog.
  // guard.gone() is then tested before `this` is used again.
  const LifetimeGuard guard = viewGuard(this);
  QCoro::Task<bool> asking =
      confirmVo(this, {wordsOf(shell_texts::cancel), wordsOf(shell_texts::terminate),
                       wordsOf(shell_texts::terminateSessionTitle), wordsOf(shell_texts::terminateSessionBody)});
  const bool confirmed = co_await std::move(asking);
  if (guard.gone() || !confirmed) co_return;
  QCoro::Task<std::optional<KeptTerminateOutcome>> ending = terminateKeptSession(sessionActionContext(this), kept);
  // No member is touched after this wait, so the guard needs no second test.
  co_await std::move(ending);
}

}  // namespace quorindal
