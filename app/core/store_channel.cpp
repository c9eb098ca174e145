#include "core/store_channel.h"

// The build's channel; this desktop build is distributed directly.
#ifndef QUORINDAL_STORE_CHANNEL
#define QUORINDAL_STORE_CHANNEL "direct"
#endif

namespace quorindal {

StoreChannel parseStoreChannel(const QString& value) {
  const QString word = value.trimmed().toLower();
  if (word == QLatin1String("apple")) return StoreChannel::apple;
  if (word == QLatin1String("google")) return StoreChannel::google;
  return StoreChannel::direct;
}

StoreChannel currentStoreChannel() {
  static const StoreChannel channel = parseStoreChannel(QStringLiteral(QUORINDAL_STORE_CHANNEL));
  return channel;
}

QString storeChannelName(StoreChannel channel) {
  switch (channel) {
    case StoreChannel::apple:
      return QStringLiteral("apple");
    case StoreChannel::google:
      return QStringLiteral("google");
    case StoreChannel::direct:
      break;
  }
  return QStringLiteral("direct");
}

}  // namespace quorindal
