/*
 * Holds the panel's state and runs the repository request. setAccounts and select change the
 * state, then call load, which compares a key of account and token with the last one and starts
 * fetch when they differ or when forced. fetch writes its answer back only if its guard is still
 * current, and the notifier carries the change to the panel.
 */
#include "ui/screens/editor/github_panel_controller.h"

#include "core/ignoring_failure.h"
#include "ssh/editor/github_api.h"

#include <QCryptographicHash>

#include <algorithm>

namespace quorindal {

QList<GithubAccountItemPtr> githubAccountsByLogin(QList<GithubAccountItemPtr> accounts) {
  std::stable_sort(accounts.begin(), accounts.end(), [](const GithubAccountItemPtr& a, const GithubAccountItemPtr& b) {
    return a->login().toLower() < b->login().toLower();
  });
  return accounts;
}

QList<GithubRepo> filterGithubRepos(const QList<GithubRepo>& repos, const QString& filter) {
  const QString needle = filter.trimmed().toLower();
  if (needle.isEmpty()) return repos;
  QList<GithubRepo> kept;
  for (const GithubRepo& repo : repos) {
    if (repo.fullName.toLower().contains(needle) ||
        (repo.description && repo.description->toLower().contains(needle))) {
      kept << repo;
    }
  }
  return kept;
}

GithubAccountItemPtr GithubPanelState::shown() const {
  if (accounts.isEmpty()) return nullptr;
  // An id missing from the list is no error: the first account stands in, and the id stays
  // selected in case it returns.
  if (selected) {
    for (const GithubAccountItemPtr& account : accounts) {
      if (account->id() == *selected) return account;
    }
  }
  return accounts.first();
}

GithubPanelController::GithubPanelController(std::shared_ptr<GithubApi> api, QObject* parent)
    : QObject(parent), api_(std::move(api)) {}

void GithubPanelController::setAccounts(QList<GithubAccountItemPtr> accounts) {
  state_.update([&](GithubPanelState& s) { s.accounts = githubAccountsByLogin(std::move(accounts)); });
  load(false);
}

void GithubPanelController::select(std::optional<QString> id) {
  state_.update([&](GithubPanelState& s) { s.selected = std::move(id); });
  load(false);
}

void GithubPanelController::setFilter(const QString& filter) {
  state_.update([&](GithubPanelState& s) { s.filter = filter; });
}

void GithubPanelController::load(bool force) {
  const GithubAccountItemPtr account = current().shown();
  if (!account) {
    (void)life_.renew();  // an answer for an account that went is dropped
    // Forgotten so that the same account loads again if it comes back.
    loadKey_.reset();
    state_.update([](GithubPanelState& s) { s.load = GithubPanelState::Load::none; });
    return;
  }
  // The token only as a hash: the key must change with it, not hold it.
  const QString key =
      account->id() + "|" +
      QString::fromLatin1(QCryptographicHash::hash(account->token().toUtf8(), QCryptographicHash::Sha256).toHex());
  // The key is kept for a running or failed request too, so only force repeats it; a replaced
  // token gives another hash and loads by itself.
  if (key == loadKey_ && !force) return;
  loadKey_ = key;
  state_.update([](GithubPanelState& s) {
    s.load = GithubPanelState::Load::loading;
    s.failure.reset();
  });
  // renew gives this request its guard and makes those of earlier requests stale.
  ignoringFailure(fetch(account->token(), life_.renew()));
}

QCoro::Task<void> GithubPanelController::fetch(QString token, LifetimeGuard guard) {
  std::optional<GithubRequestFailure> failure;
  QList<GithubRepo> repos;
  try {
    QCoro::Task<QList<GithubRepo>> asking = api_->repositories(token);
    repos = co_await std::move(asking);
  } catch (const GithubException& error) {
    failure = GithubRequestFailure{error.kind(), error.message()};
  } catch (const std::exception& error) {
    failure = GithubRequestFailure{std::nullopt, QString::fromUtf8(error.what())};
  }
  // Tested before the state is touched, since the controller may be gone when the answer arrives.
  if (guard.stale()) co_return;
  state_.update([&](GithubPanelState& s) {
    s.failure = failure;
    s.load = failure ? GithubPanelState::Load::failed : GithubPanelState::Load::loaded;
    if (!failure) s.repos = repos;
  });
}

}  // namespace quorindal
