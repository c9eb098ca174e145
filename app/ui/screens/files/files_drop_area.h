#pragma once

// The list area of the file manager as a drop target: entries of ours dragged onto a folder row
// move there; files from the desktop upload into the folder row under the pointer or into the
// shown folder, with a hint over the area while no row is under the pointer.

#include "ui/screens/files/file_choices.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace quorindal {

class VoDropHint;

class FilesDropArea : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    // The folder row under a point of the area, if any.
    std::function<std::optional<QString>(QPoint)> folderUnder;
    // Whether entries of ours may be dropped on a folder row.
    std::function<bool(const QStringList& payload, const QString& folder)> accepts;
    std::function<void(QStringList payload, QString folder)> onMove;
    std::function<void(QList<DesktopDropItem> items, std::optional<QString> folder)> onDesktopDrop;
    // The folder row to highlight changed (none: no row).
    std::function<void(std::optional<QString>)> onHighlight;
    // The origin of this pane's own drags: entries of any other drag are refused.
    QByteArray dragOrigin;
  };

  explicit FilesDropArea(QWidget* content, QWidget* parent = nullptr);

  void setActions(Actions actions) { actions_ = std::move(actions); }
  // The folder the hint names.
  void setHintPath(const QString& path);

  bool desktopDragging() const { return dragging_; }
  const std::optional<QString>& folderUnderPointer() const { return folderUnder_; }
  QWidget* hint() const;
  // The hint's opacity, 0 when hidden.
  double hintOpacity() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setFolderUnder(std::optional<QString> folder);
  void endDrag();
  void applyHint();

  QWidget* content_;
  VoDropHint* hint_;
  Actions actions_;
  bool dragging_ = false;
  std::optional<QString> folderUnder_;
};

// The local files a drop carries; other items (addresses that are not files) are left out.
QList<DesktopDropItem> desktopItemsOf(const QMimeData* mime);

}  // namespace quorindal
