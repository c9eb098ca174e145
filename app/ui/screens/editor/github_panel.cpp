/*
 * Builds the sidebar's GitHub view from two nested stacks and redraws it from the controller's
 * state. Vault changes go through readAccounts into the controller, and a change of that state
 * ends in render, which picks the page to show. Clicks go the other way: they call the controller
 * or start a coroutine for the connect dialog, the account menu, a disconnection or a clone. The
 * coroutines written here can outlive the panel, so they take a guard before they wait and test it
 * before they touch the panel or the controller again.
 */
#include "ui/screens/editor/github_panel.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/editor/github_api.h"
#include "ui/app/github_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_row_list.h"
#include "ui/screens/editor/github_clone.h"
#include "ui/screens/editor/github_connect.h"
#include "ui/screens/editor/github_panel_controller.h"
#include "ui/screens/editor/github_texts.h"
#include "ui/screens/editor/sidebar_scroll.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/brand_mark.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace github_texts;

namespace {

// The brand mark on the icons' 16-unit grid.
VoIcon githubIcon() {
  // Scales by two thirds: a point at 24 in the brand path lands on 16, one at 12 on 8.
  const double scale = 16.0 / 24.0;
  return VoIcon::drawing(QTransform::fromScale(scale, scale).map(brandMarkPath(BrandMark::github)), true);
}

// Shows the account the dialog saved.
QCoro::Task<void> connectAnother(QWidget* panel, GithubPanelController* controller) {
  // Taken before the dialog opens: the panel can be deleted during the wait, and the controller,
  // its child, goes with it.
  const LifetimeGuard guard = viewGuard(panel);
  QCoro::Task<std::optional<GithubAccountItemPtr>> asking = showGithubConnectDialog(panel, ProviderScope::of(panel));
  const std::optional<GithubAccountItemPtr> account = co_await std::move(asking);
  if (!account || guard.gone()) co_return;
  // If the list does not hold the new id yet, shown() gives the first account until setAccounts
  // brings this one in.
  controller->select((*account)->id());
}

// Asks first, then removes the account from the vault. The account comes by value, so the
// coroutine keeps its own pointer across both waits. A refusal, a missing vault or a panel gone
// before the answer ends it with nothing removed; if the removal throws, the selection stays as it
// was.
QCoro::Task<void> disconnectAccount(QWidget* panel, GithubPanelController* controller, GithubAccountItemPtr account) {
  const LifetimeGuard guard = viewGuard(panel);
  const QString login = account->login();
  QCoro::Task<bool> asking = confirmVo(panel, VoConfirmTexts{wordsOf(cancel), wordsOf(github_texts::disconnect),
                                                             [login](const AppLocalizations& t) {
                                                               return t.text(disconnectTitle, {{"login", login}});
                                                             },
                                                             wordsOf(disconnectBody)});
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  // Read after the answer, so the removal uses the vault of that moment; the local shared pointer
  // keeps the repository alive meanwhile.
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(panel).read(vaultProvider);
  if (!vault) co_return;
  QCoro::Task<void> removing = vault->remove(account->id());
  co_await std::move(removing);
  if (guard.gone()) co_return;
  // Clears the selection, so shown() falls back to the first account left in login order.
  controller->select(std::nullopt);
}

}  // namespace

// The controller is made first, as a child of the panel: the callbacks below reach it through the
// panel, and Qt deletes it with the panel.
GithubPanel::GithubPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("github-panel"));
  controller_ = new GithubPanelController(ProviderScope::of(parent).read(githubApiProvider), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  // No account: what the panel is for, and the way to connect one.
  empty_ = new QWidget(pages_);
  empty_->setObjectName(QStringLiteral("github-empty"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(editor::kSidebarPadding, editor::kSectionTop * 2, editor::kSidebarPadding, 0);
  // The GitHub mark stands where the empty state would draw its own: one mark, not two.
  auto* mark = new BrandMarkIcon(BrandMark::github, editor::kGithubEmptyMark, QColor());
  // The mark is created with an invalid colour; its real one comes from the theme here.
  voWatch(mark, [mark] { mark->setColor(Vo::of(mark).colors.inkMuted); });
  auto* invite = new VoEmptyState(
      VoEmptyState::Options{.body = QString(),
                            .primaryLabel = QString(),
                            .onPrimary = [this] { ignoringFailure(connectAnother(this, controller_)); },
                            .compact = true,
                            .mark = mark},
      empty_);
  // Body and label were left empty above; the words are set only here, so another language needs
  // no rebuild.
  followLanguage(invite, [invite](const AppLocalizations& t) {
    invite->setTexts(t.text(emptyTitle), t.text(emptyBody));
    invite->primaryButton()->setLabel(t.text(connectGithub));
  });
  invite->primaryButton()->setObjectName(QStringLiteral("github-connect"));
  emptyColumn->addWidget(invite);
  emptyColumn->addStretch(1);
  pages_->addWidget(empty_);

  // Accounts: the account row, the filter, then the repositories.
  accounts_ = new QWidget(pages_);
  auto* accountColumn = new QVBoxLayout(accounts_);
  accountColumn->setContentsMargins(0, 0, 0, 0);
  accountColumn->setSpacing(editor::kSidebarGap);
  auto* accountRow = new QHBoxLayout;
  accountRow->setContentsMargins(0, 0, editor::kSidebarPadding, 0);
  account_ = new EditorSourceRow(accounts_);
  account_->setObjectName(QStringLiteral("github-account"));
  accountRow->addWidget(account_, 1);
  auto* more = new VoIconButton(VoGlyph::more, QString(), {}, accounts_);
  more->setObjectName(QStringLiteral("github-account-more"));
  // The menu opens 8 pixels in from the row's right edge, at its bottom: a row 240 wide and 28
  // high gives the local point (232, 28). It is computed at the click because the row can be
  // resized.
  more->setOnPressed(
      [this] { openAccountMenu(account_->mapToGlobal(QPoint(account_->width() - 8, account_->height()))); });
  accountRow->addWidget(more);
  accountColumn->addLayout(accountRow);
  // Typing only changes the filter in the state; render then narrows the repositories already
  // received, with no new request.
  filter_ = new VoTextField(
      VoTextFieldOptions{.onChanged = [this](const QString& text) { controller_->setFilter(text); }, .dense = true},
      accounts_);
  filter_->setObjectName(QStringLiteral("github-filter"));
  followText(filter_, filterHint, &VoTextField::setHint);
  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(editor::kSidebarPadding, 0, editor::kSidebarPadding, 0);
  filterRow->addWidget(filter_);
  accountColumn->addLayout(filterRow);

  // One message page serves loading, failure and an empty result; the other page is the list.
  area_ = new QStackedWidget(accounts_);
  message_ = new QWidget(area_);
  auto* messageColumn = new QVBoxLayout(message_);
  messageColumn->setContentsMargins(editor::kSidebarPadding * 2, editor::kSidebarPadding, editor::kSidebarPadding * 2,
                                    0);
  messageColumn->setSpacing(editor::kSidebarGap);
  messageText_ = new VoText(
      QString(), [](const Vo& v) { return v.type.bodyMuted(); }, message_);
  voWrapping(messageText_);
  messageText_->setObjectName(QStringLiteral("github-message"));
  messageColumn->addWidget(messageText_);
  // Has to force the load: the controller keeps the key of a failed request, so load(false) would
  // return without asking again.
  retry_ = followText(new VoButton(
                          QString(), [this] { controller_->load(true); }, VoButtonVariant::secondary, message_),
                      retry, &VoButton::setLabel);
  retry_->setObjectName(QStringLiteral("github-retry"));
  messageColumn->addWidget(retry_, 0, Qt::AlignLeft);
  messageColumn->addStretch(1);
  area_->addWidget(message_);
  repos_ = new EditorRowList(area_);
  QScrollArea* scroll = sidebarScroll(repos_, area_);
  scroll->setObjectName(QStringLiteral("github-repos"));
  // The stack holds the scroll area, not repos_ itself, so this is the widget render must pass to
  // setCurrentWidget.
  list_ = scroll;
  area_->addWidget(list_);
  accountColumn->addWidget(area_, 1);
  pages_->addWidget(accounts_);

  // Subscribed after the widgets are built, because render uses them without null checks.
  follow(this, controller_->state(), [this](const GithubPanelState&) { render(); });
  auto changed = [this](const auto&) { readAccounts(); };
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  // render writes the messages itself in the language of the moment, so a language change has to
  // run it again.
  followLanguage(this, [this](const AppLocalizations&) { render(); });
}

// Passes on the vault's full list, whatever changed. A null vault counts as no accounts, which
// leads render to the empty page; without a scope the former list stays.
void GithubPanel::readAccounts() {
  if (!ProviderScope::nearest(this)) return;
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(this).read(vaultProvider);
  controller_->setAccounts(vault ? vault->allOf<GithubAccountItem>() : QList<GithubAccountItemPtr>());
}

void GithubPanel::render() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  // A copy, so that one pass works from a single state throughout.
  const GithubPanelState s = controller_->current();
  const GithubAccountItemPtr account = s.shown();
  if (!account) {
    pages_->setCurrentWidget(empty_);
    return;
  }
  pages_->setCurrentWidget(accounts_);
  const QString handle = QStringLiteral("@") + account->login();
  account_->setSpec(EditorRowSpec{
      .key = "github-account",
      .icon = githubIcon(),
      .title = handle,
      .onTap = [this] { openAccountMenu(account_->mapToGlobal(QPoint(account_->width() - 8, account_->height()))); },
      .onMenu =
          [this](QPoint) {
            openAccountMenu(account_->mapToGlobal(QPoint(account_->width() - 8, account_->height())));
          }});
  account_->setAccessibleName(handle);
  // An account can be there while load is still none, since setAccounts stores the list before
  // load marks the request; both cases read as loading.
  switch (s.load) {
    case GithubPanelState::Load::none:
    case GithubPanelState::Load::loading:
      messageText_->setText(t.text(loading));
      retry_->hide();
      area_->setCurrentWidget(message_);
      return;
    case GithubPanelState::Load::failed: {
      // Holds a value here because fetch sets the failure in the same update that sets failed.
      const GithubRequestFailure& failure = *s.failure;
      // A known kind gets its translated sentence; other errors show their own text.
      messageText_->setText(failure.kind ? githubFailureText(t, *failure.kind) : failure.text);
      retry_->show();
      area_->setCurrentWidget(message_);
      return;
    }
    case GithubPanelState::Load::loaded:
      break;
  }
  const QList<GithubRepo> repos = s.visibleRepos();
  // Also reached when the account has repositories but the filter matches none.
  if (repos.isEmpty()) {
    messageText_->setText(t.text(noRepository));
    retry_->hide();
    area_->setCurrentWidget(message_);
    return;
  }
  QList<EditorRowSpec> specs;
  for (const GithubRepo& repo : repos) {
    // A description made of blanks counts as absent, and the subtitle falls back to the owner.
    const bool described = repo.description && !repo.description->trimmed().isEmpty();
    specs << EditorRowSpec{.key = "github-repo-" + repo.fullName,
                           .icon = editorIcon(repo.isPrivate ? EditorIcon::lock : EditorIcon::book),
                           .title = repo.name,
                           .subtitle = described ? *repo.description : repo.owner,
                           .onTap = [this, account, repo] {
                             // account and repo are copied into the callback, which runs after
                             // this render and its local list have ended.
                             ignoringFailure(cloneGithubRepo(this, ProviderScope::of(this), account, repo));
                           }};
  }
  repos_->setRows(specs);
  // The title is the bare name, so the accessible name adds the owner: github-repo-octo/site loses
  // its 12-character prefix and gives octo/site. This depends on rows being named after their
  // spec's key.
  for (EditorSourceRow* row : repos_->rows()) {
    row->setAccessibleName(row->objectName().mid(QStringLiteral("github-repo-").size()));
  }
  area_->setCurrentWidget(list_);
}

void GithubPanel::openAccountMenu(QPoint at) {
  // Panel and point go in as arguments because a coroutine's frame copies its parameters but not a
  // lambda's captures, and this temporary lambda is destroyed at the end of the statement, while
  // the menu may still be open.
  ignoringFailure([](GithubPanel* panel, QPoint at) -> QCoro::Task<void> {
    const LifetimeGuard guard = viewGuard(panel);
    GithubPanelController* controller = panel->controller_;
    // Fixed before the menu opens, so Disconnect acts on the account it was opened for even if
    // another is shown by then.
    const GithubAccountItemPtr shown = controller->current().shown();
    if (!shown) co_return;
    const AppLocalizations& t = AppLocalizations::of(panel);
    VoMenuEntries<QString> items;
    for (const GithubAccountItemPtr& other : controller->current().accounts) {
      if (other->id() == shown->id()) continue;
      // The prefix keeps an id from being taken for one of the fixed choices.
      items.push_back(VoMenuItem<QString>{QStringLiteral("account:") + other->id(), "@" + other->login(),
                                          editorIcon(EditorIcon::swap)});
    }
    items.push_back(
        VoMenuItem<QString>{QStringLiteral("refresh"), t.text(github_texts::refresh), editorIcon(EditorIcon::refresh)});
    items.push_back(VoMenuItem<QString>{QStringLiteral("add"), t.text(github_texts::addAccount), VoGlyph::plus});
    items.push_back(VoMenuItem<QString>{QStringLiteral("disconnect"), t.text(github_texts::disconnect),
                                        editorIcon(EditorIcon::unlink), std::nullopt, true});
    QCoro::Task<std::optional<QString>> choosing = showVoMenu(panel, std::move(items), at);
    const std::optional<QString> choice = co_await std::move(choosing);
    if (!choice || guard.gone()) co_return;
    if (choice->startsWith(QStringLiteral("account:"))) {
      // Drops the 8 characters of the prefix: account:42 selects 42.
      controller->select(choice->mid(8));
    } else if (*choice == QStringLiteral("refresh")) {
      controller->load(true);
    } else if (*choice == QStringLiteral("add")) {
      QCoro::Task<void> adding = connectAnother(panel, controller);
      co_await std::move(adding);
    } else {
      // Only disconnect is left here; a new menu entry needs its own branch above, or choosing it
      // would start a disconnection.
      QCoro::Task<void> removing = disconnectAccount(panel, controller, shown);
      co_await std::move(removing);
    }
  }(this, at));
}

}  // namespace quorindal
