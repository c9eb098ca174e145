#pragma once

// Asks the person at this computer to prove presence (the local authentication: on Linux the
// login password, checked through PAM) before the relay opens a terminal on another of the
// user's computers. Installs that question into the engine's presence confirmer once shown,
// counts an unlock of the application as presence for the devices already remembered, and
// forgets them all when the account is no longer signed in. Shows its child unchanged.

#include "api/account_service.h"
#include "core/lifetime.h"
#include "ssh/links/presence_confirmer.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class LocalAuthGate;

// "Open a terminal on <device>", in the language in effect.
QString presenceReasonText(const QWidget* context, const QString& deviceName);

// The question itself: true without local authentication; false once `view` is gone (its
// guard); else the prompt's answer, and PresenceException with the gate's error when the prompt
// could not run.
QCoro::Task<bool> confirmPresence(QWidget* view, LifetimeGuard guard, std::shared_ptr<LocalAuthGate> gate,
                                  QString deviceName);

class PresenceConfirmHost : public QWidget {
  Q_OBJECT

 public:
  explicit PresenceConfirmHost(QWidget* child, QWidget* parent = nullptr);
  ~PresenceConfirmHost() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void install(const std::shared_ptr<PresenceConfirmer>& confirmer);

  bool shown_ = false;
  std::shared_ptr<PresenceConfirmer> confirmer_;
  std::optional<bool> locked_;
  std::optional<AccountStatus> account_;
  Lifetime life_;
};

}  // namespace quorindal
