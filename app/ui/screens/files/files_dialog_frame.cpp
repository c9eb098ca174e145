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

FilesDialogFrame filesDialogFrame(VoModalRoute& route, const QString& title, const QString& confirmLabel,
                                  const QString& confirmName, std::function<void()> onConfirm, int titleLines) {
  QPointer<VoModalRoute> open(&route);
  FilesDialogFrame frame;
  frame.root = new QWidget;
  const AppLocalizations& t = AppLocalizations::inEffect(&route);
  auto* column = new QVBoxLayout(frame.root);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);
  auto* heading = new VoText(
      title, [](const Vo& vo) { return vo.type.ui(17, vo.colors.ink, 600); }, frame.root);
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
      t.text(files_texts::cancel),
      [open] {
        if (open) open->dismiss();
      },
      VoButtonVariant::ghost, frame.root);
  cancel->setObjectName(QStringLiteral("files-dialog-cancel"));
  buttons->addWidget(cancel);
  frame.confirm = new VoButton(confirmLabel, std::move(onConfirm), VoButtonVariant::primary, frame.root);
  frame.confirm->setObjectName(confirmName);
  buttons->addWidget(frame.confirm);
  column->addLayout(buttons);
  return frame;
}

}  // namespace quorindal
