#pragma once

// Connecting a GitHub account: a pasted token is checked with GitHub, then the account, token
// included, is stored in the vault (once per login, whatever its letter case). Also opened by
// the integrations settings.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/editor/github_panel_controller.h"
#include "vault/github_account_item.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

class Clock;
class GithubApi;
class ProviderContainer;
class VaultRepository;

// The dialog's state: the check that runs and the failure of the last one.
struct GithubConnectState {
  bool checking = false;
  std::optional<GithubRequestFailure> error;
  bool operator==(const GithubConnectState&) const = default;
};

class GithubConnectController : public QObject {
  Q_OBJECT

 public:
  GithubConnectController(std::shared_ptr<GithubApi> api, std::shared_ptr<VaultRepository> vault,
                          std::shared_ptr<Clock> clock, QObject* parent = nullptr);

  const Notifier<GithubConnectState>& state() const { return state_; }
  const GithubConnectState& current() const { return state_.value(); }
  // Typing again clears a shown failure.
  void clearError();
  // Checks and stores the trimmed token; nothing while a check runs or for a blank token. The
  // account is stored even when the controller goes meanwhile.
  QCoro::Task<void> submit(QString token);

 Q_SIGNALS:
  void saved(GithubAccountItemPtr account);

 private:
  std::shared_ptr<GithubApi> api_;
  std::shared_ptr<VaultRepository> vault_;
  std::shared_ptr<Clock> clock_;
  Notifier<GithubConnectState> state_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// The saved account, or none when the dialog is closed without one.
QCoro::Task<std::optional<GithubAccountItemPtr>> showGithubConnectDialog(QWidget* context, ProviderContainer& state);

}  // namespace quorindal
