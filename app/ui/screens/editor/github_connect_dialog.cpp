/*
 * Asks for a GitHub token in a dialog that holds its own state: a flag for the running check and
 * the last error. Whatever changes these two then calls apply, which copies them to the widgets.
 * submit looks up the token's user, stores the account in the vault, hands it to onSaved and
 * closes the route. The function at the end opens the dialog and returns the account that onSaved
 * delivered.
 */
#include "ui/screens/editor/github_connect_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/editor/github_api.h"
#include "ui/app/github_providers.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/github_metrics.h"
#include "ui/screens/editor/github_texts.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {

// The texts are created empty and filled by the language callback at the end of the constructor.
GithubConnectDialog::GithubConnectDialog(VoModalRoute& route, QWidget* parent) : QWidget(parent), route_(&route) {
  setObjectName(QStringLiteral("github-connect-dialog"));
  // The theme is read from the route because the dialog is created without a parent below and has
  // no place in the widget tree yet.
  const Vo vo = Vo::of(&route);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(editor::kDialogPadding, editor::kDialogPadding, editor::kDialogPadding,
                             editor::kDialogPadding);
  column->setSpacing(editor::kDialogGap);
  auto* head = new QHBoxLayout;
  head->addWidget(new BrandMarkIcon(BrandMark::github, github_metrics::kDialogMark, vo.colors.ink, QStringLiteral("GitHub")));
  auto* title = new VoText(QString(), [](const Vo& v) { return v.type.title(); });
  head->addWidget(title, 1);
  column->addLayout(head);
  auto* explanation = voWrapping(new VoText(QString(), [](const Vo& v) { return v.type.body(); }));
  column->addWidget(explanation);
  // The scope is looked up when the link is pressed, as the dialog has to be inside the widget
  // tree for it to be found. Without a scope the press does nothing.
  auto* newToken = new VoLinkButton(QString(), [this] {
    if (const ProviderScope* scope = ProviderScope::nearest(this)) {
      const std::shared_ptr<GithubApi> api = scope->container()->read(githubApiProvider);
      const std::shared_ptr<UrlOpener> open = scope->container()->read(urlOpenerProvider);
      (*open)(api->newTokenUrl());
    }
  });
  newToken->setObjectName(QStringLiteral("github-new-token"));
  column->addWidget(newToken, 0, Qt::AlignLeft);
  field_ = new VoTextField({.label = QString(),
                            .mono = true,
                            .obscure = true,
                            .autofocus = true,
                            .onChanged =
                                [this](const QString&) {
                                  // Typing clears a shown error.
                                  if (!error_) return;
                                  error_.reset();
                                  apply();
                                },
                            .onSubmitted = [this](const QString&) { submit(); }});
  field_->setObjectName(QStringLiteral("github-token"));
  field_->setHint(QStringLiteral("ghp_…"));
  column->addWidget(field_);
  auto* note = voWrapping(new VoText(QString(), [](const Vo& v) { return v.type.smallMuted(); }));
  column->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(editor::kDialogButtonGap);
  buttons->addStretch(1);
  // Closing this way is ignored during a check. The popped false only ends the wait, since the
  // caller takes its result from the saved account.
  cancel_ = new VoButton(
      QString(),
      [this] {
        if (route_ && !checking_) route_->pop(false);
      },
      VoButtonVariant::ghost);
  connect_ = new VoButton(
      QString(), [this] { submit(); }, VoButtonVariant::primary);
  connect_->setObjectName(QStringLiteral("github-connect-ok"));
  buttons->addWidget(cancel_);
  buttons->addWidget(connect_);
  // Added to the column's own kDialogGap, this makes the space above the buttons
  // kDialogButtonsAbove.
  column->addSpacing(editor::kDialogButtonsAbove - editor::kDialogGap);
  column->addLayout(buttons);
  // Registered after all the widgets exist, because the callback and apply use them. apply is
  // called too, since the connect button's label depends on both the language and the running
  // check.
  followLanguage(this, [this, title, explanation, newToken, note](const AppLocalizations& t) {
    title->setText(t.text(github_texts::dialogTitle));
    explanation->setText(t.text(github_texts::explanation));
    newToken->setLabel(t.text(github_texts::newToken));
    field_->setLabel(t.text(github_texts::tokenLabel));
    note->setText(t.text(github_texts::storageNote));
    cancel_->setLabel(t.text(github_texts::cancel));
    apply();
  });
}

// Changes no state itself: callers set checking_ and error_ first, then call it.
void GithubConnectDialog::apply() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  connect_->setLabel(t.text(checking_ ? github_texts::checking : github_texts::connect));
  connect_->setEnabled(!checking_);
  cancel_->setEnabled(!checking_);
  field_->setEnabled(!checking_);
  field_->setError(error_);
}

QCoro::Task<void> GithubConnectDialog::submit() {
  const QString token = field_->text().trimmed();
  if (token.isEmpty() || checking_) co_return;
  const ProviderScope* scope = ProviderScope::nearest(this);
  // Leaves before checking_ is set, so the dialog stays usable when there is no scope.
  if (!scope) co_return;
  ProviderContainer& state = *scope->container();
  const LifetimeGuard guard = life_.guard();
  // Set before the first co_await, so that a second press or Enter returns at the test above while
  // this check is under way.
  checking_ = true;
  error_.reset();
  apply();
  // Still empty after the try block means that the account was stored.
  std::optional<QString> failure;
  try {
    const std::shared_ptr<GithubApi> api = state.read(githubApiProvider);
    QCoro::Task<GithubUser> asking = api->viewer(token);
    const GithubUser user = co_await std::move(asking);
    // If the dialog went during the request, the flow stops here and nothing is written to the
    // vault.
    if (guard.gone()) co_return;
    const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
    // The same login connected again keeps its record: only its token changes.
    QString id;
    // Letter case is ignored: "Octo" in the vault matches "octo" from GitHub, and its id is reused
    // so that the upsert replaces that record.
    for (const GithubAccountItemPtr& account : vault->allOf<GithubAccountItem>())
      if (account->login().compare(user.login, Qt::CaseInsensitive) == 0) id = account->id();
    if (id.isEmpty()) id = vault->newId();
    // Fields is filled by position: login, token, name, avatar address. The order must follow its
    // declaration, or values would land in the wrong fields.
    auto account = std::make_shared<const GithubAccountItem>(
        id, Timestamp::now(), GithubAccountItem::Fields{user.login, token, user.name, user.avatarUrl});
    QCoro::Task<void> storing = vault->upsert(account);
    co_await std::move(storing);
    // Reached only when the write has succeeded.
    saved_ = account;
  } catch (const GithubException& e) {
    failure = github_texts::failureText(AppLocalizations::inEffect(this), e.kind());
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Tested again because the write suspended too, and the dialog may have closed in the meantime.
  if (guard.gone()) co_return;
  if (failure) {
    // The flag is cleared before apply so that the field is enabled again, as a disabled widget
    // cannot take the focus given below.
    checking_ = false;
    error_ = failure;
    apply();
    // The field lost the focus while disabled: give it back for the next try.
    field_->editor()->setFocus();
    co_return;
  }
  // onSaved has to run before the pop, which ends the caller's wait and lets it read the account.
  // checking_ stays true on this path, so nothing more can be submitted while the dialog closes.
  if (onSaved) onSaved(saved_);
  if (route_) route_->pop(true);
}

// Returns the stored account, or null when the dialog closed without saving one.
QCoro::Task<GithubAccountItemPtr> showGithubConnectDialog(QWidget* context) {
  // Shared between this coroutine and the dialog's callback, so the account is still there after
  // the dialog is destroyed.
  auto saved = std::make_shared<GithubAccountItemPtr>();
  const VoRouteBuilder builder = [saved](VoModalRoute& route) -> QWidget* {
    auto* dialog = new GithubConnectDialog(route);
    dialog->onSaved = [saved](const GithubAccountItemPtr& account) { *saved = account; };
    return dialog;
  };
  QCoro::Task<std::optional<bool>> showing =
      showVoDialog<bool>(context, builder, {.maxWidth = github_metrics::kDialogWidth});
  co_await std::move(showing);
  co_return *saved;
}

}  // namespace quorindal
