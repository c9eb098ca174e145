/*
 * Shows one stored key in a panel: rows taken once from the key item, the secrets in fields that
 * reveal only while the vault is unlocked, and a list of the records that use the key. The
 * constructor builds every widget and then subscribes to the vault's status and revision, the
 * language and the clock; those callbacks drive refreshReveal() and refreshUsage(). Buttons lead
 * to copyPublicKey(), confirmDelete() and openInstallSheet(). The last two are coroutines that
 * wait on other windows, so what they touch after a wait must not depend on the panel still being
 * there.
 */
#include "ui/screens/parc/keychain/key_inspector.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/keychain/install_key_sheet.h"
#include "ui/screens/parc/keychain/keychain_model.h"
#include "ui/screens/parc/keychain/keychain_texts.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorindal {
namespace {

// A public line is one long token: it wraps anywhere, as high as its lines,
// selectable whole.
class PublicKeyLine : public QPlainTextEdit {
 public:
  explicit PublicKeyLine(const QString& line) : QPlainTextEdit(line) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // With both scroll bars off, text that does not fit could not be reached, so resizeEvent() has
    // to give the box its full height.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    voBindStockText(this, [](const Vo& vo) { return vo.type.mono(vo.type.sizeSm()); });
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    const int width = std::max(1, viewport()->width());
    const int lines = std::max(1, int(std::ceil(fontMetrics().horizontalAdvance(toPlainText()) / double(width))));
    const int height = lines * fontMetrics().lineSpacing() + 4;
    // Setting the height causes another resize event. The comparison ends that chain, because the
    // same width gives the same height again.
    if (height != this->height()) setFixedHeight(height);
  }
};

// Two lines at most, so that one very long label cannot push the rest of the usage list away.
VoText* mutedLine(const QString& text) {
  auto* line = new VoText(text, [](const Vo& vo) { return vo.type.body().withColor(vo.colors.ink); });
  line->setMaxLines(2);
  return line;
}

}  // namespace

// The callbacks registered at the end use privateKey_, usageTitle_ and usageLines_ without a null
// check, so these must be created before the subscriptions. Only passphrase_ may be missing.
KeyInspector::KeyInspector(SshKeyItemPtr key, std::function<void()> onClose, DeleteAction onDelete,
                           const AppLocalizations& t, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), onDelete_(std::move(onDelete)) {
  setObjectName(QStringLiteral("key-inspector"));
  const bool small = !Vo::of(this).touch();

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(
      followText(new VoKeyValue(t.text(keychain_texts::algorithm), keyAlgorithmLabel(key_->algorithm()), true),
                 keychain_texts::algorithm, &VoKeyValue::setLabel));
  auto* fingerprint =
      followText(new VoKeyValue(t.text(keychain_texts::fingerprint), key_->fingerprintSha256(), true, true),
                 keychain_texts::fingerprint, &VoKeyValue::setLabel);
  fingerprint->setObjectName(QStringLiteral("key-fingerprint"));
  column->addWidget(fingerprint);
  if (key_->comment()) {
    column->addWidget(followText(new VoKeyValue(t.text(keychain_texts::comment), *key_->comment(), true),
                                 keychain_texts::comment, &VoKeyValue::setLabel));
  }
  // Both label and value are translated here, so the row starts empty and one callback fills the
  // two together. The device name is captured by value and does not depend on this scope.
  if (const std::optional<QString> device = key_->createdOnDevice()) {
    auto* origin = new VoKeyValue(QString(), QString());
    followLanguage(origin, [origin, device](const AppLocalizations& now) {
      origin->setLabel(now.text(keychain_texts::firstSeen));
      origin->setValue(now.text(keychain_texts::createdOn, {{"device", *device}}));
    });
    column->addWidget(origin);
  }
  // Says only whether a passphrase is stored with the key. Which text applies is chosen once, from
  // the item; a change of language just looks the same text up again.
  auto* protection = new VoKeyValue(QString(), QString());
  protection->setObjectName(QStringLiteral("key-protection"));
  // The catalogue's texts live as long as the program.
  const Text* protectionText =
      key_->passphrase() ? &keychain_texts::protectedByPassphrase : &keychain_texts::noPassphrase;
  followLanguage(protection, [protection, protectionText](const AppLocalizations& now) {
    protection->setLabel(now.text(keychain_texts::passphrase));
    protection->setValue(now.text(*protectionText));
  });
  column->addWidget(protection);

  copy_ = new VoButton(
      t.text(keychain_texts::copy), [this] { copyPublicKey(); }, VoButtonVariant::ghost);
  followText(copy_, keychain_texts::copy, &VoButton::setLabel);
  copy_->setObjectName(QStringLiteral("key-copy-public"));
  copy_->setIcon(VoGlyph::copy);
  copy_->setSmall(true);
  column->addWidget(followText(new VoSectionTitle(t.text(keychain_texts::publicKey), copy_), keychain_texts::publicKey,
                               &VoSectionTitle::setTitle));
  auto* box = new VoSurface;
  box->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  box->setRadius(6);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(10, 8, 10, 8);
  auto* publicLine = new PublicKeyLine(key_->publicKey());
  publicLine->setObjectName(QStringLiteral("key-public-line"));
  boxLayout->addWidget(publicLine);
  column->addWidget(box);

  column->addWidget(followText(new VoSectionTitle(t.text(keychain_texts::privateKey)), keychain_texts::privateKey,
                               &VoSectionTitle::setTitle));
  // The warning shown with the reveal has to follow the language as well as the label, hence a
  // callback that sets both instead of followText() with its single setter.
  privateKey_ = new VoSecretField(t.text(keychain_texts::privateKey), key_->privateKey(), false, true, true,
                                  t.text(keychain_texts::privateKeyWarning));
  followLanguage(privateKey_, [this](const AppLocalizations& now) {
    privateKey_->setLabel(now.text(keychain_texts::privateKey));
    privateKey_->setRevealNote(now.text(keychain_texts::privateKeyWarning));
  });
  privateKey_->setObjectName(QStringLiteral("key-private"));
  column->addWidget(privateKey_);
  // Without a stored passphrase there is no field and passphrase_ stays null, so every later use
  // has to test it.
  if (key_->passphrase()) {
    passphrase_ = followText(new VoSecretField(t.text(keychain_texts::passphrase), key_->passphrase(), false),
                             keychain_texts::passphrase, &VoSecretField::setLabel);
    passphrase_->setObjectName(QStringLiteral("key-passphrase"));
    column->addWidget(passphrase_);
  }

  // Created without a title, since it contains a count: refreshUsage() writes it along with the
  // lines.
  usageTitle_ = new VoSectionTitle(QString());
  usageTitle_->setObjectName(QStringLiteral("key-usage-title"));
  column->addWidget(usageTitle_);
  // The lines get a container of their own, so that usageLines() can collect the texts below it
  // without picking up others from the panel.
  usage_ = new QWidget;
  usageLines_ = new QVBoxLayout(usage_);
  usageLines_->setContentsMargins(0, 0, 0, 0);
  usageLines_->setSpacing(4);
  column->addWidget(usage_);

  auto* footer = new QWidget;
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(16, 10, 16, 10);
  // The press handler drops the returned task. QCoro starts a coroutine at the call, so it runs on
  // without anyone waiting for it.
  delete_ = new VoButton(
      t.text(keychain_texts::deleteLabel), [this] { confirmDelete(); }, VoButtonVariant::danger);
  followText(delete_, keychain_texts::deleteLabel, &VoButton::setLabel);
  delete_->setObjectName(QStringLiteral("key-delete"));
  delete_->setSmall(small);
  install_ = new VoButton(
      t.text(keychain_texts::installOnHost), [this] { openInstallSheet(); }, VoButtonVariant::primary);
  followText(install_, keychain_texts::installOnHost, &VoButton::setLabel);
  install_->setObjectName(QStringLiteral("key-install"));
  install_->setSmall(small);
  footerRow->addWidget(delete_);
  footerRow->addStretch(1);
  footerRow->addWidget(install_);

  auto* inspector = new VoInspector(key_->label(), keySubtitle(*key_), body, std::move(onClose), {}, footer);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inspector);

  // Any status but unlocked takes the reveal away from the secrets. The usage is read again too,
  // as it comes from the vault's records.
  follow(this, vaultStatusProvider, [this](VaultStatus status) {
    refreshReveal(status == VaultStatus::unlocked);
    refreshUsage();
  });
  follow(this, vaultRevisionProvider, [this](qint64) { refreshUsage(); });
  // The count and the identity lines contain translated words and must be rebuilt. Without a
  // provider scope above the panel there is no vault to read them from.
  followLanguage(this, [this](const AppLocalizations&) {
    if (ProviderScope::nearest(this)) refreshUsage();
  });
  follow(this, clockProvider, [this](const std::shared_ptr<Clock>& clock) {
    privateKey_->setClock(clock.get());
    if (passphrase_) passphrase_->setClock(clock.get());
  });
}

QString KeyInspector::usageTitle() const { return usageTitle_->title(); }

// Reads the texts back from the widgets on show, hosts before identities, which is the order
// refreshUsage() adds them in.
QStringList KeyInspector::usageLines() const {
  QStringList lines;
  for (VoText* line : usage_->findChildren<VoText*>()) lines << line->text();
  return lines;
}

void KeyInspector::refreshReveal(bool unlocked) {
  privateKey_->setCanReveal(unlocked);
  if (passphrase_) passphrase_->setCanReveal(unlocked);
}

// Rebuilds the whole list from the vault's current hosts and identities instead of tracking
// differences. Two hosts and one identity that use the key give three lines. Without a scope or
// container it returns early and leaves what is shown.
void KeyInspector::refreshUsage() {
  const ProviderScope* scope = ProviderScope::nearest(this);
  if (!scope || !scope->container()) return;
  const std::shared_ptr<VaultRepository> vault = scope->container()->read(vaultProvider);
  const KeyUsage usage = keyUsageOf(key_->id(), vault->allOf<HostItem>(), vault->allOf<IdentityItem>());
  const AppLocalizations& t = AppLocalizations::of(this);
  usageTitle_->setTitle(t.count(keychain_texts::keyUsage, usage.count()));
  // Taking an item out of the layout does not remove its widget, which stays a child of usage_, so
  // both are deleted. Deleting at once, not later, keeps old lines out of usageLines(). The loop
  // ends when takeAt() returns null for an empty layout.
  while (QLayoutItem* item = usageLines_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const QString& host : usage.hostLabels) usageLines_->addWidget(mutedLine(host));
  for (const QString& identity : usage.identityLabels) {
    usageLines_->addWidget(mutedLine(t.text(keychain_texts::identityLine, {{"label", identity}})));
  }
}

void KeyInspector::copyPublicKey() {
  const QString line = key_->publicKey();
  // The copied text is also handed to the delayed clearing, which needs it to recognise whether
  // the clipboard still holds this line.
  voCopyText(line);
  const std::shared_ptr<Clock> clock = ProviderScope::of(this).read(clockProvider);
  voClearClipboardLater(*clock, line);
  VoToasts::show(this, AppLocalizations::of(this).text(keychain_texts::copiedCleared));
}

QCoro::Task<void> KeyInspector::confirmDelete() {
  // Taken before the first wait, because the panel can be destroyed while the question is open.
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = AppLocalizations::of(this);
  QCoro::Task<bool> asking = confirmVo(this, {wordsOf(keychain_texts::cancel), wordsOf(keychain_texts::deleteLabel),
                                              [label = key_->label()](const AppLocalizations& now) {
                                                return now.text(keychain_texts::deleteTitle, {{"label", label}});
                                              }});
  const bool confirmed = co_await std::move(asking);
  // The guard has to be tested first: onDelete_ is a member and may be read only if the panel
  // still exists. A refused question and a missing action both end here without a message.
  if (guard.gone() || !confirmed || !onDelete_) co_return;
  // The inspector closes as the key goes; a refusal is told in its window.
  QPointer<QWidget> window = this->window();
  const AppLocalizations* catalogue = &t;
  // From here on only locals are used after the wait, never a member. The window pointer turns
  // null if the window goes too, and then the failure is not shown. Only a VaultException becomes
  // a toast, with its code as the detail; other exceptions leave through the returned task.
  try {
    QCoro::Task<void> deleting = onDelete_();
    co_await std::move(deleting);
  } catch (const VaultException& error) {
    if (window) VoToasts::show(window, catalogue->text(keychain_texts::somethingWentWrong, {{"detail", error.code()}}));
  }
}

// Touches no member after the wait, so unlike confirmDelete() it needs no guard.
QCoro::Task<void> KeyInspector::openInstallSheet() {
  QCoro::Task<void> showing = showInstallKeySheet(this, key_);
  co_await std::move(showing);
}

}  // namespace quorindal
