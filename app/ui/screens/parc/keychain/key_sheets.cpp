/*
 * Builds the two sheets that add a key, and the functions that open them and wait for their
 * result. In both sheets the widgets pass input to a controller, the controller's state signals a
 * change, and refresh() writes that state back into the widgets; retranslate() sets the words and
 * ends with refresh(). A successful run() pops the route with the stored key, which ends the wait
 * in the function that opened the sheet. The sheet can be closed while a controller still works,
 * so the code after each wait relies on guarded pointers or a lifetime guard.
 */
#include "ui/screens/parc/keychain/key_sheets.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/parc/keychain/keychain_icons.h"
#include "ui/screens/parc/keychain/keychain_texts.h"
#include "ui/screens/parc/parc_note.h"
#include "ui/shell/width_class.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// The sheet's frame: header, a scrolling column, and the buttons' row at the
// end.
QVBoxLayout* sheetFrame(QWidget* sheet, VoSheetHeader* header, QHBoxLayout* buttons) {
  // Returns the inner column, to which the caller adds its fields. The scroll area takes all spare
  // height, so the header and the buttons stay in place while the fields scroll between them.
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  voClearScrollBackground(scroll);
  auto* content = new QWidget;
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(16, 16, 16, 16);
  inner->setSpacing(12);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
  buttons->setContentsMargins(16, 10, 16, 16);
  buttons->setSpacing(8);
  // The row is still empty at this point. The stretch goes in first, so the buttons the caller
  // adds afterwards end up at the far end.
  buttons->insertStretch(0, 1);
  column->addLayout(buttons);
  return inner;
}

QLabel* noteText(const QString& text) {
  return wrappedNote(text, [](const Vo& vo) { return vo.type.smallMuted(); });
}

// By value: the sheet holding the picker may close while the dialog is open.
QCoro::Task<std::optional<PickedTextFile>> pickKeyFile(std::shared_ptr<FileDialogs> dialogs, QPointer<QWidget> owner,
                                                       QStringList extensions, qint64 maxBytes) {
  // pickOneFile() takes the dialogs by reference. The shared pointer in this coroutine's own frame
  // keeps them alive until the user has answered.
  QCoro::Task<std::optional<PickedTextFile>> picking = pickOneFile(*dialogs, owner, extensions, maxBytes);
  std::optional<PickedTextFile> file = co_await std::move(picking);
  co_return file;
}

VoSheetOptions sheetOptionsFor(WidthClass widthClass) {
  VoSheetOptions options;
  options.side = widthClass == WidthClass::narrow ? VoSheetSide::bottom : VoSheetSide::right;
  return options;
}

}  // namespace

// Most labels start empty and the generate button has no handler yet. The closing retranslate(),
// through its refresh(), fills both, so it must come after all widgets exist.
GenerateKeySheet::GenerateKeySheet(VaultRepository& vault, VoModalRoute& route, const AppLocalizations& t,
                                   QWidget* parent)
    : QWidget(parent), t_(&t), route_(&route), controller_(new GenerateKeyController(vault, this)) {
  setObjectName(QStringLiteral("generate-key-sheet"));
  // The route may be gone before the sheet is, so the guarded pointer is tested at each press.
  const auto close = [this] {
    if (route_) route_->dismiss();
  };
  auto* buttons = new QHBoxLayout;
  header_ = new VoSheetHeader(QString(), std::nullopt, close);
  QVBoxLayout* inner = sheetFrame(this, header_, buttons);
  note_ = noteText(QString());
  inner->addWidget(note_);

  VoTextFieldOptions nameOptions;
  nameOptions.label = t.text(keychain_texts::name);
  nameOptions.autofocus = true;
  // The name field is not disabled during a generation, so Enter has to check the busy state
  // itself, or it would start a second one.
  nameOptions.onSubmitted = [this](const QString&) {
    if (!controller_->current().busy) run();
  };
  name_ = new VoTextField(nameOptions);
  name_->setObjectName(QStringLiteral("generate-name"));
  inner->addWidget(name_);

  algorithm_ = new VoSelect<SshKeyAlgorithm>;
  algorithm_->setObjectName(QStringLiteral("generate-algorithm"));
  // The choice is kept in the controller's state, not only in the widget; refresh() sets the
  // widget from there.
  algorithm_->setOnChanged([this](const SshKeyAlgorithm& algorithm) { controller_->setAlgorithm(algorithm); });
  algorithmField_ = new VoField(QString(), algorithm_);
  inner->addWidget(algorithmField_);
  inner->addStretch(1);

  cancel_ = new VoButton(QString(), close, VoButtonVariant::ghost);
  cancel_->setObjectName(QStringLiteral("generate-cancel"));
  generate_ = new VoButton(QString(), {}, VoButtonVariant::primary);
  generate_->setObjectName(QStringLiteral("generate-run"));
  buttons->addWidget(cancel_);
  buttons->addWidget(generate_);

  // The signal reports later changes only. The first values reach the widgets through the
  // retranslate() that follows.
  connect(&controller_->state(), &NotifierSignals::changed, this, [this] { refresh(); });
  retranslate();
  // Another language while open: the texts change in place, what was typed and the focus stay.
  followCatalogue(this, t_, [this] { retranslate(); });
}

// Runs once at construction and again for each change of language. refresh() comes last because
// the items of the choice have just been replaced and its value must be set again, and because an
// error on show has to be worded anew.
void GenerateKeySheet::retranslate() {
  const AppLocalizations& t = *t_;
  header_->setTitle(t.text(keychain_texts::generateTitle));
  note_->setText(t.text(keychain_texts::generateNote));
  name_->setLabel(t.text(keychain_texts::name));
  algorithm_->setItems({{.value = SshKeyAlgorithm::ed25519, .label = t.text(keychain_texts::ed25519Choice)},
                        {.value = SshKeyAlgorithm::rsa, .label = t.text(keychain_texts::rsaChoice)},
                        {.value = SshKeyAlgorithm::ecdsa, .label = t.text(keychain_texts::ecdsaChoice)}});
  algorithmField_->setLabel(t.text(keychain_texts::algorithm));
  cancel_->setLabel(t.text(keychain_texts::cancel));
  generate_->setLabel(t.text(keychain_texts::generate));
  refresh();
}

// The route is copied into a local pointer, since the sheet itself may be destroyed during the
// wait and no member may be read after it. A null key leaves the sheet open, where refresh() shows
// the error the state holds. The test for closing prevents a second close of a route already on
// its way out.
QCoro::Task<void> GenerateKeySheet::run() {
  QPointer<VoModalRoute> route = route_;
  QCoro::Task<SshKeyItemPtr> generating = controller_->run(name_->text());
  const SshKeyItemPtr key = co_await std::move(generating);
  // Closed meanwhile: the key is stored all the same, and nobody selects it.
  if (key && route && !route->isClosing()) route->pop(key);
}

void GenerateKeySheet::refresh() {
  const GenerateKeyState& state = controller_->current();
  algorithm_->setValue(state.algorithm);
  algorithm_->setEnabledSelect(!state.busy);
  name_->setError(state.error ? std::optional<QString>(keySheetErrorText(*t_, *state.error)) : std::nullopt);
  // While busy the cancel button has no handler. The header's close action is not touched here, so
  // the sheet can still go away during a generation, which run() allows for.
  cancel_->setOnPressed(state.busy ? std::function<void()>() : [this] {
    if (route_) route_->dismiss();
  });
  generate_->setBusy(state.busy);
  generate_->setOnPressed([this] { run(); });
}

// Follows the same order as the generate sheet: widgets first, then the signal, then
// retranslate(). The picker moves into the controller, so pickFile() reaches the file dialog only
// through it.
ImportKeySheet::ImportKeySheet(VaultRepository& vault, FilePicker pick, VoModalRoute& route, const AppLocalizations& t,
                               QWidget* parent)
    : QWidget(parent), t_(&t), route_(&route), controller_(new ImportKeyController(vault, std::move(pick), this)) {
  setObjectName(QStringLiteral("import-key-sheet"));
  const auto close = [this] {
    if (route_) route_->dismiss();
  };
  auto* buttons = new QHBoxLayout;
  header_ = new VoSheetHeader(QString(), std::nullopt, close);
  QVBoxLayout* inner = sheetFrame(this, header_, buttons);
  note_ = noteText(QString());
  inner->addWidget(note_);

  // No field here is given an onSubmitted action, so Enter does not start an import; only the
  // button does.
  VoTextFieldOptions nameOptions;
  nameOptions.label = t.text(keychain_texts::name);
  nameOptions.autofocus = true;
  name_ = new VoTextField(nameOptions);
  name_->setObjectName(QStringLiteral("import-name"));
  inner->addWidget(name_);

  // A private key in text form spans many lines, so this field shows at least six and grows to
  // eight.
  VoTextFieldOptions keyOptions;
  keyOptions.label = t.text(keychain_texts::privateKey);
  keyOptions.mono = true;
  keyOptions.minLines = 6;
  keyOptions.maxLines = 8;
  key_ = new VoTextField(keyOptions);
  key_->setObjectName(QStringLiteral("import-key"));
  inner->addWidget(key_);

  auto* fileRow = new QHBoxLayout;
  fileRow->setSpacing(8);
  // Created without an action, as is the import button below. refresh() installs both handlers and
  // takes the file button's away while busy.
  file_ = new VoButton(QString(), {}, VoButtonVariant::secondary);
  file_->setObjectName(QStringLiteral("import-file"));
  file_->setSmall(true);
  file_->setIcon(fileOpenIcon());
  fileName_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  fileName_->setObjectName(QStringLiteral("import-file-name"));
  fileRow->addWidget(file_, 0, Qt::AlignLeft);
  fileRow->addWidget(fileName_, 1);
  inner->addLayout(fileRow);

  VoTextFieldOptions passphraseOptions;
  passphraseOptions.label = t.text(keychain_texts::passphrase);
  passphraseOptions.obscure = true;
  passphrase_ = new VoTextField(passphraseOptions);
  passphrase_->setObjectName(QStringLiteral("import-passphrase"));
  inner->addWidget(passphrase_);
  inner->addStretch(1);

  cancel_ = new VoButton(QString(), close, VoButtonVariant::ghost);
  cancel_->setObjectName(QStringLiteral("import-cancel"));
  import_ = new VoButton(QString(), {}, VoButtonVariant::primary);
  import_->setObjectName(QStringLiteral("import-run"));
  buttons->addWidget(cancel_);
  buttons->addWidget(import_);

  connect(&controller_->state(), &NotifierSignals::changed, this, [this] { refresh(); });
  retranslate();
  followCatalogue(this, t_, [this] { retranslate(); });
}

// Ends with refresh(), because the error and the picked file's line are also translated words,
// built from the state.
void ImportKeySheet::retranslate() {
  const AppLocalizations& t = *t_;
  header_->setTitle(t.text(keychain_texts::importTitle));
  note_->setText(t.text(keychain_texts::importNote));
  name_->setLabel(t.text(keychain_texts::name));
  key_->setLabel(t.text(keychain_texts::privateKey));
  key_->setHint(t.text(keychain_texts::privateKeyHint));
  file_->setLabel(t.text(keychain_texts::fromFile));
  passphrase_->setLabel(t.text(keychain_texts::passphrase));
  cancel_->setLabel(t.text(keychain_texts::cancel));
  import_->setLabel(t.text(keychain_texts::importLabel));
  refresh();
}

// The three texts are read at the call, before any wait, so later typing does not change what is
// imported. Afterwards only locals are used, as in the generate sheet.
QCoro::Task<void> ImportKeySheet::run() {
  QPointer<VoModalRoute> route = route_;
  QCoro::Task<SshKeyItemPtr> importing = controller_->run(name_->text(), key_->text(), passphrase_->text());
  const SshKeyItemPtr key = co_await std::move(importing);
  if (key && route && !route->isClosing()) route->pop(key);
}

// Writes into the fields after the wait, so it needs the lifetime guard where run() gets by with a
// route pointer. If nothing was picked, the fields keep what was typed.
QCoro::Task<void> ImportKeySheet::pickFile() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<ImportKeyController::PickedKey>> picking = controller_->pickFile();
  const std::optional<ImportKeyController::PickedKey> picked = co_await std::move(picking);
  if (guard.gone() || !picked) co_return;
  key_->setText(picked->text);
  // A picked file always replaces the key text, but its name is only a suggestion: a name field
  // with "work" stays, one that is empty or holds just spaces takes the file's name.
  if (name_->text().trimmed().isEmpty()) name_->setText(picked->name);
}

// Writes the controller's state into the widgets. The error appears under the key field whatever
// its kind, and the file line is hidden until the state has a file name.
void ImportKeySheet::refresh() {
  const ImportKeyState& state = controller_->current();
  key_->setError(state.error ? std::optional<QString>(keySheetErrorText(*t_, *state.error)) : std::nullopt);
  fileName_->setText(state.fileName ? t_->text(keychain_texts::pickedFile, {{"name", *state.fileName}}) : QString());
  fileName_->setVisible(state.fileName.has_value());
  const auto close = [this] {
    if (route_) route_->dismiss();
  };
  cancel_->setOnPressed(state.busy ? std::function<void()>() : std::function<void()>(close));
  file_->setOnPressed(state.busy ? std::function<void()>() : std::function<void()>([this] { pickFile(); }));
  import_->setBusy(state.busy);
  import_->setOnPressed([this] { run(); });
}

QCoro::Task<SshKeyItemPtr> showGenerateKeySheet(QWidget* context, WidthClass widthClass) {
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(context).read(vaultProvider);
  const AppLocalizations& t = AppLocalizations::inEffect(context);
  // The sheet's constructor takes the vault by plain reference. The shared pointers in this
  // coroutine's frame and in the builder keep it alive while the sheet is awaited.
  VoRouteBuilder builder = [vault, &t](VoModalRoute& route) -> QWidget* {
    return new GenerateKeySheet(*vault, route, t);
  };
  QCoro::Task<std::optional<SshKeyItemPtr>> showing =
      showVoSheet<SshKeyItemPtr>(context, builder, sheetOptionsFor(widthClass));
  const std::optional<SshKeyItemPtr> key = co_await std::move(showing);
  // A sheet closed without a result gives an empty optional, which becomes a null key here.
  co_return key.value_or(SshKeyItemPtr());
}

QCoro::Task<SshKeyItemPtr> showImportKeySheet(QWidget* context, WidthClass widthClass) {
  ProviderContainer& container = ProviderScope::of(context);
  const std::shared_ptr<VaultRepository> vault = container.read(vaultProvider);
  const std::shared_ptr<FileDialogs> dialogs = container.read(fileDialogsProvider);
  const AppLocalizations& t = AppLocalizations::inEffect(context);
  // The file dialog belongs to the widget that opened the sheet, not to the sheet, and the guarded
  // pointer turns null if that widget goes.
  QPointer<QWidget> owner(context);
  // Holds the dialogs by shared pointer, so a pick under way does not depend on the sheet or on
  // this function's locals.
  FilePicker pick = [dialogs, owner](QStringList extensions, qint64 maxBytes) {
    return pickKeyFile(dialogs, owner, std::move(extensions), maxBytes);
  };
  VoRouteBuilder builder = [vault, pick, &t](VoModalRoute& route) -> QWidget* {
    return new ImportKeySheet(*vault, pick, route, t);
  };
  QCoro::Task<std::optional<SshKeyItemPtr>> showing =
      showVoSheet<SshKeyItemPtr>(context, builder, sheetOptionsFor(widthClass));
  // Nothing after this wait uses the context, which may have been destroyed while the sheet was
  // open.
  const std::optional<SshKeyItemPtr> key = co_await std::move(showing);
  co_return key.value_or(SshKeyItemPtr());
}

}  // namespace quorindal
