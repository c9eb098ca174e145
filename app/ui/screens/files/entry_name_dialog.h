#pragma once

// Asking for one entry name (a new folder, a new name) and for a file name split into a name and
// an extension, with the editor language the name implies.

#include "l10n/follow_text.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace quorindal {

// Not empty, not "." or "..", no "/" and no NUL; callers trim first.
bool isValidEntryName(const QString& name);
// The stem and the extension after the last dot of the last segment; a leading dot starts no
// extension (".env", "dir/.bashrc").
std::pair<QString, QString> splitFileName(const QString& name);
// The part of `initial` the name field selects at first: up to the last dot, unless the dot
// leads the name.
int entryNameSelectionEnd(const QString& initial);

// The trimmed name, or none when cancelled.
QCoro::Task<std::optional<QString>> askEntryName(QWidget* context, const Text& title, QString initial = {});

struct FileNameOptions {
  QString initial;
  Words helper;        // none: no helper line
  Words confirmLabel;  // none: "Done"
  bool allowPath = false;
};
// The full name (name, ".", extension), or none when cancelled.
QCoro::Task<std::optional<QString>> askFileName(QWidget* context, const Text& title, FileNameOptions options = {});
// The full name the two fields give: trimmed, the extension without leading dots.
QString fullFileName(const QString& name, const QString& extension);
// The extensions the file name dialog offers, in menu order.
const QStringList& offeredExtensions();

}  // namespace quorindal
