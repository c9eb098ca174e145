/*
 * Asks a provider for its models with the pasted key and turns the HTTP status into a verdict.
 * check joins the base from address_ with the provider's path, adds the headers that provider
 * expects, and waits for the reply or the time limit, whichever comes first.
 */
#include "ai/ai_key_checker.h"

#include "ai/ai_agents.h"
#include "api/reply_done.h"
#include "core/clock.h"
#include "core/task_within.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

namespace quorindal {

QString AiKeyChecker::defaultApiAddress(AiProvider provider) {
  switch (provider) {
    case AiProvider::anthropic:
      return QStringLiteral("https://api.anthropic.com");
    case AiProvider::openai:
      return QStringLiteral("https://api.openai.com");
    case AiProvider::gemini:
      return QStringLiteral("https://generativelanguage.googleapis.com");
    case AiProvider::zai:
      return QStringLiteral("https://api.z.ai");
  }
  return {};
}

AiKeyChecker::AiKeyChecker(Clock& clock, ApiAddress address)
    : clock_(clock), address_(std::move(address)), http_(new QNetworkAccessManager) {}

// deleteLater keeps the manager alive until control is back in the event loop, so a destructor run
// from inside one of its signals does not pull it away in mid-call.
AiKeyChecker::~AiKeyChecker() { http_->deleteLater(); }

QString AiKeyChecker::keyUrl(AiProvider provider) {
  for (const AiAgentSpec& spec : AiAgents::all())
    if (spec.provider == provider) return spec.keyUrl;
  return {};
}

QCoro::Task<AiKeyCheck> AiKeyChecker::check(AiProvider provider, QString key) {
  QString base = address_(provider);
  // Each path below starts with a slash, so a base ending in one would give "//v1/models"; a
  // single trailing slash is taken off.
  if (base.endsWith(QLatin1Char('/'))) base.chop(1);
  QString path;
  switch (provider) {
    case AiProvider::anthropic:
      path = QStringLiteral("/v1/models?limit=1");
      break;
    case AiProvider::openai:
      path = QStringLiteral("/v1/models");
      break;
    case AiProvider::gemini:
      path = QStringLiteral("/v1beta/models?pageSize=1");
      break;
    case AiProvider::zai:
      path = QStringLiteral("/api/anthropic/v1/models");
      break;
  }
  QNetworkRequest request(QUrl(base + path));
  const QByteArray secret = key.toUtf8();
  request.setRawHeader("User-Agent", "Quorindal");
  // Never follow a redirect: the key is for this address only.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  switch (provider) {
    case AiProvider::anthropic:
      request.setRawHeader("x-api-key", secret);
      request.setRawHeader("anthropic-version", "2023-06-01");
      break;
    case AiProvider::openai:
      request.setRawHeader("Authorization", "Bearer " + secret);
      break;
    case AiProvider::gemini:
      request.setRawHeader("x-goog-api-key", secret);
      break;
    case AiProvider::zai:
      request.setRawHeader("x-api-key", secret);
      request.setRawHeader("Authorization", "Bearer " + secret);
      request.setRawHeader("anthropic-version", "2023-06-01");
      break;
  }
  // The QPointer turns null if the reply is destroyed during the wait, for instance together with
  // the manager that owns it; the null checks below rely on that.
  const QPointer<QNetworkReply> reply = http_->get(request);
  // Runs on every way out of the coroutine, also when its frame is destroyed while waiting; abort
  // ends a request that ran past kTimeout.
  const auto release = qScopeGuard([reply] {
    if (!reply) return;
    reply->abort();
    reply->deleteLater();
  });
  QCoro::Task<bool> answering = completesWithin(clock_, replyDone(reply), kTimeout);
  const bool inTime = co_await std::move(answering);
  if (!inTime || !reply) co_return AiKeyCheck::unreachable;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status attribute no HTTP answer came, as after a failed connection or name lookup.
  if (!status.isValid()) co_return AiKeyCheck::unreachable;
  switch (status.toInt()) {
    case 200:
      co_return AiKeyCheck::valid;
    case 401:
    case 403:
      co_return AiKeyCheck::invalid;
    // A 3xx ends here because redirects are not followed, and so does a 5xx: neither is a verdict
    // on the key.
    default:
      co_return AiKeyCheck::unknown;
  }
}

}  // namespace quorindal
