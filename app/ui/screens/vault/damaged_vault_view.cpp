/*
 * Builds a page that tells why loading the vault failed and offers one action, starting over. The
 * reason comes from vaultLoadFailureProvider and is kept in failure_, so that the sentence can be
 * composed again in another language. startOver() asks for confirmation, runs the engine's
 * setVaultFileAside and reports either the new path or the error. Its lifetime guard is consulted
 * before the view's own widgets are used after a wait.
 */
#include "ui/screens/vault/damaged_vault_view.h"

#include "engine/engine_services.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/vault/vault_message.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include <QVBoxLayout>

namespace quorindal {

using namespace vault_texts;

DamagedVaultView::DamagedVaultView(QWidget* parent) : QWidget(parent) {
  setObjectName("damaged-vault");
  auto* page = new CentredColumn(440, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  column->addWidget(productHeader(parent));
  column->addWidget(wrappedText(damagedTitle, [](const Vo& vo) { return vo.type.heading(); }));
  reason_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.bodyMuted(); });
  column->addWidget(reason_);
  column->addWidget(wrappedText(damagedImportHint, [](const Vo& vo) { return vo.type.body(); }));
  error_ = errorText();
  column->addWidget(error_);
  startOver_ = followText(new VoButton(
                              QString(), [this] { startOver(); }, VoButtonVariant::secondary),
                          damagedStartOver, &VoButton::setLabel);
  startOver_->setObjectName("damaged-start-over");
  column->addWidget(startOver_, 0, Qt::AlignLeft);
  column->addStretch();
  follow(this, vaultLoadFailureProvider, [this](const std::optional<QString>& reason) {
    failure_ = reason;
    showReason();
  });
  followLanguage(this, [this](const AppLocalizations&) { showReason(); });
}

void DamagedVaultView::showReason() {
  // With no failure recorded, the placeholder is filled with an empty string.
  reason_->setText(say(this, damagedBody, {{"reason", failure_.value_or(QString())}}));
}

QCoro::Task<void> DamagedVaultView::startOver() {
  const LifetimeGuard guard = life_.guard();
  // This local share keeps the services alive across both waits, even if the view goes.
  std::shared_ptr<EngineServices> bundle = ProviderScope::of(this).read(engineProvider);
  // setVaultFileAside is a callable that may be empty; then nothing is asked or moved.
  if (!bundle->setVaultFileAside) co_return;
  QCoro::Task<bool> asking = confirmVo(
      this, {wordsOf(cancel), wordsOf(damagedStartOver), wordsOf(damagedConfirmTitle), wordsOf(damagedConfirmBody)},
      false);
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  // Fetched before the move, because the view may be gone afterwards and can no longer be asked
  // for its window.
  QWidget* window = this->window();
  startOver_->setBusy(true);
  try {
    QCoro::Task<QString> moving = bundle->setVaultFileAside();
    const QString movedTo = co_await std::move(moving);
    // The root replaces this view as soon as the failure is gone; the toast stays on the window.
    VoToasts::show(window, say(window, damagedMovedAside, {{"path", movedTo}}));
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    // Only a failure releases the button; after a successful move it stays busy until the view is
    // replaced.
    startOver_->setBusy(false);
    showError(error_, messageText(this, somethingWentWrongMessage(error)));
  }
}

}  // namespace quorindal
