/*
 * Sends authenticated GET requests to the REST API and turns each outcome into either decoded JSON
 * or a GithubException. The public calls build a path and query, pass them to get(), and hand the
 * JSON to github_replies to be read into records. get() bounds the time and the body size, and
 * sorts failures in a fixed order before it touches the body. Listing repositories repeats this
 * page by page, so it also watches whether this object still exists between pages.
 */
#include "ssh/editor/github_api.h"

#include "core/signal_or_gone.h"
#include "core/task_within.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

namespace quorindal {
namespace {

// Ends at once for a reply that is gone or already finished, since the signal would not come
// again. The pointer is taken by value so that the suspended coroutine has its own.
QCoro::Task<void> finished(QPointer<QNetworkReply> reply) {
  if (!reply || reply->isFinished()) co_return;
  QCoro::Task<bool> finishing = signalOrGone(reply.data(), &QNetworkReply::finished);
  co_await std::move(finishing);  // a reply destroyed unfinished is read as cancelled
}

GithubException network(const QString& typeName) { return GithubException(GithubFailure::network, typeName); }

// Only the error's type: the reply's own text names the address.
QString networkErrorName(QNetworkReply::NetworkError error) {
  // Null for a value that the enum does not name, hence the fallback text.
  const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
  return key ? QString::fromLatin1(key) : QStringLiteral("NetworkError");
}

GithubFailure kindOfStatus(int status, const QByteArray& remaining) {
  switch (status) {
    case 401:
      return GithubFailure::invalidToken;
    case 429:
      return GithubFailure::rateLimited;
    // A 403 has two meanings, told apart by the remaining quota: "0" gives rateLimited, while "12"
    // or a missing header gives forbidden.
    case 403:
      return remaining == "0" ? GithubFailure::rateLimited : GithubFailure::forbidden;
    case 404:
      return GithubFailure::notFound;
    default:
      return GithubFailure::unexpected;
  }
}

}  // namespace

// The addresses are filtered here, once; get() attaches the token without checking them again.
GithubApi::GithubApi(QNetworkAccessManager& http, Clock& clock, GithubAddresses addresses,
                     std::chrono::milliseconds timeout)
    : http_(http), clock_(clock), addresses_(chooseGithubAddresses(addresses.api, addresses.web)), timeout_(timeout) {}

QUrl GithubApi::newTokenUrl() const {
  QUrl url(addresses_.web);
  url.setPath(QStringLiteral("/settings/tokens/new"));
  url.setQuery(QStringLiteral("scopes=repo&description=Quorindal"));
  return url;
}

QCoro::Task<Json> GithubApi::get(QString token, QString path, std::optional<QUrlQuery> query) {
  QUrl url(addresses_.api);
  url.setPath(path);
  if (query) url.setQuery(*query);
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setRawHeader("Accept", "application/vnd.github+json");
  request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
  request.setRawHeader("User-Agent", "Quorindal");
  // A redirect would carry the token to wherever it points: it is an answer like any other.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  const QPointer<QNetworkReply> reply(http_.get(request));
  // Runs on return and on each throw below, so a timed-out request is stopped as well. The reply
  // may already be destroyed by then, hence the check.
  const auto release = qScopeGuard([reply] {
    if (!reply) return;
    reply->abort();
    reply->deleteLater();
  });
  auto tooLarge = std::make_shared<bool>(false);
  QNetworkReply* raw = reply.data();
  // The total is -1 while the length is unknown, so the received count is checked too; a declared
  // length over the limit stops the download early. Aborting finishes the reply, which ends the
  // wait below.
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64 total) {
    if (received > github_replies::kMaxBodyBytes || total > github_replies::kMaxBodyBytes) {
      *tooLarge = true;
      raw->abort();
    }
  });

  QCoro::Task<bool> bounded = completesWithin(clock_, finished(reply), timeout_);
  const bool inTime = co_await std::move(bounded);
  // The order matters: the reply must be known to exist before it is read, and the size flag comes
  // before the status and error, because the abort itself leaves an error that would pass for a
  // network failure.
  if (!inTime) throw network(QStringLiteral("TimeoutException"));
  if (!reply) throw network(QStringLiteral("OperationCanceledError"));
  if (*tooLarge) throw GithubException(GithubFailure::unexpected, QStringLiteral("too large"));

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer arrived, as when the host is not found or the connection
  // is refused.
  if (!status.isValid()) throw network(networkErrorName(reply->error()));
  const int code = status.toInt();
  if (code != 200) {
    throw GithubException(kindOfStatus(code, reply->rawHeader("x-ratelimit-remaining").trimmed()),
                          QStringLiteral("HTTP %1").arg(code));
  }
  // A 200 cut short (reset while the body came) is a network failure, not a short answer.
  if (reply->error() != QNetworkReply::NoError) throw network(networkErrorName(reply->error()));
  // Reads one byte past the limit, 8388609 at most, so that decode() sees an oversized body as too
  // large instead of parsing a cut one.
  const QByteArray body = reply->read(github_replies::kMaxBodyBytes + 1);
  co_return github_replies::decode(body);
}

QCoro::Task<GithubUser> GithubApi::viewer(QString token) {
  QCoro::Task<Json> getting = get(std::move(token), QStringLiteral("/user"));
  const Json value = co_await std::move(getting);
  co_return github_replies::user(value);
}

QCoro::Task<QList<GithubRepo>> GithubApi::repositories(QString token) {
  // Taken before the first suspension, because the loop uses this object again after each one.
  const LifetimeGuard guard = life_.guard();
  QList<GithubRepo> repos;
  // Five full pages reach 500 and end the loop. If dropped entries leave 490 after five, a sixth
  // page is asked and the list may pass 500; it is not trimmed.
  for (int page = 1; repos.size() < kMaxRepositories; ++page) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("per_page"), QString::number(kPerPage));
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("sort"), QStringLiteral("pushed"));
    query.addQueryItem(QStringLiteral("affiliation"), QStringLiteral("owner,collaborator,organization_member"));
    // The token is copied, not moved, as the next page needs it again.
    QCoro::Task<Json> getting = get(token, QStringLiteral("/user/repos"), query);
    const Json value = co_await std::move(getting);
    github_replies::RepoPage found = github_replies::repoPage(value);
    repos.append(std::move(found.repos));
    // Counts the elements received, not the repositories kept: a page of 100 with 3 dropped is
    // still full, and another may follow.
    if (found.elements < kPerPage) break;
    // Comes after the break, so a list that is already complete is returned even if this object is
    // gone.
    if (guard.gone()) throw network(QStringLiteral("OperationCanceledError"));
  }
  co_return repos;
}

QCoro::Task<QStringList> GithubApi::branches(QString token, QString fullName, QString defaultBranch) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("per_page"), QString::number(kPerPage));
  QCoro::Task<Json> getting =
      get(std::move(token), QStringLiteral("/repos/") + fullName + QStringLiteral("/branches"), query);
  const Json value = co_await std::move(getting);
  co_return github_replies::branchNames(value, defaultBranch);
}

}  // namespace quorindal
