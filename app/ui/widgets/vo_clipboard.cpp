#include "ui/widgets/vo_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorindal {

namespace {
QString& ownPrimarySelection() {
  static QString text;
  return text;
}
}  // namespace

void voCopyText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void voSetPrimarySelection(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection())
    clipboard->setText(text, QClipboard::Selection);
  else
    ownPrimarySelection() = text;
}

QString voPrimarySelection() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : ownPrimarySelection();
}

ScheduledCallHandle voClearClipboardLater(Clock& clock, const QString& text) {
  return clock.schedule(kSecretClipboardLifetime, [text] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->text() == text) clipboard->setText(QString());
  });
}

}  // namespace quorindal
