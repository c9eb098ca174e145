#pragma once

// The addresses the system asks the application to open: those of the first launch, then those
// handed over by later launches. Vault export files go to the queue the vault screens take them
// from; every other address is ignored.

#include <QList>
#include <QObject>
#include <QUrl>

namespace quorindal {

class VaultFileOpens;

class DeepLinkHandler : public QObject {
  Q_OBJECT

 public:
  explicit DeepLinkHandler(VaultFileOpens& opens, QObject* parent = nullptr);

  // The first launch's own addresses, then every address `stream` announces, in arrival order.
  // A later attach replaces the earlier stream.
  template <class Source, class Signal>
  void attach(const QList<QUrl>& initial, Source* stream, Signal signal) {
    for (const QUrl& url : initial) handle(url);
    QObject::disconnect(subscription_);
    subscription_ = connect(stream, signal, this, [this](const QList<QUrl>& urls) {
      for (const QUrl& url : urls) handle(url);
    });
  }

  void handle(const QUrl& url);

 private:
  VaultFileOpens& opens_;
  QMetaObject::Connection subscription_;
};

}  // namespace quorindal
