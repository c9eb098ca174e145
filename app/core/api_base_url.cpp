/*
 * Settles which server address this build talks to. The define is trimmed and judged once; a
 * refused one gives way to the loopback fallback, with the warning returned as data, so the choice
 * itself has no side effects and only the resolving step writes to standard error. The default
 * address is resolved on first use and then shared by reference.
 */
#include "core/api_base_url.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdio>

namespace quorindal {
namespace {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool acceptable(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.hasQuery()) return false;
  const QString host = url.host(QUrl::FullyEncoded);
  if (host.isEmpty() || host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('%'))) return false;
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

}  // namespace

ApiBaseUrlChoice chooseApiBaseUrl(const QString& define) {
  const QString trimmed = define.trimmed();
  if (acceptable(trimmed)) return {trimmed, std::nullopt};
  const QString warning = QStringLiteral("Quorindal: VO_API_URL is not a plain http(s) URL (\"") + define +
                          QStringLiteral("\"), falling back to ") + QLatin1String(kFallbackApiBaseUrl) +
                          QStringLiteral(
                              ". Plain http is accepted only for 127.0.0.1, ::1 or localhost. "
                              "Write each build-time define on the build command itself, for example "
                              "cmake -DVO_API_URL=https://api.example.com.");
  return {QLatin1String(kFallbackApiBaseUrl), warning};
}

QString resolveApiBaseUrl(const QString& define) {
  const ApiBaseUrlChoice choice = chooseApiBaseUrl(define);
  if (choice.warning) {
    const QByteArray line = choice.warning->toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
  }
  return choice.url;
}

QString withApiPrefix(const QString& base) {
  QString trimmed = base;
  if (trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  return trimmed.endsWith(QLatin1String("/v1")) ? trimmed : trimmed + QStringLiteral("/v1");
}

const QString& defaultApiBaseUrl() {
  static const QString url = resolveApiBaseUrl(QStringLiteral(VO_API_URL));
  return url;
}

}  // namespace quorindal
