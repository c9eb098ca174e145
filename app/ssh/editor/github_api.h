#pragma once

// A small read-only client of GitHub's REST API, authenticated with a personal access token
// that each call receives from its caller; it stores and caches nothing.

#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime.h"
#include "ssh/editor/github_addresses.h"
#include "ssh/editor/github_replies.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace quorindal {

class GithubApi {
 public:
  // The request, the answer and its whole body.
  static constexpr std::chrono::seconds kTimeout{20};
  static constexpr int kPerPage = 100;
  // Pages are asked while the list holds fewer than this.
  static constexpr int kMaxRepositories = 500;

  // Addresses that are not token-safe (plain http to another computer) are replaced by the
  // public ones, so a token never leaves unencrypted.
  GithubApi(QNetworkAccessManager& http, Clock& clock, GithubAddresses addresses = {},
            std::chrono::milliseconds timeout = kTimeout);

  const GithubAddresses& addresses() const { return addresses_; }

  // The site's page that creates a classic token with the "repo" scope.
  QUrl newTokenUrl() const;

  // The decoded JSON of a GET of `path` (and `query`) under the API address; every failure is a
  // GithubException.
  QCoro::Task<Json> get(QString token, QString path, std::optional<QUrlQuery> query = std::nullopt);

  QCoro::Task<GithubUser> viewer(QString token);
  // Page after page of 100, until a short page or 500 repositories; in the service's order.
  QCoro::Task<QList<GithubRepo>> repositories(QString token);
  // One page of 100 names, the default branch first when it is among them.
  QCoro::Task<QStringList> branches(QString token, QString fullName, QString defaultBranch);

 private:
  QNetworkAccessManager& http_;
  Clock& clock_;
  GithubAddresses addresses_;
  std::chrono::milliseconds timeout_;
  Lifetime life_;
};

}  // namespace quorindal
