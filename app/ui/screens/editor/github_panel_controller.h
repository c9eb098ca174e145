#pragma once

// The GitHub panel's state without its widgets: the accounts sorted by login, the one shown,
// the filter, and the repository request of the shown account. A request is made again only
// when another account or another token is shown, or when asked (Retry, Refresh); a newer
// request makes the answer of an older one ignored.

#include "core/lifetime.h"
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
};

// The accounts sorted by their lower-cased logins.
QList<GithubAccountItemPtr> githubAccountsByLogin(QList<GithubAccountItemPtr> accounts);
// The repositories whose lower-cased full name or description holds the trimmed, lower-cased
// filter, in the given order.
QList<GithubRepo> filterGithubRepos(const QList<GithubRepo>& repos, const QString& filter);

class GithubPanelController : public QObject {
  Q_OBJECT

 public:
  enum class Load { none, loading, failed, loaded };

  explicit GithubPanelController(std::shared_ptr<GithubApi> api, QObject* parent = nullptr);

  // The vault's accounts changed; the shown one loads when it is not loaded yet.
  void setAccounts(QList<GithubAccountItemPtr> accounts);
  const QList<GithubAccountItemPtr>& accounts() const { return accounts_; }
  // The selected account, else the first; null without accounts.
  GithubAccountItemPtr shown() const;
  // None shows the first account.
  void select(std::optional<QString> id);
  void setFilter(const QString& filter);
  const QString& filter() const { return filter_; }
  void load(bool force);

  Load state() const { return state_; }
  const std::optional<GithubRequestFailure>& failure() const { return failure_; }
  QList<GithubRepo> visibleRepos() const { return filterGithubRepos(repos_, filter_); }

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<void> fetch(QString token, LifetimeGuard guard);

  std::shared_ptr<GithubApi> api_;
  QList<GithubAccountItemPtr> accounts_;
  std::optional<QString> selected_;
  QString filter_;
  std::optional<QString> loadKey_;
  Load state_ = Load::none;
  std::optional<GithubRequestFailure> failure_;
  QList<GithubRepo> repos_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
