#pragma once

// The GitHub panel's state without its widgets: the accounts sorted by login, the one shown,
// the filter, and the repository request of the shown account. A request is made again only
// when another account or another token is shown, or when asked (Retry, Refresh); a newer
// request makes the answer of an older one ignored.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ssh/editor/github_replies.h"
#include "vault/github_account_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

class GithubApi;

// Why a request failed: GitHub's kind, else the error's text form.
struct GithubRequestFailure {
  std::optional<GithubFailure> kind;
  QString text;
  bool operator==(const GithubRequestFailure&) const = default;
};

// The accounts sorted by their lower-cased logins.
QList<GithubAccountItemPtr> githubAccountsByLogin(QList<GithubAccountItemPtr> accounts);
// The repositories whose lower-cased full name or description holds the trimmed, lower-cased
// filter, in the given order.
QList<GithubRepo> filterGithubRepos(const QList<GithubRepo>& repos, const QString& filter);

struct GithubPanelState {
  enum class Load { none, loading, failed, loaded };

  QList<GithubAccountItemPtr> accounts;  // sorted by login
  std::optional<QString> selected;
  QString filter;
  Load load = Load::none;  // of the shown account's repositories
  std::optional<GithubRequestFailure> failure;
  QList<GithubRepo> repos;

  // The selected account, else the first; null without accounts.
  GithubAccountItemPtr shown() const;
  QList<GithubRepo> visibleRepos() const { return filterGithubRepos(repos, filter); }
  bool operator==(const GithubPanelState&) const = default;
};

class GithubPanelController : public QObject {
  Q_OBJECT

 public:
  explicit GithubPanelController(std::shared_ptr<GithubApi> api, QObject* parent = nullptr);

  const Notifier<GithubPanelState>& state() const { return state_; }
  const GithubPanelState& current() const { return state_.value(); }

  // The vault's accounts changed; the shown one loads when it is not loaded yet.
  void setAccounts(QList<GithubAccountItemPtr> accounts);
  // None shows the first account.
  void select(std::optional<QString> id);
  void setFilter(const QString& filter);
  void load(bool force);

 private:
  QCoro::Task<void> fetch(QString token, LifetimeGuard guard);

  std::shared_ptr<GithubApi> api_;
  std::optional<QString> loadKey_;
  Notifier<GithubPanelState> state_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
