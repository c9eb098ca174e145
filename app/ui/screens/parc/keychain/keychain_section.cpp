/*
 * Shows the vault's keys and identities as two lists in a stack under a toolbar, and turns
 * selections, openings and buttons into panels in the inspector host. build() makes the whole
 * frame anew when the language, the width class or the sub-view changes; refresh() only refills
 * the present frame, after a change of controller state, vault revision or vault status. The
 * controller is made once, at the first build under a provider scope, so search and sub-view
 * outlive each frame. Work that waits carries a guard of the section's lifetime and asks it before
 * touching the section again.
 */
#include "ui/screens/parc/keychain/keychain_section.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/keychain/identity_editor.h"
#include "ui/screens/parc/keychain/key_inspector.h"
#include "ui/screens/parc/keychain/key_sheets.h"
#include "ui/screens/parc/keychain/keychain_icons.h"
#include "ui/screens/parc/keychain/keychain_model.h"
#include "ui/screens/parc/keychain/keychain_texts.h"
#include "ui/screens/parc/parc_metrics.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_segmented.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {
namespace {

constexpr double kKeyIconSize = 14;

QString count(qsizetype n) { return QString::number(n); }

// The inspector's and the editor's writes. Coroutines of their own, taking everything by value:
// the view that started one may be replaced while it waits, and its actions with it; `guard`
// is the section's.
QCoro::Task<void> removeThenClose(KeychainSection* self, LifetimeGuard guard, QString id) {
  // self is a raw pointer, good only while the guard holds, so the guard is asked before its first
  // use and again after the wait.
  if (guard.gone()) co_return;
  QCoro::Task<void> removing = self->controller()->remove(id);
  co_await std::move(removing);
  // A failed removal throws out of the co_await above, so the inspector closes only once the
  // record is gone and otherwise stays open for the panel to report it.
  if (!guard.gone()) self->inspectorHost().close(self);
}

// In the wide class the editor stays open beside the list.
QCoro::Task<void> saveThenClose(KeychainSection* self, LifetimeGuard guard, IdentityItemPtr record) {
  if (guard.gone()) co_return;
  QCoro::Task<void> saving = self->controller()->saveIdentity(std::move(record));
  co_await std::move(saving);
  // The width class is read after the wait, so a window resized during the save is judged by its
  // new size.
  if (!guard.gone() && self->widthClass() != WidthClass::wide) self->inspectorHost().close(self);
}

}  // namespace

KeychainSection::KeychainSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("keychain-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The vault is reached once the section is under the screen; the frame holds
  // texts and is built again in another language.
  followLanguage(this, [this](const AppLocalizations&) {
    if (ProviderScope::nearest(this)) build();
  });
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { refresh(); });
}

// Needs a provider scope above the section. It replaces everything in the layout and ends in
// refresh(), which puts in the rows, the counts and the selection; pointers taken earlier to the
// toolbar, the lists or the stack are stale afterwards.
void KeychainSection::build() {
  // Later builds keep the controller and its single connection. Making it again would lose the
  // search and the sub-view, and connecting again would run refresh() twice for each change.
  if (!controller_) {
    controller_ = new KeychainController(*ProviderScope::of(this).read(vaultProvider), this);
    connect(&controller_->state(), &NotifierSignals::changed, this, [this] { refresh(); });
  }
  const AppLocalizations& t = AppLocalizations::of(this);
  const bool small = !Vo::of(this).touch();
  QLayout* column = layout();
  // The old frame goes once the event that asked for the new one is done: a choice in its
  // segmented control rebuilds it.
  while (QLayoutItem* item = column->takeAt(0)) {
    // takeAt hands over the layout item but does not delete the widget in it, so the two are
    // released separately. The widget is hidden at once, as it lives on until the event loop
    // deletes it and would show beside the new frame.
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }

  subBox_ = new QWidget;
  auto* subLayout = new QHBoxLayout(subBox_);
  subLayout->setContentsMargins(0, 0, 0, 0);
  // The segments get their labels from refresh(), as these carry the counts.
  sub_ = new VoSegmented<KeychainSub>({KeychainSub::keys, KeychainSub::identities}, controller_->current().sub,
                                      {QString(), QString()}, [this](const KeychainSub& sub) { showSub(sub); });
  sub_->setObjectName(QStringLiteral("keychain-sub"));
  subLayout->addWidget(sub_);
  subBox_->setFixedWidth(widthClass() == WidthClass::narrow ? parc::kKeychainSwitchWidthNarrow
                                                            : parc::kKeychainSwitchWidth);

  const auto button = [small](const QString& label, std::function<void()> action, VoButtonVariant variant,
                              const char* name, bool plus) {
    auto* made = new VoButton(label, std::move(action), variant);
    made->setObjectName(QLatin1String(name));
    made->setSmall(small);
    if (plus) made->setIcon(VoGlyph::plus);
    return made;
  };
  ParcToolbar::Options options;
  // Typing changes only the controller's state, which leads to refresh() and not to build(), so
  // the field being typed in stays in place.
  options.onQuery = [this](const QString& text) { controller_->setSearch(text); };
  options.leading = subBox_;
  if (controller_->current().sub == KeychainSub::keys) {
    // The narrow class has no import button in the toolbar; there the empty state's second action
    // still offers the import.
    if (widthClass() != WidthClass::narrow) {
      options.actions.append(button(
          t.text(keychain_texts::importKey), [this] { importKey(); }, VoButtonVariant::secondary, "keychain-import",
          false));
    }
    options.actions.append(button(
        t.text(keychain_texts::newKey), [this] { generate(); }, VoButtonVariant::primary, "keychain-new-key", true));
  } else {
    options.actions.append(button(
        t.text(keychain_texts::newIdentity), [this] { openIdentity(nullptr); }, VoButtonVariant::primary,
        "keychain-new-identity", true));
  }
  toolbar_ = new ParcToolbar(options);
  // The new field takes over the kept search; otherwise a rebuild would show a blank field above
  // rows that are still filtered.
  toolbar_->search()->setText(controller_->current().search);
  column->addWidget(toolbar_);

  stack_ = new QStackedWidget;
  keys_ = new VoDenseList<SshKeyItemPtr>;
  keys_->setObjectName(QStringLiteral("keychain-keys"));
  keys_->setColumns({
      {.id = "name",
       .title = t.text(keychain_texts::columnName),
       .cell = [](const SshKeyItemPtr& key) { return VoCellText{key->label()}; },
       .flex = 3},
      {.id = "algo",
       .title = t.text(keychain_texts::columnAlgorithm),
       .cell =
           [](const SshKeyItemPtr& key) {
             return VoCellText{keyAlgorithmLabel(key->algorithm()), true, true};
           },
       .width = 90},
      {.id = "fp",
       .title = t.text(keychain_texts::columnFingerprint),
       .cell =
           [](const SshKeyItemPtr& key) {
             return VoCellText{key->fingerprintSha256(), true, true};
           },
       .flex = 5,
       .minWidth = 640},
      {.id = "used",
       .title = t.text(keychain_texts::columnHost),
       .cell =
           [this, &t](const SshKeyItemPtr& key) {
             const KeyUsage usage = keyUsageOf(key->id(), controller_->hosts(), controller_->identities());
             return VoCellText{t.count(keychain_texts::keyUsage, usage.count()), false, true};
           },
       .width = 110,
       .minWidth = 820},
      {.id = "prot",
       .title = QString(),
       .cell = [](const SshKeyItemPtr&) { return VoCellText{}; },
       .width = 28,
       .paint =
           [](QPainter& painter, const QRectF& rect, const SshKeyItemPtr& key, const Vo& vo) {
             // The cell has no text, so the icon is its whole content, and a key without a
             // passphrase leaves it blank.
             if (!key->passphrase()) return;
             // Against the left edge and centred vertically: in a cell from y 0 to 28 the centre
             // is 14, so the box runs from 7 to 21.
             const QRectF box(rect.left(), rect.center().y() - kKeyIconSize / 2, kKeyIconSize, kKeyIconSize);
             keyIcon().paint(painter, box, vo.colors.inkMuted);
           }},
  });
  keys_->setIdOf([](const SshKeyItemPtr& key) { return key->id(); });
  keys_->setOnSelectionChanged([this](const QSet<QString>& ids) { selectionChanged(ids); });
  keys_->setOnOpen([this](const SshKeyItemPtr& key) { openKey(key); });

  identities_ = new VoDenseList<IdentityItemPtr>;
  identities_->setObjectName(QStringLiteral("keychain-identities"));
  identities_->setColumns({
      {.id = "name",
       .title = t.text(keychain_texts::columnName),
       .cell = [](const IdentityItemPtr& identity) { return VoCellText{identity->label()}; },
       .flex = 3},
      {.id = "user",
       .title = t.text(keychain_texts::columnUser),
       .cell =
           [](const IdentityItemPtr& identity) {
             return VoCellText{identity->username(), true};
           },
       .flex = 2},
      {.id = "key",
       .title = t.text(keychain_texts::columnKey),
       .cell =
           [this, &t](const IdentityItemPtr& identity) {
             QString text;
             SshKeyItemPtr key;
             // The key's label comes first. If the identity names no key, or the vault has no
             // record for the id, a stored password shows as the word for it; with neither, the
             // cell stays blank.
             if (identity->sshKeyId()) {
               key = ProviderScope::of(this).read(vaultProvider)->byId<SshKeyItem>(*identity->sshKeyId());
             }
             if (key) {
               text = key->label();
             } else if (identity->password()) {
               text = t.text(keychain_texts::password);
             }
             return VoCellText{text, false, true};
           },
       .flex = 3,
       .minWidth = 640},
      {.id = "hosts",
       .title = t.text(keychain_texts::columnHost),
       .cell =
           [this, &t](const IdentityItemPtr& identity) {
             // Counted from the vault's hosts each time the cell is asked for, so no stored number
             // can fall behind a host that was edited.
             const int hosts = hostsUsingIdentity(identity->id(), controller_->hosts());
             return VoCellText{t.count(keychain_texts::identityUsage, hosts), false, true};
           },
       .width = 120,
       .minWidth = 820},
  });
  identities_->setIdOf([](const IdentityItemPtr& identity) { return identity->id(); });
  identities_->setOnSelectionChanged([this](const QSet<QString>& ids) { selectionChanged(ids); });
  identities_->setOnOpen([this](const IdentityItemPtr& identity) { openIdentity(identity); });

  noKeys_ = new VoEmptyState({.title = t.text(keychain_texts::noKeys),
                              .body = t.text(keychain_texts::noKeysBody),
                              .primaryLabel = t.text(keychain_texts::newKey),
                              .onPrimary = [this] { generate(); },
                              .secondaryLabel = t.text(keychain_texts::importKey),
                              .onSecondary = [this] { importKey(); }});
  noKeys_->setObjectName(QStringLiteral("keychain-no-keys"));
  noIdentities_ = new VoEmptyState({.title = t.text(keychain_texts::noIdentities),
                                    .body = t.text(keychain_texts::noIdentitiesBody),
                                    .primaryLabel = t.text(keychain_texts::newIdentity),
                                    .onPrimary = [this] { openIdentity(nullptr); }});
  noIdentities_->setObjectName(QStringLiteral("keychain-no-identities"));
  // The four pointers have different types, and the braced list needs one element type, hence the
  // casts to QWidget*.
  for (QWidget* view : {static_cast<QWidget*>(keys_), static_cast<QWidget*>(identities_),
                        static_cast<QWidget*>(noKeys_), static_cast<QWidget*>(noIdentities_)}) {
    stack_->addWidget(view);
  }
  column->addWidget(stack_);
  refresh();
}

// Null until the first build has made the stack.
QWidget* KeychainSection::shownView() const { return stack_ ? stack_->currentWidget() : nullptr; }

void KeychainSection::refresh() {
  // The vault's followers are set up in the constructor, before a frame is certain to exist; until
  // build() has run there is nothing to fill.
  if (!controller_ || !stack_) return;
  const AppLocalizations& t = AppLocalizations::of(this);
  const KeychainState& state = controller_->current();
  // Counts are the vault's totals and not the search's matches: with 12 keys of which the search
  // keeps 3, the segment still reads "Keys 12" and the summary "12 items".
  const qsizetype keyCount = controller_->keys().size();
  const qsizetype identityCount = controller_->identities().size();
  sub_->setLabels({t.text(keychain_texts::keysSegment, {{"count", count(keyCount)}}),
                   t.text(keychain_texts::identitiesSegment, {{"count", count(identityCount)}})});
  sub_->setValue(state.sub);
  const bool onKeys = state.sub == KeychainSub::keys;
  toolbar_->setSummary(t.count(keychain_texts::itemCount, onKeys ? keyCount : identityCount));

  if (onKeys) {
    const QList<SshKeyItemPtr> shown = controller_->shownKeys();
    keys_->setGroups({{.id = "keys", .rows = std::vector<SshKeyItemPtr>(shown.begin(), shown.end())}});
    // The selection names rows by id, so the rows it refers to are set first. Taking it from the
    // state also restores it in a list that build() has just made.
    keys_->setSelected(state.selected);
    // The empty state stands for a vault without keys. A search that matches nothing leaves the
    // list in view with no rows, so the user is not told that there are no keys.
    stack_->setCurrentWidget(keyCount == 0 ? static_cast<QWidget*>(noKeys_) : keys_);
  } else {
    const QList<IdentityItemPtr> shown = controller_->shownIdentities();
    identities_->setGroups({{.id = "identities", .rows = std::vector<IdentityItemPtr>(shown.begin(), shown.end())}});
    identities_->setSelected(state.selected);
    stack_->setCurrentWidget(identityCount == 0 ? static_cast<QWidget*>(noIdentities_) : identities_);
  }
}

void KeychainSection::widthClassChanged() {
  // The switch's width and the import button depend on the width class, so refilling the frame is
  // not enough. Before the first build there is no frame to replace, and that build reads the
  // class itself.
  if (controller_) build();
}

void KeychainSection::showSub(KeychainSub sub) {
  // Choosing the sub-view already shown stops here, which keeps the selection and the open
  // inspector.
  if (!controller_ || sub == controller_->current().sub) return;
  // The controller switches before build() runs, because build() reads the sub-view from it to
  // choose the toolbar's buttons.
  controller_->showSub(sub);
  inspectorHost().showInline(nullptr);
  build();  // the toolbar's actions are the sub-view's
}

void KeychainSection::selectionChanged(const QSet<QString>& ids) {
  // A null answer leaves the inspector as it is, so selecting several rows or none neither opens
  // nor closes a panel here.
  if (const VaultItemPtr record = controller_->select(ids)) opened(record);
}

// The record must not be null. The type is checked before the static cast, which checks nothing
// itself; the other branch may take an identity for granted because select() returns only keys and
// identities.
void KeychainSection::opened(const VaultItemPtr& record) {
  if (record->type() == VaultItemType::sshKey) {
    openKey(std::static_pointer_cast<const SshKeyItem>(record));
  } else {
    openIdentity(std::static_pointer_cast<const IdentityItem>(record));
  }
}

void KeychainSection::openKey(const SshKeyItemPtr& key) {
  const LifetimeGuard guard = life_.guard();
  // The id is copied so that the remove action needs nothing but its own captures.
  const QString id = key->id();
  // The actions are held by the panel and may be called when the section is gone, so each carries
  // its own copy of the guard next to this.
  auto close = [this, guard] {
    if (!guard.gone()) inspectorHost().close(this);
  };
  // The task is returned and not awaited here, so the inspector can await it and receive a failure
  // of the removal.
  auto remove = [this, guard, id] { return removeThenClose(this, guard, id); };
  inspectorHost().show(this, new KeyInspector(key, close, remove, AppLocalizations::of(this)));
}

// Null is a valid argument: the new-identity actions pass it to open the editor without a record.
void KeychainSection::openIdentity(const IdentityItemPtr& identity) {
  const LifetimeGuard guard = life_.guard();
  auto close = [this, guard] {
    if (!guard.gone()) inspectorHost().close(this);
  };
  auto save = [this, guard](IdentityItemPtr record) { return saveThenClose(this, guard, std::move(record)); };
  // The id is taken from the record the editor hands back at the time of the call, not from the
  // one it was opened with, which may be null.
  auto remove = [this, guard](IdentityItemPtr record) { return removeThenClose(this, guard, record->id()); };
  VaultRepository& vault = *ProviderScope::of(this).read(vaultProvider);
  inspectorHost().show(this, new IdentityEditor(identity, close, save, remove, vault, AppLocalizations::of(this)));
}

// Waits for the sheet, then selects and opens the key it returns. The guard is taken before the
// wait, since the section can be destroyed while the sheet is open.
QCoro::Task<void> KeychainSection::generate() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<SshKeyItemPtr> showing = showGenerateKeySheet(this, widthClass());
  const SshKeyItemPtr key = co_await std::move(showing);
  // A null key means the sheet ended without one; selection and inspector then stay as they were.
  if (guard.gone() || !key) co_return;
  // selectOnly() does not look the key up, so a search that hides the new key does not matter;
  // select() would answer null for it. Nothing is opened by this call, hence openKey() after it.
  controller_->selectOnly(key->id());
  openKey(key);
}

// Follows the same path as generate(), with the sheet for an existing key: guard, wait, then
// select and open, or change nothing on null.
QCoro::Task<void> KeychainSection::importKey() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<SshKeyItemPtr> showing = showImportKeySheet(this, widthClass());
  const SshKeyItemPtr key = co_await std::move(showing);
  if (guard.gone() || !key) co_return;
  controller_->selectOnly(key->id());
  openKey(key);
}

}  // namespace quorindal
