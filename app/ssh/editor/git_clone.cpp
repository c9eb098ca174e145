#include "ssh/editor/git_clone.h"

namespace quorindal {

QString GitClone::quote(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString GitClone::shellPath(const QString& path) {
  if (path == QLatin1String("~")) return QStringLiteral("\"$HOME\"");
  if (path.startsWith(QLatin1String("~/"))) return QStringLiteral("\"$HOME\"/") + quote(path.mid(2));
  return quote(path);
}

}  // namespace quorindal
