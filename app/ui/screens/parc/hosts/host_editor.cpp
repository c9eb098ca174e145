/*
 * Builds the form for one host around a HostEditorController, which holds the values being edited.
 * Field callbacks write into the controller and call touch(); its changed signal runs
 * refreshChrome(), which updates the title, the name error and the footer. refreshLists() fills
 * the selects from the vault, at each vault revision and after a choice in most of them. save()
 * lets the controller turn the values into a record, passes it to the save action and reports back
 * with saved(). Saving, deleting, connecting and closing are all left to the actions given by the
 * owner.
 */
#include "ui/screens/parc/hosts/host_editor.h"

#include "core/lifetime.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/links/local_share_actions.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/local_share_status.h"
#include "ui/screens/parc/hosts/device_host_note.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/screens/parc/hosts/host_editor_controller.h"
#include "ui/screens/parc/hosts/host_kept_section.h"
#include "ui/screens/parc/hosts/host_paths_section.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/screens/parc/hosts/local_host_section.h"
#include "ui/screens/parc/parc_texts.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_tag.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/identity_item.h"
#include "vault/snippet_item.h"
#include "vault/ssh_key_item.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorindal {

using namespace hosts_texts;

namespace {

QString say(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// These names are the same in each language, so they are not localised texts. The empty return
// covers a value outside the enumerators.
QString algorithmLabel(SshKeyAlgorithm algorithm) {
  switch (algorithm) {
    case SshKeyAlgorithm::ed25519:
      return QStringLiteral("ed25519");
    case SshKeyAlgorithm::rsa:
      return QStringLiteral("RSA");
    case SshKeyAlgorithm::ecdsa:
      return QStringLiteral("ECDSA");
  }
  return {};
}

// The selects use an empty id for their "None" entry, while the controller stores a missing id as
// no value: "" becomes nullopt and "g1" stays "g1".
std::optional<QString> idOrNone(const QString& id) { return id.isEmpty() ? std::nullopt : std::optional<QString>(id); }

std::shared_ptr<VaultRepository> editorVaultOf(const QWidget* view) {
  return ProviderScope::of(view).read(vaultProvider);
}

}  // namespace

// The order matters: the controller comes first because buildBody() reads it, and refreshChrome()
// runs after the inspector is made, since it needs the name field, the footer box and the
// inspector itself.
HostEditor::HostEditor(HostItemPtr host, bool isNew, HostEditorActions actions, QWidget* parent)
    : QWidget(parent),
      controller_(new HostEditorController(std::move(host), isNew, this)),
      actions_(std::move(actions)) {
  setObjectName(QStringLiteral("host-editor"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* headerActions = new QWidget;
  auto* headerRow = new QHBoxLayout(headerActions);
  headerRow->setContentsMargins(0, 0, 4, 0);
  // The text is qualified because a plain `connect` inside a member function finds
  // QObject::connect. The host is read at the press, so the action gets the one the controller
  // holds by then.
  auto* connectButton = new VoButton(say(this, hosts_texts::connect), [this] {
    if (actions_.connect && controller_->host()) actions_.connect(controller_->host());
  });
  followText(connectButton, hosts_texts::connect, &VoButton::setLabel);
  connectButton->setObjectName(QStringLiteral("host-editor-connect"));
  connectButton->setIcon(shellIcon(ShellIcon::bolt));
  connectButton->setSmall(true);
  headerRow->addWidget(connectButton);
  connect_ = headerActions;
  // Handed to the inspector empty; refreshChrome() puts the footer into it and replaces it later
  // without touching the inspector.
  footerBox_ = new QWidget;
  auto* footerLayout = new QVBoxLayout(footerBox_);
  footerLayout->setContentsMargins(0, 0, 0, 0);

  inspector_ = new VoInspector(
      QString(), std::nullopt, buildBody(),
      [this] {
        if (actions_.close) actions_.close();
      },
      {headerActions}, footerBox_);
  layout->addWidget(inspector_);
  connect(controller_, &HostEditorController::changed, this, [this](bool) { refreshChrome(); });
  refreshChrome();
  follow(this, vaultRevisionProvider, [this](qint64) { refreshLists(); });
  // Another language: the title, the footer and the lists' "None" take it.
  followLanguage(this, [this](const AppLocalizations&) {
    // An empty optional equals neither true nor false, so the comparison in refreshChrome() fails
    // and the footer is made again with the new words.
    chromeNew_.reset();
    refreshChrome();
    // refreshLists() reads the vault through the ProviderScope around the editor, so it is skipped
    // when there is none.
    if (ProviderScope::nearest(this)) refreshLists();
  });
}

HostEditor::~HostEditor() = default;

// Title, subtitle, name error and the connect button are updated on each call; the footer only
// when the new or unsaved state has changed.
void HostEditor::refreshChrome() {
  const HostItemPtr& host = controller_->host();
  // The host is used without a check when the editor is not for a new one, so a null host must
  // always come with isNew().
  inspector_->setTitle(controller_->isNew() ? say(this, newHost) : host->label());
  if (host) {
    inspector_->setSubtitle(host->address() + QLatin1Char(':') + QString::number(host->port()));
  } else {
    inspector_->setSubtitle(std::nullopt);
  }
  // Connecting needs a stored host, so the button stays hidden until a new one has been saved.
  connect_->setVisible(host && !controller_->isNew());
  name_->setError(controller_->nameError());
  // chromeNew_ starts without a value, so the first call always gets past this line and builds the
  // footer.
  if (chromeNew_ == controller_->isNew() && chromeDirty_ == controller_->isDirty()) return;
  chromeNew_ = controller_->isNew();
  chromeDirty_ = controller_->isDirty();
  // The footer is made again for each change of its state; the fields keep the focus.
  // Its button may be the one being pressed.
  for (QWidget* old : footerBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) discardWidget(old);
  VoEditorFooter::Options footer;
  footer.saveLabel = say(this, parc_texts::save);
  footer.cancelLabel = say(this, parc_texts::cancel);
  // Without this the footer has no save action, which is how it learns that the values cannot be
  // saved now.
  if (controller_->canSave()) footer.onSave = [this] { save(); };
  footer.onCancel = [this] {
    if (actions_.close) actions_.close();
  };
  if (host && !controller_->isNew()) {
    footer.deleteLabel = say(this, parc_texts::delete_);
    footer.onDelete = [this] { deleteHost(); };
  }
  footer.dirty = controller_->isDirty();
  footer.dirtyNote = say(this, parc_texts::unsavedChanges);
  auto* bar = new VoEditorFooter(footer);
  footerBox_->layout()->addWidget(bar);
  // Qt does not at once show a child added to a parent that is already visible, so the new footer
  // is shown explicitly.
  bar->show();
}

// Validates, stores, then tells the controller, in that order. If the action throws, the exception
// leaves at the wait and saved() is not reached, so the controller does not take the values for
// stored.
QCoro::Task<void> HostEditor::save() {
  const LifetimeGuard guard = viewGuard(this);
  const std::shared_ptr<VaultRepository> vault = editorVaultOf(this);
  const Timestamp now = Timestamp::fromDateTime(ProviderScope::of(this).read(clockProvider)->now());
  const HostEditorErrors errors{say(this, parc_texts::required), say(this, portRange)};
  // The controller gets the error texts in the current language and a function for a new id, so it
  // needs neither the view nor the vault itself.
  const std::optional<HostItemPtr> record = controller_->validate(
      errors, [vault] { return vault->newId(); }, now);
  // No record means the values were rejected; nothing is stored and the editor stays open.
  if (!record || !actions_.save) co_return;
  QCoro::Task<void> saving = actions_.save(*record);
  co_await std::move(saving);
  // The action may have closed the editor, and the controller is its child, so neither may be used
  // after that.
  if (guard.gone()) co_return;
  controller_->saved(*record);
}

QCoro::Task<void> HostEditor::deleteHost() {
  // A copy of the pointer, not a reference: the question and the removal concern the same host
  // even if the controller's host changes while the dialog is open.
  const HostItemPtr host = controller_->host();
  if (!host || !actions_.remove) co_return;
  const LifetimeGuard guard = viewGuard(this);
  QCoro::Task<bool> asking = confirmVo(this, {wordsOf(parc_texts::cancel), wordsOf(parc_texts::delete_),
                                              [label = host->label()](const AppLocalizations& t) {
                                                return t.text(parc_texts::deleteTitle, {{"label", label}});
                                              }});
  const bool confirmed = co_await std::move(asking);
  // Nothing is removed when the question was declined or the editor went away while it was open.
  if (!confirmed || guard.gone()) co_return;
  QCoro::Task<void> removing = actions_.remove(host);
  co_await std::move(removing);
}

// Runs inside the constructor while the inspector is still being made, so nothing called from here
// may use inspector_. The group, identity, key and snippet selects are left without items;
// refreshLists() fills them.
QWidget* HostEditor::buildBody() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const HostItemPtr host = controller_->host();

  VoTextFieldOptions nameOptions;
  nameOptions.label = say(this, hosts_texts::name);
  nameOptions.autofocus = controller_->isNew();
  nameOptions.onChanged = [this](const QString& text) {
    controller_->label = text;
    controller_->touch();
  };
  name_ = new VoTextField(nameOptions);
  followText(name_, hosts_texts::name, &VoTextField::setLabel);
  name_->setObjectName(QStringLiteral("host-name"));
  name_->setText(controller_->label);
  column->addWidget(name_);
  column->addSpacing(12);
  // The host that stands for this computer: what Quorindal keeps of it, and its sharing.
  if (host) {
    // An empty box that holds the place below the name, because the share can arrive or change
    // after the form is built.
    auto* localHost = new QWidget;
    auto* slot = new QVBoxLayout(localHost);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(localHost);
    follow(localHost, localShareProvider,
           [this, localHost, slot, id = host->id()](const std::shared_ptr<LocalShareActions>& share) {
             // The old section goes first, so there is never more than one. On the first call
             // there is none, and deleting a null pointer does nothing.
             delete localHost->findChild<LocalHostSection*>();
             // Without a share, or for a host other than the one standing for this computer, the
             // box stays empty.
             if (!share || share->localHostId() != id) return;
             auto* section = new LocalHostSection(share);
             slot->addWidget(section);
             // Made after the fields, it would come last in the Tab order: it comes after the name.
             if (auto* nameInput = name_->findChild<QLineEdit*>())
               QWidget::setTabOrder(nameInput, section->status()->actionWidget());
           });
  }
  if (host) column->addWidget(new DeviceHostNote(host));

  paths_ = new HostPathsSection(controller_);
  column->addWidget(paths_);

  auto* group = new VoSelect<QString>;
  group->setObjectName(QStringLiteral("host-group"));
  // Stores the choice and lets refreshLists() set the select from the controller, so the
  // controller remains the one place that holds the value.
  group->setOnChanged([this](const QString& id) {
    controller_->groupId = idOrNone(id);
    controller_->touch();
    refreshLists();
  });
  groupSelect_ = group;
  column->addWidget(
      followText(new VoField(say(this, hosts_texts::group), group), hosts_texts::group, &VoField::setLabel));
  auto* manage = new VoButton(
      say(this, hosts_texts::manageGroups), [this] { showGroupsManager(this); }, VoButtonVariant::ghost);
  followText(manage, hosts_texts::manageGroups, &VoButton::setLabel);
  manage->setObjectName(QStringLiteral("host-manage-groups"));
  manage->setSmall(true);
  column->addWidget(manage, 0, Qt::AlignLeft);
  column->addSpacing(12);

  column->addWidget(followText(new VoSectionTitle(say(this, identity)), identity, &VoSectionTitle::setTitle));
  // `true`, the saved identity, is the first segment. Here and in the language callback the labels
  // must keep the order of the values.
  auto* choice =
      new VoSegmented<bool>({true, false}, controller_->useIdentity,
                            {say(this, savedIdentity), say(this, hostSpecificCredentials)}, [this](const bool& use) {
                              controller_->useIdentity = use;
                              controller_->touch();
                              refreshIdentity();
                            });
  followLanguage(choice, [choice](const AppLocalizations& t) {
    choice->setLabels({t.text(savedIdentity), t.text(hostSpecificCredentials)});
  });
  choice->setObjectName(QStringLiteral("host-identity-choice"));
  identityChoice_ = choice;
  column->addWidget(choice);
  column->addSpacing(12);

  auto* identitySelect = new VoSelect<QString>;
  identitySelect->setObjectName(QStringLiteral("host-identity"));
  followText(identitySelect, parc_texts::noneFeminine, &VoSelectBase::setPlaceholder);
  identitySelect->setOnChanged([this](const QString& id) {
    controller_->identityId = idOrNone(id);
    controller_->touch();
    refreshLists();
  });
  // Holds the whole field, label included, so that refreshIdentity() hides both together.
  // refreshLists() therefore has to look for the select inside it, unlike the other select
  // members, which point at the select itself.
  identitySelect_ = followText(new VoField(say(this, identity), identitySelect), identity, &VoField::setLabel);
  column->addWidget(identitySelect_);

  // Groups user, password and key in one widget, so that they are shown or hidden in a single
  // step.
  ownCredentials_ = new QWidget;
  auto* own = new QVBoxLayout(ownCredentials_);
  own->setContentsMargins(0, 0, 0, 0);
  own->setSpacing(12);
  VoTextFieldOptions userOptions;
  userOptions.label = say(this, user);
  userOptions.mono = true;
  userOptions.copyable = true;
  userOptions.onChanged = [this](const QString& text) {
    controller_->username = text;
    controller_->touch();
  };
  auto* userField = new VoTextField(userOptions);
  followText(userField, user, &VoTextField::setLabel);
  userField->setObjectName(QStringLiteral("host-user"));
  userField->setText(controller_->username);
  own->addWidget(userField);
  VoTextFieldOptions passwordOptions;
  passwordOptions.label = say(this, password);
  passwordOptions.obscure = true;
  passwordOptions.copyable = true;
  passwordOptions.onChanged = [this](const QString& text) {
    controller_->password = text;
    controller_->touch();
  };
  auto* passwordField = new VoTextField(passwordOptions);
  followText(passwordField, password, &VoTextField::setLabel);
  passwordField->setObjectName(QStringLiteral("host-password"));
  passwordField->setText(controller_->password);
  own->addWidget(passwordField);
  auto* key = new VoSelect<QString>;
  key->setObjectName(QStringLiteral("host-key"));
  followText(key, parc_texts::noneFeminine, &VoSelectBase::setPlaceholder);
  key->setOnChanged([this](const QString& id) {
    controller_->sshKeyId = idOrNone(id);
    controller_->touch();
    refreshLists();
  });
  keySelect_ = key;
  own->addWidget(followText(new VoField(say(this, hosts_texts::key), key), hosts_texts::key, &VoField::setLabel));
  // An additional field for the password already stored; a host without one, or with an empty one,
  // does not get it, hence the null check on storedPassword_ below.
  if (host && host->password() && !host->password()->isEmpty()) {
    auto* stored =
        followText(new VoSecretField(say(this, password), host->password(), true), password, &VoSecretField::setLabel);
    stored->setObjectName(QStringLiteral("host-stored-password"));
    own->addWidget(stored);
    storedPassword_ = stored;
  }
  // The password is shown, copied and edited only while the vault is unlocked; an open editor
  // follows a lock.
  password_ = passwordField;
  follow(this, vaultStatusProvider, [this](VaultStatus status) {
    // Any status other than unlocked counts as locked here.
    const bool unlocked = status == VaultStatus::unlocked;
    password_->setEnabled(unlocked);
    // toggleReveal() flips the state, so it may be called only while the password is visible; on a
    // hidden one it would reveal it.
    if (!unlocked && password_->isRevealed()) password_->toggleReveal();
    if (storedPassword_) storedPassword_->setCanReveal(unlocked);
  });
  column->addWidget(ownCredentials_);
  // Comes after the choice, the identity field and the credentials box are made, as it uses all
  // three.
  refreshIdentity();

  column->addWidget(followText(new VoSectionTitle(say(this, tags)), tags, &VoSectionTitle::setTitle));
  tagsBox_ = new QWidget;
  tagsFlow_ = new VoFlowLayout(tagsBox_, 4);
  VoTextFieldOptions tagOptions;
  tagOptions.hint = say(this, addTag);
  tagOptions.dense = true;
  tagOptions.onSubmitted = [this](const QString& text) {
    // The input is cleared only when the tag was accepted; a refused text stays there to be
    // changed.
    if (controller_->addTag(text)) {
      tagInput_->setText(QString());
      refreshTags();
    }
  };
  tagInput_ = new VoTextField(tagOptions);
  followText(tagInput_, addTag, &VoTextField::setHint);
  tagInput_->setObjectName(QStringLiteral("host-tag-input"));
  tagInput_->setFixedWidth(140);
  // Also places the input in the flow, so the input has to be made first.
  refreshTags();
  column->addWidget(tagsBox_);
  column->addSpacing(12);

  column->addWidget(followText(new VoSectionTitle(say(this, terminal)), terminal, &VoSectionTitle::setTitle));
  auto* persistence = new VoSelect<SessionPersistence>;
  persistence->setObjectName(QStringLiteral("host-persistence"));
  // Only the automatic and "none" entries are translated; tmux and screen are program names.
  followLanguage(persistence, [persistence](const AppLocalizations& t) {
    persistence->setItems({{SessionPersistence::auto_, t.text(persistenceAuto)},
                           {SessionPersistence::tmux, QStringLiteral("tmux")},
                           {SessionPersistence::screen, QStringLiteral("screen")},
                           {SessionPersistence::none, t.text(parc_texts::noneFeminine)}});
  });
  persistence->setValue(controller_->persistence);
  persistence->setOnChanged([this, persistence](const SessionPersistence& value) {
    controller_->persistence = value;
    controller_->touch();
    // This select is not filled by refreshLists(), so the callback sets the shown value itself;
    // the palette select does the same.
    persistence->setValue(value);
  });
  column->addWidget(followText(new VoField(say(this, hosts_texts::persistence), persistence), hosts_texts::persistence,
                               &VoField::setLabel));
  auto* palette = new VoSelect<QString>;
  palette->setObjectName(QStringLiteral("host-palette"));
  followLanguage(palette, [palette](const AppLocalizations& t) {
    // The first entry has an empty id and stands for the default palette. idOrNone() stores it as
    // no value, and value_or() below turns that back into the empty id.
    std::vector<VoMenuItem<QString>> palettes{{QString(), t.text(defaultPalette)}};
    for (const VoTerminalPalette& p : terminalPalettes()) palettes.push_back({p.id, p.name});
    palette->setItems(palettes);
  });
  palette->setValue(controller_->paletteId.value_or(QString()));
  palette->setOnChanged([this, palette](const QString& id) {
    controller_->paletteId = idOrNone(id);
    controller_->touch();
    palette->setValue(id);
  });
  column->addWidget(followText(new VoField(say(this, terminalPalette), palette), terminalPalette, &VoField::setLabel));
  auto* snippet = new VoSelect<QString>;
  snippet->setObjectName(QStringLiteral("host-startup-snippet"));
  snippet->setOnChanged([this](const QString& id) {
    controller_->startupSnippetId = idOrNone(id);
    controller_->touch();
    refreshLists();
  });
  snippetSelect_ = snippet;
  column->addWidget(followText(new VoField(say(this, startupSnippet), snippet), startupSnippet, &VoField::setLabel));

  // A host that has not been stored yet has no last session to show, so these rows are left out.
  if (host && !controller_->isNew()) {
    column->addWidget(followText(new VoSectionTitle(say(this, lastSession)), lastSession, &VoSectionTitle::setTitle));
    auto* last = new VoKeyValue(QString(), QString());
    last->setObjectName(QStringLiteral("host-last-session"));
    // Read once when the form is built; a change of language words the same time anew.
    const std::optional<Timestamp> lastConnected = host->lastConnectedAt();
    followLanguage(last, [last, lastConnected](const AppLocalizations& t) {
      last->setLabel(t.text(lastSession));
      last->setValue(relativeTime(t, lastConnected));
    });
    column->addWidget(last);
    column->addSpacing(12);
    column->addWidget(new HostKeptSection(host->id()));
  }
  return body;
}

// Shows either the identity field or the host's own credentials, never both. The hidden values
// stay in the controller, so switching back and forth loses nothing.
void HostEditor::refreshIdentity() {
  // The cast relies on buildBody() having made the choice as a VoSegmented<bool>; the two must
  // change together.
  static_cast<VoSegmented<bool>*>(identityChoice_)->setValue(controller_->useIdentity);
  identitySelect_->setVisible(controller_->useIdentity);
  ownCredentials_->setVisible(!controller_->useIdentity);
}

// Rebuilds the chips from the controller's tags. A chip's remove callback leads back here, so the
// chip being discarded may be the one that is still handling the press.
void HostEditor::refreshTags() {
  for (QWidget* chip : tagChips_) discardWidget(chip);
  tagChips_.clear();
  // Taken out and added again at the end, so that it always follows the last chip: tags a and b
  // give a, b, input.
  tagsFlow_->removeWidget(tagInput_);
  for (const QString& tag : controller_->tags()) {
    auto* chip = new VoTag(tag, [this, tag] {
      controller_->removeTag(tag);
      refreshTags();
    });
    chip->setObjectName(QStringLiteral("host-tag-") + tag);
    tagsFlow_->addWidget(chip);
    tagChips_ << chip;
  }
  tagsFlow_->addWidget(tagInput_);
}

// Refills the four selects from the vault and sets each from the controller's ids. It only reads
// the controller, so a vault change does not alter what is being edited. Each list starts with an
// entry of empty id, the "None" that idOrNone() turns into no value.
void HostEditor::refreshLists() {
  const std::shared_ptr<VaultRepository> vault = editorVaultOf(this);
  const VoColors colors = Vo::of(this).colors;
  const QString none = say(this, parc_texts::none);
  const QString noneFeminine = say(this, parc_texts::noneFeminine);

  std::vector<VoMenuItem<QString>> groups{{QString(), none}};
  bool groupExists = false;
  for (const GroupItemPtr& g : vault->allOf<GroupItem>()) {
    VoMenuItem<QString> item{g->id(), g->label()};
    if (g->color()) {
      item.icon = VoGlyph::dot;
      item.dotColor = groupColorOf(*g->color(), colors);
    }
    groups.push_back(item);
    // A groupId without a value equals no id, so when this becomes true the id is known to be set
    // and can be dereferenced below.
    groupExists = groupExists || g->id() == controller_->groupId;
  }
  auto* group = static_cast<VoSelect<QString>*>(groupSelect_);
  group->setItems(groups);
  // A group that no longer exists shows "None"; its id stays until another is chosen.
  group->setValue(groupExists ? *controller_->groupId : QString());

  std::vector<VoMenuItem<QString>> identities{{QString(), noneFeminine}};
  for (const IdentityItemPtr& i : vault->allOf<IdentityItem>()) {
    // The user name tells apart identities with similar labels: "Work" for the user root reads
    // "Work (root)".
    identities.push_back({i->id(), i->label() + QStringLiteral(" (") + i->username() + QLatin1Char(')')});
  }
  // identitySelect_ is the field around the select, so the select is searched for inside it. The
  // cast must match the QString select made in buildBody().
  auto* identity = static_cast<VoSelect<QString>*>(identitySelect_->findChild<VoSelectBase*>());
  identity->setItems(identities);
  // Without an identity the select gets no value at all, rather than the empty id, and has the
  // "None" placeholder from buildBody() for that case; the key select works the same way.
  identity->setValue(controller_->identityId ? std::optional<QString>(*controller_->identityId) : std::nullopt);

  std::vector<VoMenuItem<QString>> keys{{QString(), noneFeminine}};
  for (const SshKeyItemPtr& k : vault->allOf<SshKeyItem>()) {
    keys.push_back({k->id(), k->label() + QStringLiteral(" · ") + algorithmLabel(k->algorithm())});
  }
  auto* key = static_cast<VoSelect<QString>*>(keySelect_);
  key->setItems(keys);
  key->setValue(controller_->sshKeyId ? std::optional<QString>(*controller_->sshKeyId) : std::nullopt);

  std::vector<VoMenuItem<QString>> snippets{{QString(), noneFeminine}};
  for (const SnippetItemPtr& s : vault->allOf<SnippetItem>()) snippets.push_back({s->id(), s->label()});
  auto* snippet = static_cast<VoSelect<QString>*>(snippetSelect_);
  snippet->setItems(snippets);
  // Here a missing id selects the "None" entry itself through its empty id, since this select was
  // given no placeholder.
  snippet->setValue(controller_->startupSnippetId.value_or(QString()));
}

}  // namespace quorindal
