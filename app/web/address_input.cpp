#include "web/address_input.h"

#include <QRegularExpression>
#include <QUrl>

namespace quorindal {
namespace {

// Up to the first "/", then before the first "?", then before the first ":".
QString hostPart(const QString& text) {
  QString host = text.section(QLatin1Char('/'), 0, 0);
  host = host.section(QLatin1Char('?'), 0, 0);
  return host.section(QLatin1Char(':'), 0, 0);
}

bool isDottedQuad(const QString& host) {
  static const QRegularExpression quad(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
  return quad.match(host).hasMatch();
}

bool isLocalHost(const QString& host) {
  if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("0.0.0.0"))
    return true;
  if (isDottedQuad(host)) return true;
  return host.endsWith(QLatin1String(".local")) || host.endsWith(QLatin1String(".test")) ||
         host.endsWith(QLatin1String(".localhost"));
}

QString searchFor(const QString& text) {
  // Spaces as "+", everything reserved percent-encoded, UTF-8.
  QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, " "));
  encoded.replace(QLatin1Char(' '), QLatin1Char('+'));
  return webSearchAddress() + encoded;
}

}  // namespace

QString webSearchAddress() { return QStringLiteral(QUORINDAL_WEB_SEARCH_URL); }

QString normalizeUrlInput(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return {};
  static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*://"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (scheme.match(text).hasMatch()) return text;
  if (text.startsWith(QLatin1String("about:")) || text.startsWith(QLatin1String("data:")) ||
      text.startsWith(QLatin1String("javascript:")))
    return text;
  const QString host = hostPart(text);
  if (text.contains(QLatin1Char(' '))) return searchFor(text);
  if (isLocalHost(host)) return QStringLiteral("http://") + text;
  static const QRegularExpression dotted(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+"));
  if (dotted.match(host).hasMatch()) return QStringLiteral("https://") + text;
  return searchFor(text);
}

bool looksLikeWebAddress(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty() || text.contains(QLatin1Char(' '))) return false;
  static const QRegularExpression web(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
  if (web.match(text).hasMatch()) return true;
  const QString host = hostPart(text);
  if (host == QLatin1String("localhost") || isDottedQuad(host)) return true;
  static const QRegularExpression dotted(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
  static const QRegularExpression label(QStringLiteral("\\.[A-Za-z]{2,}$"));
  return dotted.match(host).hasMatch() && !host.endsWith(QLatin1Char('.')) && label.match(host).hasMatch();
}

}  // namespace quorindal
