#pragma once

#include <QString>

namespace quorindal {

// The store this build is distributed through; fixed at build time. Local terminals do not
// exist on the apple channel.
enum class StoreChannel { apple, google, direct };

// Trimmed and lower-cased: "apple" and "google" select those channels, anything else is direct.
StoreChannel parseStoreChannel(const QString& value);
// This build's channel.
StoreChannel currentStoreChannel();
QString storeChannelName(StoreChannel channel);

}  // namespace quorindal
