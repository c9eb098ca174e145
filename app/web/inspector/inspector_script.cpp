/*
 * Reads the script from the Qt resources on first use; a failed read leaves the text empty.
 */
#include "web/inspector/inspector_script.h"

#include <QFile>

namespace quorindal {

const QString& inspectorScript() {
  static const QString text = [] {
    QFile file(QStringLiteral(":/web/inspector_script.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }();
  return text;
}

}  // namespace quorindal
