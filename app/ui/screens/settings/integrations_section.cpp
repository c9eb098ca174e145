/*
 * Builds the integrations page once, then refreshes it in place. The constructor makes the widgets
 * with empty labels, and apply() writes their texts from the vault and the current language, with
 * applyGithub() handling the accounts. Both run again when the vault's revision, its status or the
 * language changes. Button presses open a dialog or start a coroutine that asks first and then
 * edits the vault; they never touch the rows themselves, which catch up through the followed vault
 * revision.
 */
#include "ui/screens/settings/integrations_section.h"

#include "ai/ai_credentials.h"
#include "ai/ai_key_store.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/github_connect.h"
#include "ui/screens/settings/ai_key_dialog.h"
#include "ui/screens/settings/claude_connector_section.h"
#include "ui/screens/settings/integrations_texts.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_watcher.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_text.h"
#include "vault/github_account_item.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// The order here is the order of the rows on screen and of rows_: apply() pairs kProviders[i] with
// rows_[i]. A provider added here gets its row without further layout code.
constexpr AiProvider kProviders[] = {AiProvider::anthropic, AiProvider::openai, AiProvider::gemini, AiProvider::zai};

// Asks for confirmation, then removes the provider's keys from the vault. The label is copied into
// the title function because that function may be called after this line has gone, for instance to
// word the title again.
QCoro::Task<void> askToRemove(QWidget* context, AiProvider provider) {
  const QString label = aiProviderLabel(provider);
  const Words title = [label](const AppLocalizations& t) {
    return t.text(integrations_texts::removeTitle, {{"label", label}});
  };
  QCoro::Task<bool> asking =
      confirmVo(context, VoConfirmTexts{wordsOf(integrations_texts::cancel), wordsOf(integrations_texts::remove), title,
                                        wordsOf(integrations_texts::removeBody)});
  // The dialog can stay open for a long time, and the widget may be destroyed meanwhile. The
  // guarded pointer turns null in that case, so it is tested after the wait and used in place of
  // the raw context from there on.
  const QPointer<QWidget> still(context);
  if (!co_await std::move(asking) || !still) co_return;
  const ProviderScope* scope = ProviderScope::nearest(still);
  if (!scope) co_return;
  // The shared pointer stays in the coroutine's frame until the removal ends. removeAiKeys is
  // given only the object itself, so this copy is what keeps the repository alive across the wait.
  const std::shared_ptr<VaultRepository> vault = scope->container()->read(vaultProvider);
  QCoro::Task<void> removing = removeAiKeys(*vault, provider);
  co_await std::move(removing);
}

// Takes id and login by value on purpose: the button that supplied them can be deleted while the
// dialog is open, and references into its captures would then dangle. The login is only for the
// title; the removal goes by id.
QCoro::Task<void> askToDisconnect(QWidget* context, QString id, QString login) {
  const Words title = [login](const AppLocalizations& t) {
    return t.text(integrations_texts::githubDisconnectTitle, {{"login", login}});
  };
  QCoro::Task<bool> asking = confirmVo(
      context, VoConfirmTexts{wordsOf(integrations_texts::cancel), wordsOf(integrations_texts::githubDisconnect), title,
                              wordsOf(integrations_texts::githubDisconnectBody)});
  const QPointer<QWidget> still(context);
  if (!co_await std::move(asking) || !still) co_return;
  const ProviderScope* scope = ProviderScope::nearest(still);
  if (!scope) co_return;
  const std::shared_ptr<VaultRepository> vault = scope->container()->read(vaultProvider);
  QCoro::Task<void> removing = vault->remove(id);
  co_await std::move(removing);
}

// Yields an empty list both when no provider scope surrounds the widget and when the vault cannot
// be read, so callers treat either case as "not connected". The cast is unchecked and relies on
// all() returning items of the requested type only.
QList<GithubAccountItemPtr> githubAccountsOf(const QWidget* widget) {
  QList<GithubAccountItemPtr> accounts;
  if (const ProviderScope* scope = ProviderScope::nearest(widget)) {
    try {
      for (const VaultItemPtr& item : scope->container()->read(vaultProvider)->all(VaultItemType::githubAccount))
        accounts << std::static_pointer_cast<const GithubAccountItem>(item);
    } catch (const std::exception&) {  // no vault here: not connected
    }
  }
  return accounts;
}

}  // namespace

// Child widgets are owned by their Qt parents; the pointers kept in the members and in rows_ serve
// only to update them later.
IntegrationsSection::IntegrationsSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("integrations"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(settings::kGroupGap);
  intro_ = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }));
  column->addWidget(intro_);
  column->addWidget(new ClaudeConnectorSection);

  auto* github = new QWidget;
  github->setObjectName(QStringLiteral("integration-github"));
  auto* githubLine = new QHBoxLayout(github);
  githubLine->setContentsMargins(0, settings::kRowTop, 0, settings::kRowBottom);
  githubLine->setSpacing(settings::kIntegrationGap);
  // GitHub's mark is black: drawn in the ink of the theme, it shows on a dark one too.
  auto* githubMark = new BrandMarkIcon(BrandMark::github, settings::kIntegrationMark, Vo::of(this).colors.ink,
                                       QStringLiteral("GitHub"));
  voWatch(githubMark, [githubMark] { githubMark->setColor(Vo::of(githubMark).colors.ink); });
  githubLine->addWidget(githubMark, 0, Qt::AlignTop);
  auto* githubTexts = new QVBoxLayout;
  githubTexts->setSpacing(0);
  githubTexts->addWidget(new VoText(QStringLiteral("GitHub"), [](const Vo& vo) { return vo.type.bodyStrong(); }));
  githubSubtitle_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  githubSubtitle_->setObjectName(QStringLiteral("integration-github-subtitle"));
  githubSubtitle_->setMaxLines(2);
  githubTexts->addWidget(githubSubtitle_);
  githubLine->addLayout(githubTexts, 1);
  githubConnect_ = new VoButton(
      QString(), [this] { showGithubConnectDialog(this, ProviderScope::of(this)); }, VoButtonVariant::secondary);
  githubConnect_->setObjectName(QStringLiteral("integration-github-connect"));
  githubConnect_->setSmall(true);
  githubLine->addWidget(githubConnect_, 0, Qt::AlignVCenter);
  // Left empty here: applyGithub() fills it with one button per account. Having its own layout
  // lets those buttons be cleared without disturbing the mark, the texts or the connect button.
  githubButtons_ = new QHBoxLayout;
  githubButtons_->setSpacing(githubLine->spacing());
  githubLine->addLayout(githubButtons_);
  column->addWidget(github);
  for (const AiProvider provider : kProviders) {
    const QString name = aiProviderName(provider);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("integration-ai-") + name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, settings::kRowTop, 0, settings::kRowBottom);
    line->setSpacing(settings::kIntegrationGap);
    auto* mark = new BrandMarkIcon(aiProviderMark(provider), settings::kIntegrationMark, Vo::of(this).colors.ink,
                                   aiProviderLabel(provider));
    // The colour is handed to the mark as a value, so a change of theme would leave it in the old
    // ink without this callback.
    voWatch(mark, [mark] { mark->setColor(Vo::of(mark).colors.ink); });
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new VoText(aiProviderLabel(provider), [](const Vo& vo) { return vo.type.bodyStrong(); }));
    auto* subtitle = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
    subtitle->setObjectName(QStringLiteral("integration-ai-") + name + QStringLiteral("-subtitle"));
    subtitle->setMaxLines(2);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    // The provider is captured by value because the loop variable is gone by the time the button
    // is pressed.
    auto* set = new VoButton(
        QString(), [this, provider] { showAiKeyDialog(this, provider); }, VoButtonVariant::secondary);
    set->setObjectName(QStringLiteral("integration-ai-") + name + QStringLiteral("-set"));
    set->setSmall(true);
    auto* remove = new VoButton(
        QString(), [this, provider] { askToRemove(this, provider); }, VoButtonVariant::ghost);
    remove->setObjectName(QStringLiteral("integration-ai-") + name + QStringLiteral("-remove"));
    remove->setSmall(true);
    line->addWidget(set, 0, Qt::AlignVCenter);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    column->addWidget(row);
    // Pushed once per provider, in loop order, which keeps the row index equal to the provider's
    // index.
    rows_.push_back(Row{subtitle, set, remove});
  }
  // These subscriptions come last because apply() uses the widgets created above and walks rows_.
  // The status is followed as well as the revision, since the vault can become readable or
  // unreadable without its content changing.
  follow(this, vaultRevisionProvider, [this](qint64) { apply(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { apply(); });
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
}

// Reads the credentials once and looks each provider up in that list. If the read throws, the list
// stays empty and the page still shows complete rows.
void IntegrationsSection::apply() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  intro_->setText(t.text(integrations_texts::intro));
  applyGithub();
  QList<VaultItemPtr> credentials;
  if (const ProviderScope* scope = ProviderScope::nearest(this)) {
    try {
      credentials = scope->container()->read(vaultProvider)->all(VaultItemType::aiCredential);
    } catch (const std::exception&) {  // no vault here: every provider shows its no-key text
    }
  }
  // For example, i = 3 is the zai row: with no credential found it shows noKeyZai, while rows 0 to
  // 2 show noKeyCli because their agents can fall back on a CLI login.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const AiProvider provider = kProviders[i];
    const Row& row = rows_[i];
    const AiCredentialItemPtr found = credentialFor(credentials, provider);
    if (found) {
      // Only the masked form of the key reaches the label.
      row.subtitle->setText(t.text(integrations_texts::keySaved, {{"key", maskKey(found->apiKey())}}));
    } else {
      row.subtitle->setText(
          t.text(provider == AiProvider::zai ? integrations_texts::noKeyZai : integrations_texts::noKeyCli));
    }
    row.set->setLabel(t.text(found ? integrations_texts::replace : integrations_texts::addKey));
    row.remove->setLabel(t.text(integrations_texts::remove));
    row.remove->setVisible(found != nullptr);
  }
}

// Refreshes the subtitle, the connect button and the disconnect buttons. Accounts with logins octo
// and hubot give the subtitle "@octo, @hubot".
void IntegrationsSection::applyGithub() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const QList<GithubAccountItemPtr> accounts = githubAccountsOf(this);
  QStringList logins;
  for (const GithubAccountItemPtr& account : accounts) logins << QLatin1Char('@') + account->login();
  githubSubtitle_->setText(logins.isEmpty() ? t.text(integrations_texts::githubNotConnected)
                                            : logins.join(QStringLiteral(", ")));
  githubConnect_->setLabel(
      t.text(accounts.isEmpty() ? integrations_texts::githubConnect : integrations_texts::githubAddAccount));
  // One disconnect button per account, made anew only when the accounts change.
  QStringList shown;
  // The id and the login both enter the comparison, as each button captures both: a changed login
  // under the same id must also rebuild the buttons. The line break keeps the two parts apart.
  for (const GithubAccountItemPtr& account : accounts) shown << account->id() + QLatin1Char('\n') + account->login();
  if (shown != githubShown_) {
    githubShown_ = shown;
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // the two are disposed of separately.
    while (QLayoutItem* item = githubButtons_->takeAt(0)) {
      if (QWidget* old = item->widget()) discardWidget(old);
      delete item;
    }
    for (const GithubAccountItemPtr& account : accounts) {
      // The id and login are copied into the button's action, as the accounts list ends with this
      // call.
      auto* disconnect = new VoButton(
          QString(), [this, id = account->id(), login = account->login()] { askToDisconnect(this, id, login); },
          VoButtonVariant::ghost);
      // The name also stores the login: the loop below cuts this exact prefix off to get it back,
      // so the two literals must change together.
      disconnect->setObjectName(QStringLiteral("integration-github-remove-") + account->login());
      disconnect->setSmall(true);
      githubButtons_->addWidget(disconnect, 0, Qt::AlignVCenter);
    }
  }
  // Runs even when the buttons were kept, because a change of language alters their words but not
  // the accounts. The name "integration-github-remove-octo" gives back "octo".
  for (int i = 0; i < githubButtons_->count(); ++i)
    if (auto* button = qobject_cast<VoButton*>(githubButtons_->itemAt(i)->widget())) {
      button->setLabel(t.text(integrations_texts::githubDisconnect));
      // The buttons read alike: each names its account to assistive tools and in its tooltip.
      const QString login = button->objectName().mid(QStringLiteral("integration-github-remove-").size());
      button->setAccessibleName(t.text(integrations_texts::githubDisconnect) + QStringLiteral(" @") + login);
      button->setToolTip(button->accessibleName());
    }
}

}  // namespace quorindal
