/*
 * Adds dragging to the dense list: a left press remembers its row, a long enough move turns it
 * into a QDrag, and paintEvent() marks the dragged row and the hovered folder on top of the normal
 * rows. The payload is a serialized path list plus an origin made of a process secret and a number
 * for the list. filePathsOf() is the receiving side and gives paths back only if the origin
 * matches. Mouse positions arrive in viewport coordinates, whereas rowAt() and itemAt() take
 * widget coordinates, so callers have to map between them.
 */
#include "ui/screens/files/files_list.h"

#include "core/file_name_text.h"
#include "ssh/files/file_kinds.h"
#include "ssh/files/sftp_paths.h"
#include "ui/theme/brand_mark.h"
#include "ui/theme/file_glyphs.h"
#include "ui/theme/file_kind_icon.h"
#include "ui/theme/vo.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>

namespace quorindal {

namespace {

// The most paths one drag may carry, so a pasted payload stays small.
constexpr int kMaxDraggedPaths = 100000;

// Known to this process alone: a drag that carries it started here.
const QByteArray& processDragSecret() {
  // Made on first use and then kept for the life of the process. The 16 random bytes are filled as
  // four 32-bit words and become 32 hex characters.
  static const QByteArray secret = [] {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
  }();
  return secret;
}

// The counter gives each list its own suffix, /1 for the first and /2 for the next, so two lists
// in one process refuse each other's drags. It is atomic, so simultaneous calls still get
// different numbers.
QByteArray newDragOrigin() {
  static std::atomic<quint64> lists{0};
  return processDragSecret() + '/' + QByteArray::number(++lists);
}

}  // namespace

// The caller owns the result; startDrag() passes it to the QDrag. The stream holds the count
// followed by the strings, and filePathsOf() reads it in that order, so the two must change
// together.
QMimeData* filePathsMime(const QStringList& paths, const QByteArray& origin) {
  auto* mime = new QMimeData;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << paths;
  mime->setData(QString::fromLatin1(kFilePathsMime), bytes);
  mime->setData(QString::fromLatin1(kFileDragOriginMime), origin);
  return mime;
}

std::optional<QStringList> filePathsOf(const QMimeData* mime, const QByteArray& origin) {
  if (!mime || !mime->hasFormat(QString::fromLatin1(kFilePathsMime))) return std::nullopt;
  // An empty origin matches nothing. Without this test, a receiver with no origin set would accept
  // data that lacks the origin format, since that also reads as empty.
  if (origin.isEmpty() || mime->data(QString::fromLatin1(kFileDragOriginMime)) != origin) return std::nullopt;
  QDataStream in(mime->data(QString::fromLatin1(kFilePathsMime)));
  qint32 count = 0;
  in >> count;
  // The count comes from the data itself, so it is bounded before the loop relies on it. A count
  // of 0 gives an empty list, which is not the same as none.
  if (count < 0 || count > kMaxDraggedPaths) return std::nullopt;
  QStringList paths;
  for (qint32 i = 0; i < count; ++i) {
    QString path;
    in >> path;
    // One bad entry refuses the whole payload: a stream that ends early, or a path that is not
    // absolute. A part of the list is never returned.
    if (in.status() != QDataStream::Ok || !path.startsWith(QLatin1Char('/'))) return std::nullopt;
    paths.append(path);
  }
  return paths;
}

FilesList::FilesList(QWidget* parent) : VoDenseList<FileItem>(parent), origin_(newDragOrigin()) {}

void FilesList::setHighlighted(std::optional<QString> path) {
  if (path == highlighted_) return;
  highlighted_ = std::move(path);
  viewport()->update();
}

QRect FilesList::rowRect(const QString& path) const {
  const std::vector<VoListEntry>& shown = entries();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].isGroup || shown[i].id != path) continue;
    // A row scrolled out of view has no overlap with the viewport and gives an empty rectangle;
    // one that is cut off gives its visible part.
    const QRect rect = entryRect(int(i)).intersected(viewport()->rect());
    if (rect.isEmpty()) return {};
    return rect.translated(viewport()->mapTo(this, QPoint(0, 0)));
  }
  return {};
}

QString FilesList::shownText(const QString& row, int column) const {
  for (const VoListEntry& entry : entries()) {
    if (!entry.isGroup && entry.id == row) return cellText(entry, column).text;
  }
  return {};
}

std::optional<QString> FilesList::rowAt(QPoint position) const {
  const FileItem* item = itemAt(position);
  return item ? std::optional<QString>(item->path) : std::nullopt;
}

const FileItem* FilesList::itemAt(QPoint position) const {
  // Straight from the row height: a drag asks on every move, over folders of any size.
  const QPoint inViewport = viewport()->mapFrom(this, position);
  if (!viewport()->rect().contains(inViewport)) return nullptr;
  // Relies on entries of equal height, group lines included. With a height of 28, a scroll offset
  // of 56 and y 10, the result is 66 / 28 = 2, the third entry. The max() guards against dividing
  // by zero.
  const int index = (inViewport.y() + scrollOffset()) / std::max(1, itemHeight());
  const std::vector<VoListEntry>& shown = entries();
  if (index < 0 || index >= int(shown.size()) || shown[std::size_t(index)].isGroup) return nullptr;
  return &rowOf(shown[std::size_t(index)]);
}

void FilesList::paintEvent(QPaintEvent* event) {
  VoDenseList<FileItem>::paintEvent(event);
  if (dragged_.isEmpty() && !highlighted_) return;
  const Vo vo = Vo::of(this);
  QPainter painter(viewport());
  const std::vector<VoListEntry>& shown = entries();
  // Only the rows in view: a folder may hold tens of thousands.
  const int h = std::max(1, itemHeight());
  const int first = std::max(0, scrollOffset() / h);
  // With a height of 28, an offset of 56 and a viewport of 280, rows 2 to 12 are visited. The last
  // may lie just below the edge, which costs one clipped row.
  const int last = std::min(int(shown.size()) - 1, (scrollOffset() + viewport()->height()) / h);
  for (int i = first; i <= last; ++i) {
    if (shown[std::size_t(i)].isGroup) continue;
    const QRect rect = entryRect(i);
    // The rows are already painted, so a wash of the surface colour at 60 percent makes them look
    // faded.
    if (dragged_.contains(shown[std::size_t(i)].id)) painter.fillRect(rect, voWithAlpha(vo.colors.surface, 0.6));
    if (highlighted_ && *highlighted_ == shown[std::size_t(i)].id) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(vo.colors.ink, 1));
      painter.drawRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
  }
}

void FilesList::mousePressEvent(QMouseEvent* event) {
  // Cleared on each press, so a press of another button or beside the rows leaves no old row for a
  // later move to drag.
  pressRow_.reset();
  if (event->button() == Qt::LeftButton && payload_) {
    pressRow_ = rowAt(viewport()->mapTo(this, event->position().toPoint()));
    pressPosition_ = event->position().toPoint();
  }
  VoDenseList<FileItem>::mousePressEvent(event);
}

void FilesList::mouseMoveEvent(QMouseEvent* event) {
  if (pressRow_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
    const QString row = *pressRow_;
    // Cleared before the drag, whose exec() runs its own event loop: a later move must not start a
    // second drag from the same press.
    pressRow_.reset();
    startDrag(row);
    return;
  }
  VoDenseList<FileItem>::mouseMoveEvent(event);
}

// Paints the chip, then blocks in exec() until the drag ends. Called with payload_ set, which
// mousePressEvent() checks before it remembers a row.
void FilesList::startDrag(const QString& row) {
  const QStringList paths = payload_(row);
  const Vo vo = Vo::of(this);
  // The chip under the pointer: the kind icon and the name.
  const QString name = SftpPaths::baseName(row);
  const QString shownName = shownFileName(name);
  bool isDir = false;
  bool isLink = false;
  QString mode;
  const std::vector<VoListEntry>& shown = entries();
  for (const VoListEntry& entry : shown) {
    if (!entry.isGroup && entry.id == row) {
      const FileItem& item = rowOf(entry);
      isDir = item.isDir, isLink = item.isLink, mode = item.modeText;
    }
  }
  const QFont font = vo.type.mono().font();
  const int textWidth = QFontMetrics(font).horizontalAdvance(shownName);
  // Logical size times the screen's ratio: a name 100 wide gives 136 by 24, and at ratio 2 a
  // pixmap of 272 by 48. The ratio set next lets the painter go on in logical units.
  QPixmap chip(QSize(textWidth + 36, 24) * devicePixelRatioF());
  chip.setDevicePixelRatio(devicePixelRatioF());
  chip.fill(Qt::transparent);
  {
    // The scope ends the painter before the pixmap is used for the drag.
    QPainter painter(&chip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(vo.colors.line);
    painter.setBrush(vo.colors.raised);
    painter.drawRoundedRect(QRectF(0.5, 0.5, textWidth + 35, 23), 6, 6);
    const FileKindInfo info = FileKinds::classify(name, isDir, isLink, mode);
    painter.save();
    painter.translate(8, 5.5);
    painter.setTransform(brandMarkTransform(QSizeF(13, 13)), true);
    painter.fillPath(fileGlyphPath(fileKindGlyph(info.kind, false, false)), fileKindColor(info, vo.colors));
    painter.restore();
    painter.setFont(font);
    painter.setPen(vo.colors.ink);
    painter.drawText(QRectF(26, 0, textWidth + 4, 24), Qt::AlignVCenter, shownName);
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(filePathsMime(paths, origin_));
  drag->setPixmap(chip);
  drag->setHotSpot(QPoint(0, 0));
  // Set only around exec(), with a repaint on both sides, so the fading lasts exactly as long as
  // the drag.
  dragged_ = {row};
  viewport()->update();
  drag->exec(Qt::MoveAction);
  dragged_.clear();
  viewport()->update();
}

}  // namespace quorindal
