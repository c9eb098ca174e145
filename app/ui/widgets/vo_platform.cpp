#include "ui/widgets/vo_platform.h"

#include <QSysInfo>

namespace quorindal {

QString primaryModifierLabelFor(const QString& platform) {
  return platform == QLatin1String("macos") || platform == QLatin1String("ios") ? QStringLiteral("Cmd")
                                                                                : QStringLiteral("Ctrl");
}

bool isApplePlatform(const QWidget*) {
  const QString os = QSysInfo::productType();
  return os == QLatin1String("macos") || os == QLatin1String("osx") || os == QLatin1String("ios");
}

QString primaryModifierLabel(const QWidget* context) {
  return isApplePlatform(context) ? QStringLiteral("Cmd") : QStringLiteral("Ctrl");
}

}  // namespace quorindal
