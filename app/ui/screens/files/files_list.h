#pragma once

// The file manager's list: a dense list of entries whose rows drag their paths, and which shows
// the folder a drag hovers.

#include "ssh/files/file_item.h"
#include "ui/widgets/vo_dense_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

namespace quorindal {

// The MIME type of entries dragged inside the file manager: their paths.
inline constexpr const char* kFilePathsMime = "application/x-quorindal-file-paths";
// Who started that drag: a secret of this process and the list it left. Another program can
// offer a drag of our format; without the secret it moves nothing on the pane's host, and a
// drag from another pane (another host) does not land here either.
inline constexpr const char* kFileDragOriginMime = "application/x-quorindal-file-drag-origin";
QMimeData* filePathsMime(const QStringList& paths, const QByteArray& origin);
// The paths of a drag of entries that `origin` started; none for any other drag.
std::optional<QStringList> filePathsOf(const QMimeData* mime, const QByteArray& origin);

class FilesList : public VoDenseList<FileItem> {
  Q_OBJECT

 public:
  explicit FilesList(QWidget* parent = nullptr);

  // What a drag of a row carries; none switches dragging off (touch).
  void setPayload(std::function<QStringList(const QString& row)> payload) { payload_ = std::move(payload); }
  // The folder row drawn as the drop target, or none.
  void setHighlighted(std::optional<QString> path);
  const std::optional<QString>& highlighted() const { return highlighted_; }
  // The on-screen rectangle of a shown row, in this widget's coordinates; empty when not laid out.
  QRect rowRect(const QString& path) const;
  // The text a shown row has in a column; empty for a row not shown.
  QString shownText(const QString& row, int column) const;
  // The row under a point of this widget, if any.
  std::optional<QString> rowAt(QPoint position) const;
  const FileItem* itemAt(QPoint position) const;
  // The rows a drag of ours has left behind (drawn faded while it lasts).
  const QStringList& dragged() const { return dragged_; }
  // What this list's drags carry as their origin (kFileDragOriginMime); unique to the list.
  const QByteArray& dragOrigin() const { return origin_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void startDrag(const QString& row);

  std::function<QStringList(const QString&)> payload_;
  std::optional<QString> highlighted_;
  std::optional<QString> pressRow_;
  QPoint pressPosition_;
  QStringList dragged_;
  QByteArray origin_;
};

}  // namespace quorindal
