/*
 * Builds the running program's identity once, from build-time defines and the store channel, and
 * shares it.
 */
#include "core/app_updates/app_build_info.h"

namespace quorindal {

const AppBuildInfo& AppBuildInfo::compiled() {
  static const AppBuildInfo info{QStringLiteral(QUORINDAL_VERSION), QUORINDAL_BUILD_NUMBER, QStringLiteral("linux"),
                                 currentStoreChannel()};
  return info;
}

}  // namespace quorindal
