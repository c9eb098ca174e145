#include "db/db_host_lookup.h"

#include "db/db_exception.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QPromise>

#include <memory>

namespace quorindal {

QCoro::Task<QString> lookUpDbHost(QString host) {
  if (QHostAddress literal; literal.setAddress(host)) co_return literal.toString();
  auto promise = std::make_shared<QPromise<QHostInfo>>();
  QFuture<QHostInfo> answer = promise->future();
  promise->start();
  QHostInfo::lookupHost(host, QCoreApplication::instance(), [promise](const QHostInfo& info) {
    promise->addResult(info);
    promise->finish();
  });
  const QHostInfo info = co_await answer;
  // IPv4 first: servers commonly listen on it alone.
  for (const QHostAddress& address : info.addresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) co_return address.toString();
  }
  if (!info.addresses().isEmpty()) co_return info.addresses().first().toString();
  throw DbException(QStringLiteral("network"), QStringLiteral("could not resolve host name \"%1\"").arg(host));
}

}  // namespace quorindal
