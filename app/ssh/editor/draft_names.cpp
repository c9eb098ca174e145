#include "ssh/editor/draft_names.h"

namespace quorindal {

QString uniqueDraftName(const QString& name, const QStringList& taken) {
  QString candidate = name;
  const qsizetype dot = name.lastIndexOf(u'.');
  for (int n = 2; taken.contains(candidate); ++n) {
    const QString number = QStringLiteral(" ") + QString::number(n);
    // A leading dot (".env") starts the name, not an extension.
    candidate = dot >= 1 ? name.left(dot) + number + name.mid(dot) : name + number;
  }
  return candidate;
}

}  // namespace quorindal
