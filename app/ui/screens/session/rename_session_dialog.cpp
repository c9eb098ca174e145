/*
 * Asks for a new session name in a sheet on touch layouts or a dialog elsewhere, then applies it
 * to the session. Both hosts show the same form, which closes its route with the trimmed text on
 * save and without a result on cancel. The caller's coroutine waits for that result and renames
 * only if there is one. An empty result counts as an answer: it removes the custom name.
 */
#include "ui/screens/session/rename_session_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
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

// The buttons reach the route through a QPointer, so a click after the route is destroyed does
// nothing.
QWidget* renameForm(VoModalRoute& route, const QString& current, const QString& defaultName) {
  QPointer<VoModalRoute> open(&route);
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("session-name-form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  column->addWidget(followText(new VoText(QString(), [](const Vo& vo) { return vo.type.title(); }),
                               session_texts::sessionName, &VoText::setText));
  column->addSpacing(12);
  // The save action is needed for the field's own options, before the field exists. Both share
  // this slot, which is filled once the field is built; until then save does nothing.
  auto field = std::make_shared<QPointer<VoTextField>>();
  auto save = [open, field] {
    if (open && *field) open->pop((*field)->text().trimmed());
  };
  VoTextFieldOptions options;
  options.label = QString();  // followed below
  options.autofocus = true;
  options.onSubmitted = [save](const QString&) { save(); };
  auto* text = followText(new VoTextField(options), session_texts::sessionName, &VoTextField::setLabel);
  // The hint tells which name an empty field leads to, and is composed again with that name
  // whenever the language changes.
  followLanguage(text, [text, defaultName](const AppLocalizations& t) {
    text->setHint(t.text(session_texts::emptyDefaultName, {{"name", defaultName}}));
  });
  text->setObjectName(QStringLiteral("session-name"));
  text->setText(current);
  *field = text;
  column->addWidget(text);
  column->addSpacing(16);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  auto* cancel = followText(new VoButton(
                                QString(),
                                [open] {
                                  if (open) open->dismiss();
                                },
                                VoButtonVariant::ghost),
                            shell_texts::cancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("session-name-cancel"));
  auto* saveButton =
      followText(new VoButton(QString(), save, VoButtonVariant::primary), session_texts::save, &VoButton::setLabel);
  saveButton->setObjectName(QStringLiteral("session-name-save"));
  row->addWidget(cancel);
  row->addWidget(saveButton);
  column->addLayout(row);
  return form;
}

}  // namespace

// The name the session goes by without a custom one. With no custom name the title is already
// that; otherwise the title can't be used, so the saved host's label is tried, then the endpoint.
// A session renamed "build" on a host labelled "web" gives "web", or its endpoint if the vault is
// null, the host is gone or its label is empty.
QString sessionDefaultName(const TerminalSession& session, const VaultRepository* vault) {
  if (!session.customName()) return session.title();
  if (vault && session.hostId()) {
    if (const HostItemPtr host = vault->byId<HostItem>(*session.hostId()); host && !host->label().isEmpty()) {
      return host->label();
    }
  }
  return session.endpoint();
}

// The shared pointers are taken by value so that the session outlives the wait for the user. The
// context is used only before that wait, as the widget may be gone afterwards. Returns whether a
// name was submitted, even an unchanged one.
QCoro::Task<bool> showRenameSessionDialog(QWidget* context, std::shared_ptr<TerminalSession> session,
                                          std::shared_ptr<VaultRepository> vault) {
  if (!context || !session) co_return false;
  const QString current = session->customName().value_or(QString());
  const QString defaultName = sessionDefaultName(*session, vault.get());
  VoRouteBuilder builder = [current, defaultName](VoModalRoute& route) {
    return renameForm(route, current, defaultName);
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
  // No value means the form was dismissed and the name stays; an empty string passes this test and
  // goes on to rename.
  if (!name) co_return false;
  // The session cleans the name (controls become spaces) and takes an empty one as none.
  session->rename(*name);
  co_return true;
}

}  // namespace quorindal
