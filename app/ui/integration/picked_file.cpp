#include "ui/integration/picked_file.h"

#include <QFile>
#include <QFileInfo>

namespace quorindal {

PickedTextFile readPickedFile(const QString& path, qint64 maxBytes) {
  const QFileInfo info(path);
  // Devices and pipes report no size and may never end: only plain files are read.
  if (!info.isFile()) throw PickedFileException("not a plain file: " + path.toStdString());
  if (info.size() > maxBytes) throw PickedFileException("file too large: " + path.toStdString());
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw PickedFileException("cannot open " + path.toStdString());
  // The file may have grown since its size was read.
  QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) throw PickedFileException("cannot read " + path.toStdString());
  if (bytes.size() > maxBytes) throw PickedFileException("file too large: " + path.toStdString());
  return {info.fileName(), std::move(bytes)};
}

}  // namespace quorindal
