#pragma once

// The identity of the running build, as About shows it and the release check sends it.

#include "core/store_channel.h"

#include <QString>

namespace quorindal {

struct AppBuildInfo {
  QString version;
  int build = 0;
  QString platform;
  StoreChannel channel = StoreChannel::direct;

  // "1.0.29 (30)".
  QString display() const { return version + QStringLiteral(" (") + QString::number(build) + QLatin1Char(')'); }

  // This build: the project's version and build number on Linux, in this build's channel.
  static const AppBuildInfo& compiled();

  bool operator==(const AppBuildInfo&) const = default;
};

}  // namespace quorindal
