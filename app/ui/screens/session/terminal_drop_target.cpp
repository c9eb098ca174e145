/*
 * Wraps a terminal widget so that files can be dropped on it, and shows a fading hint while a drag
 * is over it. Entering and leaving drive the hint through setHovering. A drop on a local session
 * becomes one line of quoted paths sent as typed text; on any other session nothing is sent, and
 * the hint has told the user why.
 */
#include "ui/screens/session/terminal_drop_target.h"

#include "l10n/localization_scope.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/screens/session/terminal_upload_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_text.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorindal {

// Single quotes keep a POSIX shell from expanding anything inside, but cannot hold a single quote
// themselves. Each one therefore closes the quoting, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
QString shellQuotePath(const QString& path) {
  QString quoted = path;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Skips blank paths and ends with a space, so the user can go on typing. With no usable path the
// result is empty, which dropEvent takes as nothing to send.
QString TerminalDropTarget::lineFor(const QStringList& paths) {
  QStringList quoted;
  for (const QString& path : paths) {
    if (!path.trimmed().isEmpty()) quoted.append(quote(path));
  }
  return quoted.isEmpty() ? QString() : quoted.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

namespace {

// The hint's face over the terminal: 12 in from its edges, the surface at 88 %, an ink border.
class DropHintFace : public QWidget {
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
    painter.setBrush(voWithAlpha(vo.colors.surface, 0.88));
    // The inset is 12 plus half of the 1.5 pen, which puts the border's outer side exactly at 12.
    painter.drawRoundedRect(QRectF(rect()).adjusted(12.75, 12.75, -12.75, -12.75), 6, 6);
  }
};

}  // namespace

TerminalDropTarget::TerminalDropTarget(std::shared_ptr<TerminalSession> session, QWidget* child, QWidget* parent)
    : QWidget(parent),
      session_(std::move(session)),
      child_(child),
      hint_(new DropHintFace(this)),
      fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("terminal-drop-target"));
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(child_);
  hint_->setObjectName(QStringLiteral("terminal-drop-hint"));
  // The hint lies over the terminal, so clicks have to pass through it.
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* hintColumn = new QVBoxLayout(hint_);
  hintColumn->setContentsMargins(28, 28, 28, 28);
  hintText_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.bodyStrong(); }, hint_);
  hintText_->setObjectName(QStringLiteral("terminal-drop-text"));
  hintText_->setAlignment(Qt::AlignCenter);
  voWrapping(hintText_);
  hintColumn->addWidget(hintText_, 0, Qt::AlignCenter);
  hint_->hide();
  const bool local = dynamic_cast<LocalTerminalSession*>(session_.get()) != nullptr;
  followLanguage(this, [this, local](const AppLocalizations& t) {
    hintText_->setText(t.text(local ? terminal_upload_texts::dropLocal : terminal_upload_texts::dropRemote));
  });
  fade_->setEasingCurve(QEasingCurve::OutCubic);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    auto* face = static_cast<DropHintFace*>(hint_);
    face->opacity = value.toDouble();
    // Hidden once the fade has reached zero, not when it starts.
    face->setVisible(face->opacity > 0);
    face->update();
  });
}

double TerminalDropTarget::hintOpacity() const { return static_cast<DropHintFace*>(hint_)->opacity; }

void TerminalDropTarget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The hint is outside the layout, so it has to follow the size by hand.
  hint_->setGeometry(rect());
}

void TerminalDropTarget::setHovering(bool on) {
  hovering_ = on;
  auto* face = static_cast<DropHintFace*>(hint_);
  const double target = on ? 1.0 : 0.0;
  const int duration = Vo::of(this).motion.duration(160);
  // A fade still running would overwrite the opacity set below. The new one starts from the
  // current value, so a quick leave and return does not flicker.
  fade_->stop();
  face->raise();
  if (duration == 0) {
    face->opacity = target;
    face->setVisible(on);
    face->update();
    return;
  }
  face->show();
  fade_->setDuration(duration);
  fade_->setStartValue(face->opacity);
  fade_->setEndValue(target);
  fade_->start();
}

void TerminalDropTarget::dragEnterEvent(QDragEnterEvent* event) {
  // Always a drop zone: a remote terminal takes the drop only to say why nothing happens.
  event->acceptProposedAction();
  setHovering(true);
}

void TerminalDropTarget::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  setHovering(false);
}

void TerminalDropTarget::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the hint has to be dismissed here.
  setHovering(false);
  event->acceptProposedAction();
  if (!dynamic_cast<LocalTerminalSession*>(session_.get())) return;
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  const QString line = lineFor(paths);
  // No newline is added, so the paths wait on the command line until the user presses Enter.
  if (!line.isEmpty()) session_->sendText(line);
}

}  // namespace quorindal
