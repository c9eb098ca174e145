#include "ui/screens/session/rename_session_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/screens/session/session_texts.h"
#include "ui/shell/shell_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/host_item.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

QWidget* renameForm(VoModalRoute& route, const AppLocalizations& l10n, const QString& current,
                    const QString& defaultName) {
  QPointer<VoModalRoute> open(&route);
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("session-name-form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  column->addWidget(new VoText(l10n.text(session_texts::sessionName), [](const Vo& vo) { return vo.type.title(); }));
  column->addSpacing(12);
  auto field = std::make_shared<QPointer<VoTextField>>();
  auto save = [open, field] {
    if (open && *field) open->pop((*field)->text().trimmed());
  };
  VoTextFieldOptions options;
  options.label = l10n.text(session_texts::sessionName);
  options.hint = l10n.text(session_texts::emptyDefaultName, {{"name", defaultName}});
  options.autofocus = true;
  options.onSubmitted = [save](const QString&) { save(); };
  auto* text = new VoTextField(options);
  text->setObjectName(QStringLiteral("session-name"));
  text->setText(current);
  *field = text;
  column->addWidget(text);
  column->addSpacing(16);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  auto* cancel = new VoButton(
      l10n.text(shell_texts::cancel),
      [open] {
        if (open) open->dismiss();
      },
      VoButtonVariant::ghost);
  cancel->setObjectName(QStringLiteral("session-name-cancel"));
  auto* saveButton = new VoButton(l10n.text(session_texts::save), save, VoButtonVariant::primary);
  saveButton->setObjectName(QStringLiteral("session-name-save"));
  row->addWidget(cancel);
  row->addWidget(saveButton);
  column->addLayout(row);
  return form;
}

}  // namespace

QString sessionDefaultName(const TerminalSession& session, const VaultRepository* vault) {
  if (!session.customName()) return session.title();
  if (vault && session.hostId()) {
    if (const HostItemPtr host = vault->byId<HostItem>(*session.hostId()); host && !host->label().isEmpty()) {
      return host->label();
    }
  }
  return session.endpoint();
}

QCoro::Task<bool> showRenameSessionDialog(QWidget* context, std::shared_ptr<TerminalSession> session,
                                          std::shared_ptr<VaultRepository> vault) {
  if (!context || !session) co_return false;
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  const QString current = session->customName().value_or(QString());
  const QString defaultName = sessionDefaultName(*session, vault.get());
  VoRouteBuilder builder = [&l10n, current, defaultName](VoModalRoute& route) {
    return renameForm(route, l10n, current, defaultName);
  };
  std::optional<QString> name;
  if (Vo::of(context).touch()) {
    QCoro::Task<std::optional<QString>> asking = showVoSheet<QString>(context, builder);
    name = co_await std::move(asking);
  } else {
    VoDialogOptions options;
    options.maxWidth = 380;
    QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(context, builder, options);
    name = co_await std::move(asking);
  }
  if (!name) co_return false;
  // The session cleans the name (controls become spaces) and takes an empty one as none.
  session->rename(*name);
  co_return true;
}

}  // namespace quorindal
