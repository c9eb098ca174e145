#pragma once

#include <QString>
#include <QStringList>

namespace quorindal {

// The name of a new draft among the drafts already open: `name` itself when free, else
// "untitled 2.txt", "untitled 3.txt" … (the number before the last dot), or "Makefile 2",
// ".env 2" for names without an extension.
QString uniqueDraftName(const QString& name, const QStringList& taken);

}  // namespace quorindal
