#pragma once

// The dialog that connects a GitHub account: a pasted personal access token is checked with
// GitHub, then stored with the account in the vault (a second connection of the same login
// replaces its token in place).

#include "core/lifetime.h"
#include "vault/github_account_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

class VoButton;
class VoModalRoute;
class VoTextField;

class GithubConnectDialog : public QWidget {
  Q_OBJECT
 public:
  GithubConnectDialog(VoModalRoute& route, QWidget* parent = nullptr);

  bool checking() const { return checking_; }
  // The stored account, once saved.
  const GithubAccountItemPtr& saved() const { return saved_; }
  std::function<void(const GithubAccountItemPtr&)> onSaved;

 private:
  QCoro::Task<void> submit();
  void apply();

  QPointer<VoModalRoute> route_;
  bool checking_ = false;
  std::optional<QString> error_;
  GithubAccountItemPtr saved_;
  VoTextField* field_;
  VoButton* cancel_;
  VoButton* connect_;
  Lifetime life_;
};

// Answers the saved account, or null when the dialog is cancelled or closed.
QCoro::Task<GithubAccountItemPtr> showGithubConnectDialog(QWidget* context);

}  // namespace quorindal
