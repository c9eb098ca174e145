#pragma once

// The release check over HTTP: an anonymous GET of "<base>/app/releases" with the build's
// platform, channel and version, answered with JSON.

#include "core/app_updates/release_fetcher.h"
#include "core/clock.h"

#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace quorindal {

class HttpReleaseFetcher : public ReleaseFetcher {
 public:
  static constexpr std::chrono::seconds kTimeout{15};
  // Replies larger than this are refused unread.
  static constexpr qint64 kMaxBodyBytes = 256 * 1024;
  static constexpr int kMaxJsonDepth = 16;

  // `apiBase` is the account server's API base ("…/v1"). A base that the build-time address
  // rule refuses (plain http to another computer) makes every fetch fail before any request.
  HttpReleaseFetcher(QNetworkAccessManager& http, QString apiBase, Clock& clock,
                     std::chrono::milliseconds timeout = kTimeout);

  // A fetcher with an HTTP client of its own.
  static std::shared_ptr<ReleaseFetcher> create(QString apiBase, Clock& clock);

  const QString& apiBase() const { return apiBase_; }
  // The address of the request for `build`.
  QUrl requestUrl(const AppBuildInfo& build) const;

  QCoro::Task<ReleaseCheck> fetch(AppBuildInfo build) override;

 private:
  QNetworkAccessManager& http_;
  QString apiBase_;
  Clock& clock_;
  std::chrono::milliseconds timeout_;
};

// The release check's answer for `runningVersion`, from the reply's body; throws
// ReleaseCheckException ("bad_json", "format"). Bounded in depth.
ReleaseCheck parseReleaseReply(const QByteArray& body, const QString& runningVersion);

}  // namespace quorindal
