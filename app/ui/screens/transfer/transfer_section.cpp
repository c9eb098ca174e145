/*
 * Builds a column of rows for moving a vault in and out: the encrypted export and import, then
 * ssh_config copied, saved or imported. The three dialog buttons start a coroutine and drop its
 * task; a QCoro task starts at the call and runs on without its handle. Copying and saving are
 * done here, both from the text of the vault's exportSshConfig, read through the provider scope at
 * the press. Copying ends within the call, while saving may be suspended and so asks the lifetime
 * guard before it touches the section again.
 */
#include "ui/screens/transfer/transfer_section.h"

#include "l10n/follow_text.h"

#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/transfer/transfer_dialogs.h"
#include "ui/screens/transfer/transfer_metrics.h"
#include "ui/screens/transfer/transfer_texts.h"
#include "ui/screens/vault/vault_message.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/ssh_config_codec.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {

using namespace transfer_texts;

namespace {

// A title, a description under it and the buttons at the right (under the text, aligned right,
// below 440 pixels), closed by a thin line.
QWidget* transferRow(const Text& title, const Text& description, std::initializer_list<QWidget*> buttons) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("transfer-row"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, transfer::kRowTop, 0, 0);
  auto* texts = new QWidget;
  auto* lines = new QVBoxLayout(texts);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(transfer::kRowLineGap);
  lines->addWidget(followedText(title, [](const Vo& vo) { return vo.type.body(); }));
  lines->addWidget(wrappedText(description, [](const Vo& vo) { return vo.type.smallMuted(); }));
  column->addWidget(new VoActionRow(texts, QList<QWidget*>(buttons)));
  // The bottom space is an item of the column, not a margin, because it has to sit above the line
  // that ends the row.
  column->addSpacing(transfer::kRowBottom);
  column->addWidget(hairline());
  return row;
}

// The theme is read from `context`, since the new button has no parent yet; without touch the
// button takes the small size. It is built with an empty string because followText supplies the
// label.
VoButton* smallButton(QWidget* context, const Text& label, const char* name, VoButtonVariant variant,
                      std::function<void()> pressed) {
  auto* button = followText(new VoButton(QString(), std::move(pressed), variant), label, &VoButton::setLabel);
  button->setObjectName(name);
  button->setSmall(!Vo::of(context).touch());
  return button;
}

}  // namespace

TransferSection::TransferSection(QWidget* parent) : QWidget(parent) {
  setObjectName("transfer-section");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(transfer::kSectionGap);
  column->addWidget(followedText(sectionTitle, [](const Vo& vo) { return vo.type.bodyStrong(); }));
  column->addWidget(transferRow(exportTitle, exportDescription,
                                {smallButton(parent, exportButton, "export-encrypted", VoButtonVariant::secondary,
                                             [this] { showExportDialog(this); })}));
  column->addWidget(transferRow(importTitle, importDescription,
                                {smallButton(parent, importButton, "import-encrypted", VoButtonVariant::secondary,
                                             [this] { showImportEncryptedDialog(this); })}));
  column->addWidget(transferRow(
      sshExportTitle, sshExportDescription,
      {smallButton(parent, copyButton, "ssh-config-copy", VoButtonVariant::ghost, [this] { copySshConfig(); }),
       smallButton(parent, saveFile, "ssh-config-save", VoButtonVariant::secondary, [this] { saveSshConfig(); })}));
  column->addWidget(transferRow(sshImportTitle, sshImportDescription,
                                {smallButton(parent, importButton, "ssh-config-import-open", VoButtonVariant::secondary,
                                             [this] { showSshConfigImportDialog(this); })}));
}

void TransferSection::copySshConfig() {
  ProviderContainer& state = ProviderScope::of(this);
  try {
    // Kept in one string, so that the clipboard and the later clearing get the same text. An
    // exception here leaves before the clipboard is changed or a toast is shown.
    const QString text = state.read(vaultProvider)->exportSshConfig().text;
    voCopyText(text);
    VoToasts::show(this, say(this, vault_texts::copiedCleared));
    voClearClipboardLater(*state.read(clockProvider), text);
  } catch (const std::exception&) {
    // A vault locked meanwhile: the page shows the unlock form at once.
  }
}

void TransferSection::saveSshConfig() {
  // No captures: the lambda object ends with this call, while the coroutine may still be
  // suspended. Parameters are copied into the coroutine's frame and stay valid there.
  auto task = [](TransferSection* section, LifetimeGuard guard) -> QCoro::Task<void> {
    ProviderContainer& state = ProviderScope::of(section);
    // Holding the shared pointer in the frame keeps the file dialogs alive across the wait.
    std::shared_ptr<FileDialogs> dialogs = state.read(fileDialogsProvider);
    bool saved = false;
    try {
      const QByteArray bytes = state.read(vaultProvider)->exportSshConfig().text.toUtf8();
      QCoro::Task<bool> saving =
          saveBytesToFile(*dialogs, section, bytes, QStringLiteral("ssh_config"), QStringLiteral("text/plain"));
      saved = co_await std::move(saving);
    } catch (const std::exception& error) {
      // The section may be destroyed during the wait. The guard is a copy in the frame, so it can
      // still be asked.
      if (!guard.gone()) VoToasts::show(section, messageText(section, somethingWentWrongMessage(error)));
      co_return;
    }
    // A false result passes without a toast; only an exception is reported as a failure.
    if (saved && !guard.gone()) VoToasts::show(section, say(section, vault_texts::fileSaved));
  };
  task(this, life_.guard());
}

}  // namespace quorindal
