/*
 * Gathers this computer's host name, IPv4 addresses and authorized_keys text from the system. The
 * name and address queries only collect raw data and leave the rules to static functions, which
 * need no real network to run. Reading the keys and removing lines from them both go through
 * device_, which knows where the file is.
 */
#include "ssh/local/system_local_share.h"

#include "core/tailscale.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace quorindal {
namespace {

// authorized_keys is a few lines; a huge one is not read into memory.
constexpr qint64 kMaxAuthorizedKeysBytes = 4 * 1024 * 1024;

// Hosts pick these addresses for themselves when no DHCP server answers, and routers do not
// forward them.
bool isLinkLocal(const QHostAddress& address) {
  return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

}  // namespace

// "studio.local" gives "studio"; a bare ".local" is cut to nothing and gives "this-device".
QString SystemLocalShare::hostnameFrom(QString systemName) {
  if (systemName.endsWith(QStringLiteral(".local"))) systemName.chop(6);
  return systemName.isEmpty() ? QStringLiteral("this-device") : systemName;
}

QString SystemLocalShare::hostname() const { return hostnameFrom(QHostInfo::localHostName()); }

QStringList SystemLocalShare::ipv4AddressesOf(const QList<QList<QHostAddress>>& interfaces) {
  QStringList plain;
  QStringList tailscale;
  for (const QList<QHostAddress>& addresses : interfaces) {
    for (const QHostAddress& address : addresses) {
      if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || isLinkLocal(address)) continue;
      const QString text = address.toString();
      (isTailscaleAddress(text) ? tailscale : plain).append(text);
    }
  }
  return plain + tailscale;
}

QCoro::Task<QStringList> SystemLocalShare::ipv4Addresses() {
  QList<QList<QHostAddress>> interfaces;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    QList<QHostAddress> addresses;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) addresses.append(entry.ip());
    interfaces.append(addresses);
  }
  co_return ipv4AddressesOf(interfaces);
}

QCoro::Task<QString> SystemLocalShare::readAuthorizedKeys() {
  QFile file(device_.authorizedKeysPath());
  // A file that cannot be opened and one over the cap both give an empty text, not an error.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAuthorizedKeysBytes) co_return QString();
  // The cap holds here too, as the file can grow after its size was checked.
  co_return QString::fromUtf8(file.read(kMaxAuthorizedKeysBytes));
}

QCoro::Task<void> SystemLocalShare::removeAuthorizedLines(std::function<bool(const QString&)> select) {
  QCoro::Task<int> removing = device_.removeAuthorizedLines(std::move(select));
  co_await std::move(removing);
}

}  // namespace quorindal
