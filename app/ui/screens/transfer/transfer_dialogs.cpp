/*
 * Builds the export, import and OpenSSH import dialogs, and opens each in a modal route that its
 * show function waits on until it closes. Each dialog owns a controller that does the work:
 * buttons call the controller, its state comes back through a follower to refresh(), and refresh()
 * sets the widgets from that state. When the controller signals success, the dialog dismisses its
 * route and leaves a toast on the window. The helpers at the top bind the controllers to the
 * system's file dialogs and build the parts the dialogs share.
 */
#include "ui/screens/transfer/transfer_dialogs.h"

#include "core/lifetime.h"
#include "l10n/follow_text.h"

#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/transfer/export_controller.h"
#include "ui/screens/transfer/import_controller.h"
#include "ui/screens/transfer/ssh_config_import_controller.h"
#include "ui/screens/transfer/transfer_metrics.h"
#include "ui/screens/transfer/transfer_texts.h"
#include "ui/screens/vault/vault_message.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/theme/vo.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_strength_meter.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace transfer_texts;

namespace {

// Puts the message into words for the widget's language; no message stays no message.
std::optional<QString> shown(const QWidget* widget, const std::optional<ScreenMessage>& message) {
  return message ? std::optional<QString>(messageText(widget, *message)) : std::nullopt;
}

// The service is looked up now and shared with the returned function, which so keeps it alive. The
// widget is held by a QPointer, which turns null if the widget is destroyed before or between
// calls.
FilePicker pickerFor(QWidget* context) {
  std::shared_ptr<FileDialogs> dialogs = ProviderScope::of(context).read(fileDialogsProvider);
  QPointer<QWidget> where(context);
  return [dialogs, where](QStringList extensions, qint64 maxBytes) {
    return pickOneFile(*dialogs, where, std::move(extensions), maxBytes);
  };
}

// Holds the service and the widget in the same way as pickerFor().
FileSaver saverFor(QWidget* context) {
  std::shared_ptr<FileDialogs> dialogs = ProviderScope::of(context).read(fileDialogsProvider);
  QPointer<QWidget> where(context);
  return [dialogs, where](QByteArray bytes, QString name, QString mimeType) {
    return saveBytesToFile(*dialogs, where, std::move(bytes), std::move(name), std::move(mimeType));
  };
}

// Installs the layout on content, so whatever the caller adds after the title and description
// becomes a child of the dialog.
QVBoxLayout* dialogColumn(QWidget* content, const Text& title, const Text& description) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(transfer::kDialogPadding, transfer::kDialogPadding, transfer::kDialogPadding,
                             transfer::kDialogPadding);
  column->setSpacing(transfer::kDialogGap);
  column->addWidget(wrappedText(title, [](const Vo& vo) { return vo.type.heading(); }));
  column->addWidget(wrappedText(description, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  return column;
}

VoTextField* secretField(const Text& label, const char* name, std::function<void(const QString&)> changed = {}) {
  VoTextField::Options options;
  options.label = QString();  // a label, in the language in effect once placed
  options.obscure = true;
  options.onChanged = std::move(changed);
  auto* field = followText(new VoTextField(options), label, &VoTextField::setLabel);
  field->setObjectName(name);
  return field;
}

// Closes the dialog but doesn't stop work under way: a running export or import goes on, and the
// controller's guard keeps it from touching a controller that is gone.
VoButton* cancelButton(VoModalRoute* route, const char* name) {
  auto* button = new VoButton(
      QString(), [route] { route->dismiss(); }, VoButtonVariant::ghost);
  followText(button, cancel, &VoButton::setLabel);
  button->setObjectName(name);
  return button;
}

// "Choose a file" with, beside it, the file message or the chosen file's name.
struct FileRow {
  VoButton* button;
  VoText* line;
  QHBoxLayout* layout;
};

// The returned layout has no parent yet. The caller must add it to the dialog's column, which also
// gives the button and the line their parent.
FileRow fileRow(QWidget* context, std::function<void()> choose) {
  auto* button = followText(new VoButton(QString(), std::move(choose), VoButtonVariant::secondary), chooseFile,
                            &VoButton::setLabel);
  button->setObjectName("transfer-choose-file");
  button->setSmall(!Vo::of(context).touch());
  auto* line = new VoText(QString(), [](const Vo& vo) { return vo.type.small(); });
  line->setObjectName("transfer-file-line");
  auto* layout = new QHBoxLayout;
  layout->addWidget(button);
  // The stretch gives the line all the width the button leaves.
  layout->addWidget(line, 1);
  return {button, line, layout};
}

// A message takes the place of the name. The style is set in both cases, since the line may still
// have the danger colour from an earlier message.
void showFileLine(VoText* line, const QWidget* widget, const std::optional<ScreenMessage>& message,
                  const std::optional<QString>& name) {
  if (message) {
    line->setStyleOf([](const Vo& vo) { return vo.type.small().withColor(vo.colors.danger); });
    line->setText(messageText(widget, *message));
  } else {
    line->setStyleOf([](const Vo& vo) { return vo.type.small(); });
    line->setText(name ? say(widget, fileLine, {{"name", *name}}) : QString());
  }
}

QCoro::Task<void> untilClosed(VoModalRoute* route) {
  // With no route there is nothing to wait for, so the caller goes on at once.
  if (!route) co_return;
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

// --- Encrypted export

class ExportDialog : public QWidget {
 public:
  ExportDialog(QWidget* context, VoModalRoute* route) {
    setObjectName("export-dialog");
    // The controller keeps only a reference to the vault, so the dialog holds a share of it.
    vault_ = ProviderScope::of(context).read(vaultProvider);
    controller_ = new ExportController(*vault_, saverFor(context), {}, this);
    QVBoxLayout* column = dialogColumn(this, exportTitle, exportDescription);
    // meter_ is created a few lines further down, so the field's text must not change before then.
    passphrase_ =
        secretField(passphrase, "export-passphrase", [this](const QString& text) { meter_->setPassword(text); });
    column->addWidget(passphrase_);
    meter_ = new VoStrengthMeter;
    column->addWidget(meter_);
    confirmation_ = secretField(confirmPassphrase, "export-confirm");
    column->addWidget(confirmation_);
    column->addWidget(followedText(fileExtension, [](const Vo& vo) { return vo.type.label(); }));
    // Starts on "qd", as ExportState does. The labels are empty until the language follower below
    // fills them in.
    auto* extension = new VoSegmented<QString>({QStringLiteral("qd"), QStringLiteral("quorindal")},
                                               QStringLiteral("qd"), {QString(), QString()},
                                               [this](const QString& value) { controller_->setExtension(value); });
    followLanguage(extension, [extension](const AppLocalizations& t) {
      extension->setLabels({t.text(extensionQd), t.text(extensionQuorindal)});
    });
    extension->setObjectName("export-extension");
    extension_ = extension;
    column->addWidget(extension);
    ready_ = new VoText(QString(), [](const Vo& vo) { return vo.type.small(); });
    ready_->setObjectName("export-ready");
    column->addWidget(ready_);
    // Has no label or action of its own yet; refresh() gives it both, according to the stage of
    // the export.
    primary_ = new VoButton(QString(), {});
    primary_->setObjectName("export-primary");
    column->addLayout(rightAlignedRow({cancelButton(route, "export-cancel"), primary_}));
    follow(this, controller_->state(), [this](const ExportState&) { refresh(); });
    retellInEachLanguage(this, [this] { refresh(); });
    connect(controller_, &ExportController::saved, this, [this, route] {
      // The window and the text are fetched before the dismissal, because the dialog may not be
      // usable after it. The toast belongs to the window and so outlasts the dialog.
      QWidget* window = this->window();
      const QString text = say(this, vault_texts::fileSaved);
      route->dismiss();
      VoToasts::show(window, text);
    });
  }

 private:
  // Shows one of two stages. Until the export is made, the fields are open and the button exports;
  // after that, the button saves. The extension can be changed in both, because it only affects
  // the suggested file name.
  void refresh() {
    const ExportState& s = controller_->current();
    extension_->setValue(s.extension);
    const bool made = s.readyBytes.has_value();
    // Locked once the export is made: the bytes are already sealed under the passphrase typed
    // before, and a new one would have no effect.
    passphrase_->setEnabled(!made && !s.busy);
    confirmation_->setEnabled(!made && !s.busy);
    // Errors of every kind appear here, under the last field, including a refused passphrase or a
    // failed save.
    confirmation_->setError(shown(this, s.error));
    ready_->setVisible(made);
    if (made)
      ready_->setText(say(this, fileReady, {{"size", humanSize(AppLocalizations::inEffect(this), *s.readyBytes)}}));
    primary_->setLabel(say(this, made ? saveFile : exportButton));
    primary_->setIcon(made ? VoIcon(VoGlyph::arrowDown) : VoIcon());
    primary_->setBusy(s.busy);
    // The action is replaced on each refresh so that it fits the stage. The returned task is
    // dropped, but a QCoro task starts at once and runs on without its handle; the passphrases are
    // passed by value and live in the coroutine.
    primary_->setOnPressed(
        made ? std::function<void()>([this] { controller_->save(); })
             : std::function<void()>([this] { controller_->exportVault(passphrase_->text(), confirmation_->text()); }));
  }

  std::shared_ptr<VaultRepository> vault_;
  ExportController* controller_;
  VoTextField* passphrase_;
  VoStrengthMeter* meter_;
  VoTextField* confirmation_;
  VoSegmented<QString>* extension_;
  VoText* ready_;
  VoButton* primary_;
};

// --- Encrypted import

class ImportDialog : public QWidget {
 public:
  ImportDialog(QWidget* context, VoModalRoute* route, std::optional<PickedTextFile> initial) {
    setObjectName("import-dialog");
    vault_ = ProviderScope::of(context).read(vaultProvider);
    // A file passed in is checked right here, before the widgets exist, so its name or its refusal
    // is already in the state when refresh() first reads it.
    controller_ = new ImportController(*vault_, pickerFor(context), std::move(initial), this);
    QVBoxLayout* column = dialogColumn(this, importTitle, importDescription);
    file_ = fileRow(context, [this] { controller_->chooseFile(); });
    column->addLayout(file_.layout);
    VoTextField::Options pasteOptions;
    pasteOptions.label = QString();
    pasteOptions.hint = QStringLiteral("{ \"format\": \"quorindal-export\", ... }");
    pasteOptions.mono = true;
    pasteOptions.minLines = 3;
    pasteOptions.maxLines = 5;
    paste_ = followText(new VoTextField(pasteOptions), pasteLabel, &VoTextField::setLabel);
    paste_->setObjectName("import-paste");
    column->addWidget(paste_);
    passphrase_ = secretField(passphrase, "import-passphrase");
    column->addWidget(passphrase_);
    // The pasted text is always passed along; the controller ignores it while a file is chosen.
    import_ =
        followText(new VoButton(QString(), [this] { controller_->importVault(paste_->text(), passphrase_->text()); }),
                   importButton, &VoButton::setLabel);
    import_->setObjectName("import-submit");
    column->addLayout(rightAlignedRow({cancelButton(route, "import-cancel"), import_}));
    follow(this, controller_->state(), [this](const ImportState&) { refresh(); });
    retellInEachLanguage(this, [this] { refresh(); });
    connect(controller_, &ImportController::imported, this, [this, route](int count) {
      QWidget* window = this->window();
      const QString text = messageText(this, ScreenMessage(VaultMessage::itemsImported, {}, count));
      route->dismiss();
      VoToasts::show(window, text);
    });
  }

 private:
  void refresh() {
    const ImportState& s = controller_->current();
    showFileLine(file_.line, this, s.fileMessage, s.fileName);
    // While an import runs the button has no action, in line with chooseFile(), which returns at
    // once when busy.
    file_.button->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->chooseFile(); });
    // Pasted text is dropped as soon as a file is chosen. If a later choice is refused and the
    // field comes back, it is empty rather than holding old text.
    if (s.fileName) paste_->setText(QString());
    paste_->setVisible(!s.fileName);
    passphrase_->setEnabled(!s.busy);
    // Also carries errors that aren't about the passphrase, such as the one for having neither a
    // file nor pasted text.
    passphrase_->setError(shown(this, s.error));
    import_->setBusy(s.busy);
    // Showing or hiding the paste field changes the dialog's height, so the route has to lay it
    // out again. The check covers a call made when no route is found around the dialog.
    if (VoModalRoute* route = VoModalRoute::of(this)) route->relayout();
  }

  std::shared_ptr<VaultRepository> vault_;
  ImportController* controller_;
  FileRow file_;
  VoTextField* paste_;
  VoTextField* passphrase_;
  VoButton* import_;
};

// --- OpenSSH configuration import

class SshConfigImportDialog : public QWidget {
 public:
  SshConfigImportDialog(QWidget* context, VoModalRoute* route) {
    setObjectName("ssh-config-import-dialog");
    vault_ = ProviderScope::of(context).read(vaultProvider);
    controller_ = new SshConfigImportController(*vault_, pickerFor(context), this);
    QVBoxLayout* column = dialogColumn(this, sshImportTitle, sshImportDescription);
    VoTextField::Options options;
    options.mono = true;
    options.autofocus = true;
    options.minLines = 8;
    options.maxLines = 12;
    text_ = followText(new VoTextField(options), pasteSshConfig, &VoTextField::setHint);
    text_->setObjectName("ssh-config-text");
    column->addWidget(text_);
    // Goes through choose() rather than straight to the controller, because the picked text has to
    // be put into the field.
    file_ = fileRow(context, [this] { choose(); });
    column->addLayout(file_.layout);
    // Errors get a line of their own here, as there is no passphrase field to show them under.
    error_ = errorText();
    column->addWidget(error_);
    // Reads the field at the moment of the press, so edits made to a picked file's text are
    // imported too.
    import_ = followText(new VoButton(QString(), [this] { controller_->importConfig(text_->text()); }), importButton,
                         &VoButton::setLabel);
    import_->setObjectName("ssh-config-import");
    column->addLayout(rightAlignedRow({cancelButton(route, "ssh-config-cancel"), import_}));
    follow(this, controller_->state(), [this](const SshConfigImportState&) { refresh(); });
    retellInEachLanguage(this, [this] { refresh(); });
    connect(controller_, &SshConfigImportController::imported, this, [this, route](int count) {
      QWidget* window = this->window();
      const QString text = messageText(this, ScreenMessage(VaultMessage::itemsImported, {}, count));
      route->dismiss();
      VoToasts::show(window, text);
    });
  }

 private:
  void choose() {
    // The lambda captures nothing and takes what it needs as parameters. Captures would live in
    // the lambda object, which ends with this method while the coroutine may still be waiting;
    // parameters are kept in the coroutine itself.
    auto task = [](SshConfigImportDialog* dialog, LifetimeGuard guard,
                   SshConfigImportController* controller) -> QCoro::Task<void> {
      QCoro::Task<std::optional<QString>> choosing = controller->chooseFile();
      const std::optional<QString> text = co_await std::move(choosing);
      // The text replaces what was typed only if a file was read and the dialog still exists.
      // After a cancel or a read failure the typed text stays.
      if (text && !guard.gone()) dialog->text_->setText(*text);
    };
    task(this, life_.guard(), controller_);
  }

  void refresh() {
    const SshConfigImportState& s = controller_->current();
    showFileLine(file_.line, this, s.fileMessage, s.fileName);
    file_.button->setOnPressed(s.busy ? std::function<void()>() : [this] { choose(); });
    showError(error_, s.error ? messageText(this, *s.error) : QString());
    import_->setBusy(s.busy);
  }

  std::shared_ptr<VaultRepository> vault_;
  SshConfigImportController* controller_;
  VoTextField* text_;
  FileRow file_;
  VoText* error_;
  VoButton* import_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace

// Finishes when the dialog closes, for whatever reason; the caller isn't told whether a file was
// saved.
QCoro::Task<void> showExportDialog(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = transfer::kExportDialogWidth;
  VoModalRoute* route = openVoDialog(
      context, [context](VoModalRoute& r) { return new ExportDialog(context, &r); }, options);
  QCoro::Task<void> closing = untilClosed(route);
  co_await std::move(closing);
}

QCoro::Task<void> showImportEncryptedDialog(QWidget* context, std::optional<PickedTextFile> initial) {
  VoDialogOptions options;
  options.maxWidth = transfer::kImportDialogWidth;
  // The builder moves the file out of initial, so only the first dialog it builds would receive
  // it. The reference stays valid because initial belongs to this coroutine, which lasts until the
  // dialog closes.
  VoModalRoute* route = openVoDialog(
      context, [context, &initial](VoModalRoute& r) { return new ImportDialog(context, &r, std::move(initial)); },
      options);
  QCoro::Task<void> closing = untilClosed(route);
  co_await std::move(closing);
}

// Waits for the close like the other two; the number of hosts added is told only by the dialog's
// toast.
QCoro::Task<void> showSshConfigImportDialog(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = transfer::kSshConfigDialogWidth;
  VoModalRoute* route = openVoDialog(
      context, [context](VoModalRoute& r) { return new SshConfigImportDialog(context, &r); }, options);
  QCoro::Task<void> closing = untilClosed(route);
  co_await std::move(closing);
}

}  // namespace quorindal
