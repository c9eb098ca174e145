/*
 * Wraps a terminal's widget in a drop zone and keeps a hint of the same size beside it. A drag
 * that enters or leaves fades the hint in or out. A drop fades it out, turns the URLs of local
 * files into one line of quoted paths and sends that line to the session as text. Whether the
 * session is a local one picks the hint's words at construction and is tested again at the drop,
 * so any other session is sent nothing.
 */
#include "ui/screens/session/terminal/terminal_drop_target.h"

#include "l10n/localization_scope.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/screens/session/terminal/terminal_upload_texts.h"
#include "ui/widgets/vo_drop_hint.h"
#include "ui/widgets/vo_text.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace quorindal {

QString shellQuotePath(const QString& path) {
  QString quoted = path;
  // A single-quoted shell string can't contain a quote, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TerminalDropTarget::lineFor(const QStringList& paths) {
  QStringList quoted;
  for (const QString& path : paths) {
    if (!path.trimmed().isEmpty()) quoted.append(quote(path));
  }
  // The paths /a b and /c give '/a b' '/c' and a space, ready for the next argument. No newline is
  // added. With no path left the result is empty, which dropEvent takes as nothing to send.
  return quoted.isEmpty() ? QString() : quoted.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

TerminalDropTarget::TerminalDropTarget(std::shared_ptr<TerminalSession> session, QWidget* child, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), child_(child), hint_(new VoDropHint(12.75, 0.88, this)) {
  setObjectName(QStringLiteral("terminal-drop-target"));
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(child_);
  hint_->setObjectName(QStringLiteral("terminal-drop-hint"));
  hint_->layout()->setContentsMargins(28, 28, 28, 28);
  hint_->text()->setObjectName(QStringLiteral("terminal-drop-text"));
  voWrapping(hint_->text());
  const bool local = dynamic_cast<LocalTerminalSession*>(session_.get()) != nullptr;
  followLanguage(this, [this, local](const AppLocalizations& t) {
    hint_->text()->setText(t.text(local ? terminal_upload_texts::dropLocal : terminal_upload_texts::dropRemote));
  });
}

QWidget* TerminalDropTarget::hint() const { return hint_; }

double TerminalDropTarget::hintOpacity() const { return hint_->opacity(); }

void TerminalDropTarget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The hint is no part of the column layout, so it gets the whole area by hand at each resize.
  hint_->setGeometry(rect());
}

void TerminalDropTarget::setHovering(bool on) {
  hovering_ = on;
  hint_->fadeTo(on);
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
  setHovering(false);
  event->acceptProposedAction();
  if (!dynamic_cast<LocalTerminalSession*>(session_.get())) return;
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  const QString line = lineFor(paths);
  if (!line.isEmpty()) session_->sendText(line);
}

}  // namespace quorindal
