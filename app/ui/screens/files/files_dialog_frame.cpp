/*
 * Builds the shell that several dialogs fill in: a heading, an empty content layout and a row with
 * the two buttons. The texts start empty and are bound to their words by the follow helpers, which
 * set them again after a language change. The root widget has no parent yet, so the caller must
 * hand it on; the other widgets hang below it.
 */
#include "ui/screens/files/files_dialog_frame.h"

#include "l10n/app_localizations.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

FilesDialogFrame filesDialogFrame(VoModalRoute& route, Words title, Words confirmLabel, const QString& confirmName,
                                  std::function<void()> onConfirm, int titleLines) {
  // The callbacks below can run after the route has been destroyed. A QPointer turns null then,
  // while a captured reference would dangle.
  QPointer<VoModalRoute> open(&route);
  FilesDialogFrame frame;
  frame.root = new QWidget;
  auto* column = new QVBoxLayout(frame.root);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);
  auto* heading =
      followWords(new VoText(
                      QString(), [](const Vo& vo) { return vo.type.ui(17, vo.colors.ink, 600); }, frame.root),
                  std::move(title), &VoText::setText);
  heading->setObjectName(QStringLiteral("files-dialog-title"));
  if (titleLines != 1) voWrapping(heading, titleLines);
  column->addWidget(heading);
  frame.content = new QVBoxLayout;
  frame.content->setSpacing(10);
  column->addLayout(frame.content);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  auto* cancel = new VoButton(
      QString(),
      [open] {
        if (open) open->dismiss();
      },
      VoButtonVariant::ghost, frame.root);
  followText(cancel, files_texts::cancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("files-dialog-cancel"));
  buttons->addWidget(cancel);
  frame.confirm = followWords(new VoButton(QString(), std::move(onConfirm), VoButtonVariant::primary, frame.root),
                              std::move(confirmLabel), &VoButton::setLabel);
  frame.confirm->setObjectName(confirmName);
  buttons->addWidget(frame.confirm);
  column->addLayout(buttons);
  // After the texts of the content below: the height of every new text counts.
  followLanguage(frame.root, [open](const AppLocalizations&) {
    // Queued, so the new height is taken from the event loop, after the handlers of this language
    // change have set their texts.
    if (open) QMetaObject::invokeMethod(open, &VoModalRoute::relayout, Qt::QueuedConnection);
  });
  return frame;
}

}  // namespace quorindal
