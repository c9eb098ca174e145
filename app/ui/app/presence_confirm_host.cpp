#include "ui/app/presence_confirm_host.h"

#include "l10n/app_localizations.h"
#include "ui/app/account_providers.h"
#include "ui/app/app_lock.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/links_texts.h"

#include <QVBoxLayout>

namespace quorindal {

QString presenceReasonText(const QWidget* context, const QString& deviceName) {
  return AppLocalizations::inEffect(context).text(links_texts::presenceReason, {{"device", deviceName}});
}

QCoro::Task<bool> confirmPresence(QWidget* view, LifetimeGuard guard, std::shared_ptr<LocalAuthGate> gate,
                                  QString deviceName) {
  QCoro::Task<bool> checking = gate->available();
  const bool available = co_await std::move(checking);
  // Where nothing can prove presence, it is not asked.
  if (!available) co_return true;
  if (guard.gone()) co_return false;
  QCoro::Task<bool> asking = gate->authenticate(presenceReasonText(view, deviceName));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) {
    if (const std::optional<QString> error = gate->lastError()) throw PresenceException(*error);
  }
  co_return confirmed;
}

PresenceConfirmHost::PresenceConfirmHost(QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("presence-confirm-host"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

PresenceConfirmHost::~PresenceConfirmHost() {
  life_.end();
  if (confirmer_) confirmer_->setConfirmation({});
}

void PresenceConfirmHost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Again whenever the engine is built anew.
  follow(this, presenceConfirmerProvider,
         [this](const std::shared_ptr<PresenceConfirmer>& confirmer) { install(confirmer); });
  // An unlock of the application proves presence for the devices already remembered.
  follow(this, appLockProvider, &AppLockController::state, [this](const AppLockState& lock) {
    if (locked_ == true && !lock.locked && confirmer_) confirmer_->refresh();
    locked_ = lock.locked;
  });
  follow(this, accountStatusProvider, [this](AccountStatus status) {
    if (account_ && *account_ != status && status != AccountStatus::signedIn && confirmer_) confirmer_->forget();
    account_ = status;
  });
}

void PresenceConfirmHost::install(const std::shared_ptr<PresenceConfirmer>& confirmer) {
  if (confirmer_ && confirmer_ != confirmer) confirmer_->setConfirmation({});
  confirmer_ = confirmer;
  if (!confirmer_) return;
  std::shared_ptr<LocalAuthGate> gate;
  try {
    gate = ProviderScope::of(this).read(localAuthGateProvider);
  } catch (const ProviderUnavailable&) {
    return;  // no local authentication at all: every terminal opens
  }
  confirmer_->setConfirmation([this, guard = life_.guard(), gate](QString deviceName) {
    return confirmPresence(this, guard, gate, std::move(deviceName));
  });
}

}  // namespace quorindal
