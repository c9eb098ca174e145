#include "ui/util/endpoint_format.h"

#include "vault/host_item.h"
#include "vault/identity_item.h"

#include <QRegularExpression>

namespace quorindal {

QString initials(const QString& name) {
  static const QRegularExpression separators(QStringLiteral("[-_. ]+"));
  const QStringList parts = name.split(separators, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("?");
  if (parts.size() == 1) return parts.first().left(2).toLower();
  return (parts.at(0).left(1) + parts.at(1).left(1)).toLower();
}

QString endpointOf(const HostItem& host, const IdentityItem* identity) {
  QString user;
  if (identity && !identity->username().isEmpty()) {
    user = identity->username();
  } else if (host.username()) {
    user = *host.username();
  }
  const QString port = host.port() == 22 ? QString() : QStringLiteral(":%1").arg(host.port());
  return user.isEmpty() ? host.address() + port : user + u'@' + host.address() + port;
}

std::optional<DirectEndpoint> parseDirectEndpoint(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^\\s*([A-Za-z0-9._-]+)@([A-Za-z0-9.\\-:\\[\\]]+)\\s*$"));
  static const QRegularExpression portPattern(QStringLiteral("^\\d{1,5}$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString address = match.captured(2);

  // A port follows the last ":" only where that colon cannot belong to the address: after
  // a closing bracket, or as the one colon of a name or IPv4 address. A bare address with
  // more colons is IPv6 ("fe80::1"), whose last group is not a port.
  QString host = address;
  QString portText;
  const qsizetype bracket = address.lastIndexOf(u']');
  if (address.contains(u'[') || bracket >= 0) {
    // One pair of brackets around the whole address, with something inside: "[::1]".
    const bool wellFormed =
        address.startsWith(u'[') && address.count(u'[') == 1 && address.count(u']') == 1 && bracket > 1;
    if (!wellFormed) return std::nullopt;
    host = address.left(bracket + 1);
    const QString rest = address.mid(bracket + 1);
    if (!rest.isEmpty()) {
      if (!rest.startsWith(u':')) return std::nullopt;
      portText = rest.mid(1);
      if (portText.isEmpty()) return std::nullopt;
    }
  } else if (address.count(u':') == 1) {
    const qsizetype colon = address.indexOf(u':');
    host = address.left(colon);
    portText = address.mid(colon + 1);
    if (portText.isEmpty()) return std::nullopt;
  }
  if (host.isEmpty()) return std::nullopt;
  int port = 22;
  if (!portText.isEmpty()) {
    if (!portPattern.match(portText).hasMatch()) return std::nullopt;
    port = portText.toInt();
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return DirectEndpoint{host, port, match.captured(1)};
}

}  // namespace quorindal
