/*
 * Wraps the list area and sorts incoming drags into two kinds. Entries of the pane carry its
 * origin and are taken only over a folder row that accepts them; local files from the desktop are
 * taken anywhere in the area. For the second kind dragging_ and folderUnder_ hold the state that
 * drives the hint, and endDrag() resets it on leave and on drop. What a row is, what it accepts
 * and what a drop does come from the Actions callbacks, each of which may be empty.
 */
#include "ui/screens/files/files_drop_area.h"

#include "ui/screens/files/files_list.h"
#include "ui/widgets/vo_drop_hint.h"
#include "ui/widgets/vo_text.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace quorindal {

// Null data or data without URLs gives an empty list, which dragEnterEvent reads as not a desktop
// drag. A drop of one local file and one web address gives one item.
QList<DesktopDropItem> desktopItemsOf(const QMimeData* mime) {
  QList<DesktopDropItem> items;
  if (!mime || !mime->hasUrls()) return items;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty())
      items.append({url.toLocalFile(), std::nullopt, std::nullopt});
  }
  return items;
}

FilesDropArea::FilesDropArea(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), hint_(new VoDropHint(6.75, 0.85, this)) {
  setObjectName(QStringLiteral("files-drop-area"));
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content_);
  hint_->setObjectName(QStringLiteral("files-drop-hint"));
}

QWidget* FilesDropArea::hint() const { return hint_; }

double FilesDropArea::hintOpacity() const { return hint_->opacity(); }

void FilesDropArea::setHintPath(const QString& path) { hint_->text()->setText(path); }

void FilesDropArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The hint lies over the content outside the layout, so its geometry has to follow the area by
  // hand.
  hint_->setGeometry(rect());
}

void FilesDropArea::applyHint() { hint_->fadeTo(dragging_ && !folderUnder_); }

void FilesDropArea::setFolderUnder(std::optional<QString> folder) {
  if (folder == folderUnder_) return;
  folderUnder_ = std::move(folder);
  if (actions_.onHighlight) actions_.onHighlight(folderUnder_);
  applyHint();
}

void FilesDropArea::endDrag() {
  dragging_ = false;
  setFolderUnder(std::nullopt);
  // Entries of the pane highlight rows without touching folderUnder_, so setFolderUnder() may see
  // no change and return early. This call clears their highlight too.
  if (actions_.onHighlight) actions_.onHighlight(std::nullopt);
  applyHint();
}

void FilesDropArea::dragEnterEvent(QDragEnterEvent* event) {
  if (filePathsOf(event->mimeData(), actions_.dragOrigin)) {
    // Ours: taken only over a folder row that accepts it (decided as the pointer moves).
    event->acceptProposedAction();
    // Qt sends no moves to a widget that refused the enter, hence the acceptance above. This
    // made-up move sets the highlight at once; its own answer is not copied back.
    QDragMoveEvent move(event->position().toPoint(), event->possibleActions(), event->mimeData(), event->buttons(),
                        event->modifiers());
    dragMoveEvent(&move);
    return;
  }
  if (desktopItemsOf(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  dragging_ = true;
  setFolderUnder(actions_.folderUnder ? actions_.folderUnder(event->position().toPoint()) : std::nullopt);
  // Needed although setFolderUnder() also calls it: with no row before and none now, that method
  // returns before showing the hint.
  applyHint();
}

void FilesDropArea::dragMoveEvent(QDragMoveEvent* event) {
  const std::optional<QString> folder =
      actions_.folderUnder ? actions_.folderUnder(event->position().toPoint()) : std::nullopt;
  if (const std::optional<QStringList> payload = filePathsOf(event->mimeData(), actions_.dragOrigin)) {
    const bool accepted = folder && actions_.accepts && actions_.accepts(*payload, *folder);
    if (actions_.onHighlight) actions_.onHighlight(accepted ? folder : std::nullopt);
    if (accepted) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
    return;
  }
  event->acceptProposedAction();
  setFolderUnder(folder);
}

void FilesDropArea::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  endDrag();
}

void FilesDropArea::dropEvent(QDropEvent* event) {
  const std::optional<QString> folder =
      actions_.folderUnder ? actions_.folderUnder(event->position().toPoint()) : std::nullopt;
  if (const std::optional<QStringList> payload = filePathsOf(event->mimeData(), actions_.dragOrigin)) {
    endDrag();
    if (!folder || !actions_.accepts || !actions_.accepts(*payload, *folder)) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
    if (actions_.onMove) actions_.onMove(*payload, *folder);
    return;
  }
  // Read before endDrag() clears it. The row last highlighted wins over the one under the drop
  // point, so the files go where the user was shown.
  const std::optional<QString> target = folderUnder_ ? folderUnder_ : folder;
  endDrag();
  event->acceptProposedAction();
  if (actions_.onDesktopDrop) actions_.onDesktopDrop(desktopItemsOf(event->mimeData()), target);
}

}  // namespace quorindal
