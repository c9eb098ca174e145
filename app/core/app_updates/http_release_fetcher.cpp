/*
 * Asks the server for release information in one bounded request and turns the reply into a
 * release check. The base address is judged before anything is sent, then the wait is limited in
 * time and the download in size. After the wait, the outcome is sorted in a fixed order, from
 * timeout to status to body, because one failure can also look like a later one. Parsing is a
 * separate function that needs no network.
 */
#include "core/app_updates/http_release_fetcher.h"

#include "core/api_base_url.h"
#include "core/signal_or_gone.h"
#include "core/task_within.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QUrlQuery>

#include <memory>

namespace quorindal {
namespace {

QCoro::Task<void> finished(QPointer<QNetworkReply> reply) {
  if (!reply || reply->isFinished()) co_return;
  QCoro::Task<bool> finishing = signalOrGone(reply.data(), &QNetworkReply::finished);
  co_await std::move(finishing);  // a reply destroyed unfinished is read as cancelled
}

}  // namespace

HttpReleaseFetcher::HttpReleaseFetcher(QNetworkAccessManager& http, QString apiBase, Clock& clock,
                                       std::chrono::milliseconds timeout)
    : http_(http), apiBase_(std::move(apiBase)), clock_(clock), timeout_(timeout) {}

std::shared_ptr<ReleaseFetcher> HttpReleaseFetcher::create(QString apiBase, Clock& clock) {
  auto* http = new QNetworkAccessManager();
  return std::shared_ptr<ReleaseFetcher>(new HttpReleaseFetcher(*http, std::move(apiBase), clock),
                                         [http](ReleaseFetcher* fetcher) {
                                           // The fetcher goes first because it holds a reference
                                           // to the HTTP client.
                                           delete fetcher;
                                           delete http;
                                         });
}

QUrl HttpReleaseFetcher::requestUrl(const AppBuildInfo& build) const {
  QUrl url(apiBase_ + QStringLiteral("/app/releases"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("platform"), build.platform);
  query.addQueryItem(QStringLiteral("channel"), storeChannelName(build.channel));
  query.addQueryItem(QStringLiteral("version"), build.version);
  url.setQuery(query);
  return url;
}

QCoro::Task<ReleaseCheck> HttpReleaseFetcher::fetch(AppBuildInfo build) {
  // A forged "required" would lock the user out: it must not come over plain http from
  // another computer.
  if (chooseApiBaseUrl(apiBase_).warning) {
    throw ReleaseCheckException(QStringLiteral("insecure_base"), apiBase_);
  }
  QNetworkRequest request(requestUrl(build));
  request.setRawHeader("Accept", "application/json");
  const QPointer<QNetworkReply> reply(http_.get(request));
  // Runs on every way out, exceptions included, so a timed-out request does not keep downloading.
  // The guarded pointer covers a reply destroyed during the wait.
  const auto release = qScopeGuard([reply] {
    if (!reply) return;
    reply->abort();
    reply->deleteLater();
  });

  // Shared with the handler below, because this local is destroyed before the guard above aborts
  // the reply, and a signal sent then must still find a live flag.
  auto tooLarge = std::make_shared<bool>(false);
  QNetworkReply* raw = reply.data();
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64 total) {
    // The total is -1 while the length is unknown, so the bytes received are tested as well.
    if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
      *tooLarge = true;
      raw->abort();
    }
  });

  QCoro::Task<bool> bounded = completesWithin(clock_, finished(reply), timeout_);
  const bool inTime = co_await std::move(bounded);
  if (!inTime) throw ReleaseCheckException(QStringLiteral("timeout"));
  if (!reply) throw ReleaseCheckException(QStringLiteral("network"), QStringLiteral("the request was cancelled"));
  // Tested before the reply's own error, since the abort in the handler would otherwise be
  // reported as a network failure.
  if (*tooLarge) throw ReleaseCheckException(QStringLiteral("too_large"));

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) throw ReleaseCheckException(QStringLiteral("network"), reply->errorString());
  // Comes before the error test because Qt also sets an error for statuses such as 404, which
  // would hide the status.
  if (status.toInt() != 200) {
    throw ReleaseCheckException(QStringLiteral("http_status"), QStringLiteral("HTTP ") + status.toString());
  }
  if (reply->error() != QNetworkReply::NoError) {
    throw ReleaseCheckException(QStringLiteral("network"), reply->errorString());
  }
  // One byte over the limit is enough to tell a body of exactly 262144 bytes, which is accepted,
  // from a longer one.
  const QByteArray body = reply->read(kMaxBodyBytes + 1);
  if (body.size() > kMaxBodyBytes) throw ReleaseCheckException(QStringLiteral("too_large"));
  co_return parseReleaseReply(body, build.version);
}

ReleaseCheck parseReleaseReply(const QByteArray& body, const QString& runningVersion) {
  // Throws instead of returning false, which would merely discard the nested value and let parsing
  // go on.
  const auto bounded = [](int depth, Json::parse_event_t, Json&) {
    if (depth > HttpReleaseFetcher::kMaxJsonDepth) {
      throw ReleaseCheckException(QStringLiteral("bad_json"), QStringLiteral("nested too deeply"));
    }
    return true;
  };
  Json value;
  try {
    value = Json::parse(body.constBegin(), body.constEnd(), bounded);
  } catch (const Json::exception& error) {
    throw ReleaseCheckException(QStringLiteral("bad_json"), QString::fromUtf8(error.what()));
  }
  if (!value.is_object()) throw ReleaseCheckException(QStringLiteral("format"), QStringLiteral("not an object"));
  return ReleaseCheck::fromJson(value, runningVersion);
}

}  // namespace quorindal
