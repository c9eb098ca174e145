/*
 * Builds the form for one database connection, shows it in a sheet and returns the finished record
 * to the caller. Typed values go from the fields' callbacks into the controller, and changes of
 * its state come back through refresh, which updates the errors, the port, the tunnel, the tags
 * and the test result. The CA bundle path stays outside that loop: it lives in its text field and
 * is read when a test starts or a record is saved. The controller must exist before the body and
 * footer are built, and both must be built before its state is followed, because refresh writes to
 * widgets from each.
 */
#include "ui/screens/data/connection_editor_dialog.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/db_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_editor_controller.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/data_views_metrics.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_tag.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/host_item.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

using namespace data_texts;

namespace {

// Looks the text up once, in the language in effect at the widget. The result does not change
// afterwards, so labels that stay on screen are also registered with followText or followLanguage.
QString say(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// The controller stores these as finished strings in its state, so an error already shown keeps
// its language until the next validation or test writes it again.
ConnectionEditorTexts editorTexts(const QWidget* widget) {
  return {.required = say(widget, fieldRequired),
          .portRange = say(widget, portRange),
          .succeeded = say(widget, connectionSucceeded),
          .failed = say(widget, connectionFailed),
          .hostKeyUnknown = say(widget, hostKeyUnknown)};
}

// The new field has no parent yet, so `context` supplies the language for its first label.
// Ownership passes to the form once the caller adds the field to a layout.
VoTextField* textField(const Text& label, bool mono, std::function<void(const QString&)> onChanged,
                       const QString& initial, QWidget* context) {
  VoTextFieldOptions options;
  options.label = say(context, label);
  options.mono = mono;
  options.onChanged = std::move(onChanged);
  auto* field = new VoTextField(options);
  followText(field, label, &VoTextField::setLabel);
  field->setText(initial);
  return field;
}

}  // namespace

DbConnectionEditor::DbConnectionEditor(DbConnectionItemPtr item, DbConnectionItemPtr templateItem,
                                       ConnectionEditorServices services, std::function<void()> onCancel,
                                       std::function<void(DbConnectionItemPtr)> onSave, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), onCancel_(std::move(onCancel)), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("db-connection-editor"));
  // Read before `item` is moved into the controller; afterwards the pointer would be null and an
  // edit would get the title of a new connection.
  const bool isNew = !item;
  // Created ahead of the inspector because buildBody reads its state for the initial values and
  // wires the fields to it.
  controller_ = new ConnectionEditorController(std::move(item), std::move(templateItem), say(this, copySuffix),
                                               services_.testDeps, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const Text* title = isNew ? &newConnection : &editConnection;
  // C++ leaves the evaluation order of these arguments open, so buildBody and buildFooter must not
  // rely on each other's widgets. Both may rely on the controller.
  auto* inspector = new VoInspector(
      say(this, *title), say(this, editorSubtitle), buildBody(),
      [this] {
        if (onCancel_) onCancel_();
      },
      {}, buildFooter());
  // The title is captured as a pointer to one of the two text constants, so a language change
  // looks up the same choice again without asking whether the record is new.
  followLanguage(inspector, [inspector, title](const AppLocalizations& t) {
    inspector->setTitle(t.text(*title));
    inspector->setSubtitle(t.text(editorSubtitle));
  });
  // The sheet gives the form its width; the inspector's own is that of a side panel.
  inspector->setMinimumWidth(0);
  inspector->setMaximumWidth(QWIDGETSIZE_MAX);
  inspector->setSizePolicy(QSizePolicy::Expanding, inspector->sizePolicy().verticalPolicy());
  layout->addWidget(inspector);
  // Followed only now because refresh dereferences widgets of the body and the footer, which are
  // null until the builders have run.
  follow(this, controller_->state(), [this](const ConnectionEditorState&) { refresh(); });
  // Hosts can be added, renamed or removed while the form is open; a new vault revision rebuilds
  // the tunnel choices.
  follow(this, vaultRevisionProvider, [this](qint64) { refreshHosts(); });
}

DbConnectionEditor::~DbConnectionEditor() = default;

// Reads the controller's state for the initial values. Later changes made by the controller itself
// reach the widgets through refresh, so only the widgets that refresh needs are kept as members.
QWidget* DbConnectionEditor::buildBody() {
  const ConnectionEditorState& s = controller_->current();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(data::kEditorFieldGap);

  VoTextFieldOptions nameOptions;
  nameOptions.label = say(this, fieldName);
  // Only a new connection or a duplicate starts with the cursor in the name; opening an existing
  // record leaves the focus alone.
  nameOptions.autofocus = controller_->isNew();
  nameOptions.onChanged = [this](const QString& t) { controller_->setLabel(t); };
  name_ = new VoTextField(nameOptions);
  followText(name_, fieldName, &VoTextField::setLabel);
  name_->setObjectName(QStringLiteral("db-label"));
  name_->setText(s.label);
  column->addWidget(name_);

  // Choosing an engine can also change the port in the controller's state; refresh then copies
  // that port into its field.
  auto* engine =
      new VoSegmented<DbEngine>({DbEngine::mysql, DbEngine::mariadb, DbEngine::postgres}, s.engine,
                                {QStringLiteral("MySQL"), QStringLiteral("MariaDB"), QStringLiteral("PostgreSQL")},
                                [this](const DbEngine& e) { controller_->setEngine(e); });
  engine->setObjectName(QStringLiteral("db-engine"));
  // Stored as a plain QWidget pointer and cast back with static_cast in refresh, which checks
  // nothing at run time. The type created here and the one named there must change together; the
  // same goes for `via_` and `tls_`.
  engine_ = engine;
  column->addWidget(followText(new VoField(say(this, fieldEngine), engine), fieldEngine, &VoField::setLabel));

  auto* address = new QHBoxLayout;
  address->setSpacing(data::kEditorFieldGap);
  host_ = textField(
      fieldHost, true, [this](const QString& t) { controller_->setHost(t); }, s.host, this);
  host_->setObjectName(QStringLiteral("db-host"));
  VoTextFieldOptions portOptions;
  portOptions.label = say(this, fieldPort);
  portOptions.mono = true;
  // Keeps letters out while typing but does not limit the value: 70000 consists of digits and gets
  // past the formatter, so the port still needs its own error from validate.
  portOptions.inputFormatters = digitsOnly();
  portOptions.onChanged = [this](const QString& t) { controller_->setPort(t); };
  port_ = new VoTextField(portOptions);
  followText(port_, fieldPort, &VoTextField::setLabel);
  port_->setObjectName(QStringLiteral("db-port"));
  port_->setText(s.port);
  // The stretch factors share the width 3 to 1: with 400 pixels left after the gap, the host gets
  // about 300 and the port 100, as long as their minimum sizes allow it.
  address->addWidget(host_, 3);
  address->addWidget(port_, 1);
  column->addLayout(address);

  VoTextFieldOptions userOptions;
  userOptions.label = say(this, fieldUser);
  userOptions.mono = true;
  userOptions.copyable = true;
  userOptions.onChanged = [this](const QString& t) { controller_->setUsername(t); };
  user_ = new VoTextField(userOptions);
  followText(user_, fieldUser, &VoTextField::setLabel);
  user_->setObjectName(QStringLiteral("db-username"));
  user_->setText(s.username);
  column->addWidget(user_);

  VoTextFieldOptions passwordOptions;
  passwordOptions.label = say(this, fieldPassword);
  passwordOptions.mono = true;
  passwordOptions.obscure = true;
  passwordOptions.copyable = true;
  passwordOptions.onChanged = [this](const QString& t) { controller_->setPassword(t); };
  auto* password = new VoTextField(passwordOptions);
  followText(password, fieldPassword, &VoTextField::setLabel);
  password->setObjectName(QStringLiteral("db-password"));
  password->setText(s.password);
  if (services_.clock) password->setClock(services_.clock);
  column->addWidget(password);

  VoTextFieldOptions databaseOptions;
  databaseOptions.label = say(this, fieldDatabase);
  databaseOptions.help = say(this, fieldDatabaseHelp);
  databaseOptions.mono = true;
  databaseOptions.onChanged = [this](const QString& t) { controller_->setDatabase(t); };
  auto* database = new VoTextField(databaseOptions);
  followText(database, fieldDatabase, &VoTextField::setLabel);
  database->setObjectName(QStringLiteral("db-database"));
  database->setText(s.database);
  column->addWidget(database);

  column->addWidget(followText(new VoSectionTitle(say(this, sshTunnel)), sshTunnel, &VoSectionTitle::setTitle));
  auto* via = new VoSelect<QString>;
  via->setObjectName(QStringLiteral("db-via"));
  followText(via, directConnection, &VoSelectBase::setPlaceholder);
  // An empty id stands for the direct connection, the first entry refreshHosts adds. It becomes
  // nullopt here and is turned back into an empty string in refresh, so the state never receives
  // an empty host id from this list.
  via->setOnChanged(
      [this](const QString& id) { controller_->setViaHost(id.isEmpty() ? std::nullopt : std::optional<QString>(id)); });
  via_ = via;
  auto* viaField = new VoField(say(this, sshTunnel), via, say(this, tunnelHelp));
  followText(viaField, sshTunnel, &VoField::setLabel);
  column->addWidget(viaField);

  auto* tls = new VoSwitch(
      s.tls, [this](bool on) { controller_->setTls(on); }, say(this, fieldTls));
  tls->setObjectName(QStringLiteral("db-tls"));
  tls_ = tls;
  column->addWidget(tls);
  // This field has no onChanged and no place in the controller's state, because the path belongs
  // to the computer and not to the record. Both test and save read the text straight from the
  // widget.
  VoTextFieldOptions caOptions;
  caOptions.label = say(this, caBundle);
  caOptions.help = say(this, caBundleHelp, {{"path", systemCaBundle()}});
  caOptions.hint = systemCaBundle();
  caOptions.mono = true;
  caBundle_ = new VoTextField(caOptions);
  followLanguage(caBundle_, [this](const AppLocalizations& t) { caBundle_->setLabel(t.text(caBundle)); });
  caBundle_->setObjectName(QStringLiteral("db-ca-bundle"));
  // An unset path leaves the field blank, so the hint with the system's bundle shows through; test
  // then uses that same bundle.
  if (services_.device) caBundle_->setText(services_.device->settings().dbCaBundle.value_or(QString()));
  column->addWidget(caBundle_);

  column->addWidget(followText(new VoSectionTitle(say(this, editorTags)), editorTags, &VoSectionTitle::setTitle));
  auto* tagsBox = new QWidget;
  tagsFlow_ = new VoFlowLayout(tagsBox, 4);
  VoTextFieldOptions tagOptions;
  tagOptions.hint = say(this, editorAddTag);
  tagOptions.dense = true;
  // The input is cleared only when the tag was accepted. An empty or repeated tag stays in the
  // field for the user to correct.
  tagOptions.onSubmitted = [this](const QString& text) {
    if (controller_->addTag(text)) tagInput_->setText(QString());
  };
  // The button is made before the input because it is passed in as the input's suffix. `tagInput_`
  // is still null at this point, which works because the callback captures `this` and reads the
  // member on a click.
  auto* add = new VoIconButton(VoGlyph::plus, say(this, editorAddTag), [this] {
    if (controller_->addTag(tagInput_->text())) tagInput_->setText(QString());
  });
  add->setObjectName(QStringLiteral("db-tag-add"));
  tagOptions.suffix = add;
  tagInput_ = new VoTextField(tagOptions);
  followText(tagInput_, editorAddTag, &VoTextField::setHint);
  followText(add, editorAddTag, &VoIconButton::setTip);
  tagInput_->setObjectName(QStringLiteral("db-tag-input"));
  tagInput_->setFixedWidth(data::kEditorTagInputWidth);
  refreshTags();  // the input stands in the flow even before any tag
  column->addWidget(tagsBox);
  column->addStretch(1);
  return body;
}

QWidget* DbConnectionEditor::buildFooter() {
  auto* footer = new QWidget;
  auto* row = new QHBoxLayout(footer);
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // Task object, and the outcome arrives through the controller's state.
  test_ = new VoButton(
      say(this, editorTest), [this] { test(); }, VoButtonVariant::secondary);
  followText(test_, editorTest, &VoButton::setLabel);
  test_->setObjectName(QStringLiteral("db-test"));
  message_ = new VoText(QString(), [](const Vo& vo) { return vo.type.small(); });
  message_->setObjectName(QStringLiteral("db-test-message"));
  message_->setMaxLines(2);
  auto* cancel = new VoButton(
      say(this, editorCancel),
      [this] {
        if (onCancel_) onCancel_();
      },
      VoButtonVariant::ghost);
  followText(cancel, editorCancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("db-cancel"));
  auto* saveButton = new VoButton(say(this, editorSave), [this] { save(); });
  followText(saveButton, editorSave, &VoButton::setLabel);
  saveButton->setObjectName(QStringLiteral("db-save"));
  row->addWidget(test_);
  // The message takes the spare width, which keeps the test button at one end and cancel and save
  // at the other, even while the message is empty.
  row->addWidget(message_, 1);
  row->addWidget(cancel);
  row->addWidget(saveButton);
  return footer;
}

// Brings the widgets in line with the controller's state. Name, host, user, password and database
// text is not written back, since those values come from the fields themselves.
void DbConnectionEditor::refresh() {
  const ConnectionEditorState& s = controller_->current();
  static_cast<VoSegmented<DbEngine>*>(engine_)->setValue(s.engine);
  // The port is the one text the controller may change by itself, after a switch of engine. The
  // comparison avoids rewriting the field with what the user has just typed into it.
  if (port_->text() != s.port) port_->setText(s.port);
  name_->setError(s.nameError);
  host_->setError(s.hostError);
  port_->setError(s.portError);
  user_->setError(s.userError);
  static_cast<VoSwitch*>(tls_)->setValue(s.tls);
  // Hiding the field does not clear it: with TLS switched off, save still passes its text to the
  // device settings.
  caBundle_->setVisible(s.tls);
  static_cast<VoSelect<QString>*>(via_)->setValue(s.viaHostId.value_or(QString()));
  // The button is disabled while a test runs, so a second click cannot start another one beside
  // it.
  const bool running = s.test == ConnectionTestState::running;
  test_->setBusy(running);
  test_->setEnabled(!running);
  test_->setIcon(s.test == ConnectionTestState::ok       ? VoIcon(VoGlyph::check)
                 : s.test == ConnectionTestState::failed ? VoIcon(VoGlyph::error)
                                                         : shellIcon(ShellIcon::bolt));
  // Refresh runs on state changes of many kinds, such as a keystroke in the name. Only a message
  // that is new and not empty fades; an unchanged one is set directly, or it would fade again on
  // unrelated edits.
  const QString message = s.testMessage.value_or(QString());
  if (message.isEmpty() || message == message_->text()) {
    message_->setText(message);
  } else {  // a new message fades in
    voCrossFade(
        message_, data::kFadeMs, [&] { message_->setText(message); }, QEasingCurve::OutCubic);
  }
  const bool ok = s.test == ConnectionTestState::ok;
  message_->setStyleOf(
      [ok](const Vo& vo) { return vo.type.small().withColor(ok ? vo.colors.success : vo.colors.danger); });
  // Comparing with the tags last drawn avoids rebuilding the chips on changes that have nothing to
  // do with tags.
  if (shownTags_ != s.tags) refreshTags();
}

// Rebuilds all chips from the state and records the list drawn, which refresh compares against.
// Also called once from buildBody, when there are no chips to discard and the input has yet to
// enter the flow.
void DbConnectionEditor::refreshTags() {
  shownTags_ = controller_->current().tags;
  for (QWidget* chip : tagChips_) discardWidget(chip);
  tagChips_.clear();
  // The input is taken out and added again after the chips, because the flow places widgets in the
  // order they are added and the input belongs at the end.
  tagsFlow_->removeWidget(tagInput_);
  for (const QString& tag : shownTags_) {
    // The callback holds its own copy of the tag, as the loop variable is only a reference into a
    // list that the next rebuild replaces.
    auto* chip = new VoTag(tag, [this, tag] { controller_->removeTag(tag); });
    chip->setObjectName(QStringLiteral("db-tag-") + tag);
    tagsFlow_->addWidget(chip);
    tagChips_ << chip;
  }
  tagsFlow_->addWidget(tagInput_);
}

// Without a vault the list stays as it is. Otherwise the entries are built anew, with the direct
// connection ahead of the sorted hosts.
void DbConnectionEditor::refreshHosts() {
  if (!services_.vault) return;
  QList<HostItemPtr> hosts = services_.vault->allOf<HostItem>();
  // Compares lower-case labels, so "alpha" comes before "Beta"; a plain comparison would put
  // capitals first. Hosts whose labels differ only in case have no fixed order between them.
  std::sort(hosts.begin(), hosts.end(),
            [](const HostItemPtr& a, const HostItemPtr& b) { return a->label().toLower() < b->label().toLower(); });
  std::vector<VoMenuItem<QString>> items{
      {.value = QString(), .label = say(this, directConnection), .icon = shellIcon(ShellIcon::globe)}};
  for (const HostItemPtr& h : hosts) {
    items.push_back({.value = h->id(),
                     .label = h->label(),
                     .icon = shellIcon(ShellIcon::server),
                     .detail = h->username().value_or(QString()) + '@' + h->address()});
  }
  static_cast<VoSelect<QString>*>(via_)->setItems(items);
}

namespace {

// Uses the given clock when there is one, which lets a caller control the record's time, and the
// system's UTC time otherwise.
Timestamp nowOf(Clock* clock) {
  return Timestamp::fromDateTime(clock ? clock->now() : QDateTime::currentDateTimeUtc());
}

}  // namespace

// The controller checks the fields and builds the record; this method stores only the CA bundle
// setting and leaves storing the record to the receiver of `onSave_`.
void DbConnectionEditor::save() {
  const std::shared_ptr<VaultRepository> vault = services_.vault;
  const std::optional<DbConnectionItemPtr> record = controller_->validate(
      editorTexts(this), [vault] { return vault->newId(); }, nowOf(services_.clock));
  // On a failed check the form stays open and nothing is stored. The errors are in the
  // controller's state and reach the fields through refresh.
  if (!record) return;
  // The bundle is this computer's setting, not the record's: stored beside it.
  if (services_.device) services_.device->setDbCaBundle(caBundle_->text());
  // Comes last because the callback given by openConnectionEditor pops the sheet this form lives
  // in.
  if (onSave_) onSave_(*record);
}

QCoro::Task<void> DbConnectionEditor::test() {
  const QString typed = caBundle_->text().trimmed();
  // Set before runTest, which builds its session from the controller's dependencies. A blank or
  // all-space field selects the system's bundle.
  controller_->setCaBundlePath(typed.isEmpty() ? systemCaBundle() : typed);
  const std::shared_ptr<VaultRepository> vault = services_.vault;
  QCoro::Task<void> testing = controller_->runTest(
      editorTexts(this), [vault] { return vault->newId(); }, nowOf(services_.clock));
  // Nothing after this wait touches the form; the result is shown by refresh.
  co_await std::move(testing);
}

QCoro::Task<std::optional<DbConnectionItemPtr>> openConnectionEditor(QWidget* context, DbConnectionItemPtr item,
                                                                     DbConnectionItemPtr templateItem) {
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<DbClientFactory> clients = state.read(dbClientFactoryProvider);
  const std::shared_ptr<SessionManager> sessions = state.read(sessionManagerProvider);
  // The tunnel function holds its own shared pointer to the session manager, so the manager lives
  // as long as any copy of that function. The clock is only a raw pointer, so its provider must
  // keep it alive while the editor is open.
  ConnectionEditorServices services{
      .vault = state.read(vaultProvider),
      .testDeps = {.clients = *clients,
                   .tunnels =
                       [sessions](QString hostId, QString address, int port) {
                         return sessions->openTunnel(std::move(hostId), std::move(address), port);
                       },
                   .caBundlePath = systemCaBundle(),
                   .caBundle = {}},
      .device = state.read(deviceSettingsProvider),
      .clock = state.read(clockProvider).get(),
  };
  // Decided once, from the window's width at opening; resizing the window later does not change
  // this choice.
  const bool wide = context->window()->width() >= data::kEditorSideSheetMinWindow;
  VoSheetOptions options{.side = wide ? VoSheetSide::right : VoSheetSide::bottom, .width = data::kEditorSheetWidth};
  QCoro::Task<std::optional<DbConnectionItemPtr>> showing = showVoSheet<DbConnectionItemPtr>(
      context,
      [item, templateItem, services](VoModalRoute& route) -> QWidget* {
        return new DbConnectionEditor(
            item, templateItem, services, [&route] { route.dismiss(); },
            [&route](DbConnectionItemPtr record) { route.pop(std::any(record)); });
      },
      options);
  co_return co_await std::move(showing);
}

}  // namespace quorindal
