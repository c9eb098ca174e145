#include "ui/screens/files/files_drop_area.h"

#include "ui/screens/files/files_list.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_text.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorindal {

namespace {

// The hint's face: the surface at 85 % with a full-ink border.
class DropHint : public QWidget {
 public:
  using QWidget::QWidget;
  double opacity = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (opacity <= 0) return;
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(vo.colors.ink, 1.5));
    painter.setBrush(voWithAlpha(vo.colors.surface, 0.85));
    painter.drawRoundedRect(QRectF(rect()).adjusted(6.75, 6.75, -6.75, -6.75), 6, 6);
  }
};

}  // namespace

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
    : QWidget(parent), content_(content), hint_(new DropHint(this)), fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("files-drop-area"));
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content_);
  hint_->setObjectName(QStringLiteral("files-drop-hint"));
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* hintColumn = new QVBoxLayout(hint_);
  hintText_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.bodyStrong(); }, hint_);
  hintText_->setAlignment(Qt::AlignCenter);
  hintColumn->addWidget(hintText_, 0, Qt::AlignCenter);
  hint_->hide();
  fade_->setEasingCurve(QEasingCurve::OutCubic);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    auto* face = static_cast<DropHint*>(hint_);
    face->opacity = value.toDouble();
    hintText_->setVisible(face->opacity > 0);
    face->setVisible(face->opacity > 0);
    face->update();
  });
}

QWidget* FilesDropArea::hint() const { return hint_; }

double FilesDropArea::hintOpacity() const { return static_cast<DropHint*>(hint_)->opacity; }

void FilesDropArea::setHintPath(const QString& path) { hintText_->setText(path); }

void FilesDropArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  hint_->setGeometry(rect());
}

void FilesDropArea::applyHint() {
  const double target = dragging_ && !folderUnder_ ? 1.0 : 0.0;
  auto* face = static_cast<DropHint*>(hint_);
  const int duration = Vo::of(this).motion.duration(160);
  fade_->stop();
  if (duration == 0) {
    fade_->setStartValue(target);
    fade_->setEndValue(target);
    face->opacity = target;
    face->setVisible(target > 0);
    hintText_->setVisible(target > 0);
    face->raise();
    face->update();
    return;
  }
  face->raise();
  face->show();
  fade_->setDuration(duration);
  fade_->setStartValue(face->opacity);
  fade_->setEndValue(target);
  fade_->start();
}

void FilesDropArea::setFolderUnder(std::optional<QString> folder) {
  if (folder == folderUnder_) return;
  folderUnder_ = std::move(folder);
  if (actions_.onHighlight) actions_.onHighlight(folderUnder_);
  applyHint();
}

void FilesDropArea::endDrag() {
  dragging_ = false;
  setFolderUnder(std::nullopt);
  if (actions_.onHighlight) actions_.onHighlight(std::nullopt);
  applyHint();
}

void FilesDropArea::dragEnterEvent(QDragEnterEvent* event) {
  if (filePathsOf(event->mimeData())) {
    // Ours: taken only over a folder row that accepts it (decided as the pointer moves).
    event->acceptProposedAction();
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
  applyHint();
}

void FilesDropArea::dragMoveEvent(QDragMoveEvent* event) {
  const std::optional<QString> folder =
      actions_.folderUnder ? actions_.folderUnder(event->position().toPoint()) : std::nullopt;
  if (const std::optional<QStringList> payload = filePathsOf(event->mimeData())) {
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
  if (const std::optional<QStringList> payload = filePathsOf(event->mimeData())) {
    endDrag();
    if (!folder || !actions_.accepts || !actions_.accepts(*payload, *folder)) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
    if (actions_.onMove) actions_.onMove(*payload, *folder);
    return;
  }
  const std::optional<QString> target = folderUnder_ ? folderUnder_ : folder;
  endDrag();
  event->acceptProposedAction();
  if (actions_.onDesktopDrop) actions_.onDesktopDrop(desktopItemsOf(event->mimeData()), target);
}

}  // namespace quorindal
