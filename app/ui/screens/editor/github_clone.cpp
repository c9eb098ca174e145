#include "ui/screens/editor/github_clone.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/editor/git_clone.h"
#include "ssh/editor/github_api.h"
#include "ui/app/editor_providers.h"
#include "ui/app/github_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_sources_model.h"
#include "ui/screens/editor/git_clone_texts.h"
#include "ui/screens/editor/github_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace quorindal {

using namespace github_texts;

QString CloneTarget::value() const { return host ? host->id() : QStringLiteral("local"); }

QString CloneTarget::place() const { return host ? host->label() : label; }

QList<CloneTarget> cloneTargets(bool localSupported, const QString& machineName, const QList<HostItemPtr>& hosts) {
  QList<CloneTarget> targets;
  if (localSupported) targets << CloneTarget{nullptr, machineName};
  for (const HostItemPtr& host : hostsByLabel(hosts)) targets << CloneTarget{host, QString()};
  return targets;
}

GithubCloneController::GithubCloneController(GithubRepo repo, QList<CloneTarget> targets, CloneRunner runner,
                                             QObject* parent)
    : QObject(parent),
      repo_(std::move(repo)),
      targets_(std::move(targets)),
      runner_(std::move(runner)),
      state_(GithubCloneState{
          .target = targets_.value(0), .branch = repo_.defaultBranch, .branches = {repo_.defaultBranch}}) {}

void GithubCloneController::chooseTarget(const QString& value) {
  for (const CloneTarget& target : targets_) {
    if (target.value() != value) continue;
    state_.update([&](GithubCloneState& s) { s.target = target; });
    return;
  }
}

void GithubCloneController::chooseBranch(const QString& name) {
  state_.update([&](GithubCloneState& s) { s.branch = name; });
}

QCoro::Task<void> GithubCloneController::loadBranches(std::shared_ptr<GithubApi> api, QString token) {
  const LifetimeGuard guard = life_.guard();
  QStringList names;
  try {
    QCoro::Task<QStringList> asking = api->branches(token, repo_.fullName, repo_.defaultBranch);
    names = co_await std::move(asking);
  } catch (const std::exception&) {
    co_return;  // the default branch alone stays offered; nothing to tell
  }
  if (guard.gone() || names.isEmpty()) co_return;
  state_.update([&](GithubCloneState& s) { s.branches = names; });
}

QCoro::Task<void> GithubCloneController::clone(QString text) {
  const QString folder = text.trimmed();
  if (folder.isEmpty() || current().busy) co_return;
  state_.update([](GithubCloneState& s) {
    s.busy = true;
    s.failure.reset();
  });
  const LifetimeGuard guard = life_.guard();
  const CloneTarget target = current().target;
  // The default branch is what git takes anyway: it is never named.
  const QString chosen = current().branch;
  const std::optional<QString> branch = chosen == repo_.defaultBranch ? std::nullopt : std::optional<QString>(chosen);
  GitCloneResult result = GitCloneResult::failed(GitCloneFailure::other);
  try {
    QCoro::Task<GitCloneResult> cloning = runner_(target, branch, folder);
    result = co_await std::move(cloning);
  } catch (const std::exception& error) {
    result = GitCloneResult::failed(GitCloneFailure::other, QString::fromUtf8(error.what()));
  }
  if (guard.gone()) co_return;
  const bool succeeded = result.succeeded();
  state_.update([&](GithubCloneState& s) {
    s.busy = false;
    if (succeeded) return;
    s.failure = result;
    s.failedPlace = target.place();
  });
  if (succeeded) Q_EMIT cloned(target, *result.path);
}

namespace {

using Cloned = std::pair<CloneTarget, QString>;

VoText* label(const Text& text) {
  return followText(new VoText(QString(), [](const Vo& v) { return v.type.label(); }), text, &VoText::setText);
}

QWidget* cloneContent(VoModalRoute& route, GithubCloneController* controller, QString siteHost) {
  auto* content = new QWidget;
  controller->setParent(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(editor::kDialogPadding, editor::kDialogPadding, editor::kDialogPadding,
                             editor::kDialogPadding);
  column->setSpacing(editor::kDialogGap);

  auto* head = new QHBoxLayout;
  head->setSpacing(editor::kDialogGap);
  auto* mark = new BrandMarkIcon(BrandMark::github, editor::kBrandMark, QColor());
  voWatch(mark, [mark] { mark->setColor(Vo::of(mark).colors.ink); });
  head->addWidget(mark, 0, Qt::AlignTop);
  const QString fullName = controller->repo().fullName;
  auto* title = followWords(
      new VoText(QString(), [](const Vo& v) { return v.type.title(); }),
      [fullName](const AppLocalizations& t) {
        return t.text(cloneTitle, {{"name", fullName}});
      },
      &VoText::setText);
  voWrapping(title, 2);
  head->addWidget(title, 1);
  column->addLayout(head);

  column->addWidget(label(where));
  auto* target = new VoSelect<QString>;
  target->setObjectName(QStringLiteral("github-clone-target"));
  target->setOnChanged([controller](const QString& value) { controller->chooseTarget(value); });
  column->addWidget(target);
  auto* notice =
      followText(new VoText(QString(), [](const Vo& v) { return v.type.caption(); }), hostNotice, &VoText::setText);
  voWrapping(notice);
  notice->setObjectName(QStringLiteral("github-clone-host-notice"));
  column->addWidget(notice);

  VoTextFieldOptions options;
  options.label = QString();
  options.mono = true;
  options.autofocus = true;
  options.onSubmitted = [controller](const QString& text) { ignoringFailure(controller->clone(text)); };
  auto* folder = new VoTextField(options);
  folder->setObjectName(QStringLiteral("github-clone-folder"));
  folder->setText(QStringLiteral("~/") + controller->repo().name);
  followLanguage(folder, [folder](const AppLocalizations& t) {
    folder->setLabel(t.text(github_texts::folder));
    folder->setError(std::nullopt);
  });
  column->addWidget(folder);
  auto* help =
      followText(new VoText(QString(), [](const Vo& v) { return v.type.caption(); }), folderHelp, &VoText::setText);
  voWrapping(help);
  column->addWidget(help);

  column->addWidget(label(branch));
  auto* branches = new VoSelect<QString>;
  branches->setObjectName(QStringLiteral("github-clone-branch"));
  branches->setMono(true);
  branches->setOnChanged([controller](const QString& name) { controller->chooseBranch(name); });
  column->addWidget(branches);

  auto* error = new VoText(QString(), [](const Vo& v) {
    VoTextStyle style = v.type.body();
    style.color = v.colors.danger;
    return style;
  });
  voWrapping(error);
  error->setObjectName(QStringLiteral("github-clone-error"));
  column->addWidget(error);
  auto* detail = new VoText(QString(), [](const Vo& v) { return v.type.mono(); });
  voWrapping(detail, editor::kCloneErrorLines);
  detail->setObjectName(QStringLiteral("github-clone-detail"));
  column->addWidget(detail);

  column->addSpacing(editor::kDialogButtonsAbove - editor::kDialogGap);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(editor::kDialogButtonGap);
  auto* busyText = new VoText(QString(), [](const Vo& v) { return v.type.caption(); });
  busyText->setObjectName(QStringLiteral("github-clone-busy"));
  bottom->addWidget(busyText, 1);
  VoModalRoute* r = &route;
  auto* dismiss = followText(new VoButton(QString(), {}, VoButtonVariant::ghost), cancel, &VoButton::setLabel);
  dismiss->setObjectName(QStringLiteral("github-clone-cancel"));
  bottom->addWidget(dismiss);
  auto* ok = followText(new VoButton(QString(), {}, VoButtonVariant::primary), cloneAndOpen, &VoButton::setLabel);
  ok->setObjectName(QStringLiteral("github-clone-ok"));
  bottom->addWidget(ok);
  column->addLayout(bottom);

  const auto show = [=] {
    const AppLocalizations& t = AppLocalizations::inEffect(content);
    const GithubCloneState s = controller->current();  // a copy: the selects may change it meanwhile
    const bool busy = s.busy;
    std::vector<VoMenuItem<QString>> targets;
    for (const CloneTarget& each : controller->targets()) {
      if (each.host) {
        targets.push_back(VoMenuItem<QString>{each.value(), each.host->label(), editorIcon(EditorIcon::server),
                                              std::nullopt, false, each.host->address()});
      } else {
        targets.push_back(VoMenuItem<QString>{each.value(), t.text(thisComputer, {{"name", each.label}}),
                                              editorIcon(EditorIcon::computer)});
      }
    }
    target->setItems(std::move(targets));
    target->setValue(s.target.value());
    target->setEnabledSelect(!busy);
    notice->setVisible(s.target.host != nullptr);
    folder->setEnabled(!busy);
    std::vector<VoMenuItem<QString>> names;
    for (const QString& name : s.branches) names.push_back(VoMenuItem<QString>{name, name});
    branches->setItems(std::move(names));
    branches->setValue(s.branch);
    branches->setEnabledSelect(!busy);
    const std::optional<GitCloneResult>& failure = s.failure;
    error->setVisible(failure.has_value());
    if (failure) error->setText(gitCloneFailureText(t, *failure, s.failedPlace, siteHost));
    const QString more =
        failure && failure->failure != GitCloneFailure::oldGit ? failure->detail.value_or(QString()) : QString();
    detail->setText(more);
    detail->setVisible(!more.isEmpty());
    busyText->setText(busy ? t.text(cloning, {{"place", s.target.place()}}) : QString());
    dismiss->setOnPressed(busy ? std::function<void()>() : [r] { r->dismiss(); });
    ok->setOnPressed(busy ? std::function<void()>()
                          : [controller, folder] { ignoringFailure(controller->clone(folder->text())); });
    if (r->isVisible()) r->relayout();  // a shown or gone failure changes the dialog's height
  };
  follow(content, controller->state(), [show](const GithubCloneState&) { show(); });
  followLanguage(content, [show](const AppLocalizations&) { show(); });
  QObject::connect(controller, &GithubCloneController::cloned, content,
                   [r](const CloneTarget& target, const QString& path) {
                     r->pop(Cloned{target, path});
                   });
  return content;
}

// One clone: git on this computer, or the host's terminal session; a coroutine of its own, so
// that nothing it needs lives in the caller's function object. The calling view is reached
// only while it is there.
QCoro::Task<GitCloneResult> runClone(QWidget* context, LifetimeGuard guard, ProviderContainer* container,
                                     std::shared_ptr<GitCloneService> service, QString token, QString cloneUrl,
                                     CloneTarget target, std::optional<QString> branch, QString folder) {
  if (!target.host) {
    LocalGitOptions options;
    options.webAddress = service->webAddress();
    QCoro::Task<GitCloneResult> cloning = GitClone::cloneLocal(branch, folder, token, cloneUrl, options);
    co_return co_await std::move(cloning);
  }
  if (guard.gone()) co_return GitCloneResult::failed(GitCloneFailure::notConnected);
  QCoro::Task<std::shared_ptr<TerminalSession>> finding = terminalForHost(context, *container, target.host);
  const std::shared_ptr<TerminalSession> terminal = co_await std::move(finding);
  if (!terminal) co_return GitCloneResult::failed(GitCloneFailure::notConnected);
  QCoro::Task<GitCloneResult> cloning = service->remote(*terminal, branch, folder, token, cloneUrl);
  co_return co_await std::move(cloning);
}

}  // namespace

QCoro::Task<void> cloneGithubRepo(QWidget* context, ProviderContainer& state, GithubAccountItemPtr account,
                                  GithubRepo repo) {
  const LifetimeGuard guard = viewGuard(context);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const QList<CloneTarget> targets =
      cloneTargets(*state.read(localEditorSupportedProvider), *state.read(localMachineNameProvider),
                   vault ? vault->allOf<HostItem>() : QList<HostItemPtr>());
  if (targets.isEmpty()) {
    const QString name = repo.name;
    QCoro::Task<bool> telling = confirmVo(context,
                                          VoConfirmTexts{wordsOf(cancel), wordsOf(done),
                                                         [name](const AppLocalizations& l) {
                                                           return l.text(cloneTitle, {{"name", name}});
                                                         },
                                                         wordsOf(noTargetBody)},
                                          false);
    co_await std::move(telling);
    co_return;
  }
  const std::shared_ptr<GithubApi> api = state.read(githubApiProvider);
  const std::shared_ptr<GitCloneService> service = state.read(gitCloneServiceProvider);
  const QString token = account->token();
  const QString cloneUrl = repo.cloneUrl;
  ProviderContainer* container = &state;
  CloneRunner runner = [context, guard, container, service, token, cloneUrl](
                           CloneTarget target, std::optional<QString> branch, QString folder) {
    return runClone(context, guard, container, service, token, cloneUrl, std::move(target), std::move(branch),
                    std::move(folder));
  };
  // Held by the caller until the dialog takes it.
  auto* controller = new GithubCloneController(repo, targets, std::move(runner), context);
  ignoringFailure(controller->loadBranches(api, token));
  const QString siteHost = api->addresses().webHost();
  VoDialogOptions options;
  options.maxWidth = editor::kCloneDialogWidth;
  options.dismissible = false;
  QCoro::Task<std::optional<Cloned>> asking = showVoDialog<Cloned>(
      context, [controller, siteHost](VoModalRoute& route) { return cloneContent(route, controller, siteHost); },
      options);
  const std::optional<Cloned> cloned = co_await std::move(asking);
  if (!cloned || guard.gone()) co_return;
  if (!cloned->first.host) {
    QCoro::Task<EditorSessionPtr> opening = openLocalFolderInEditor(context, state, cloned->second);
    co_await std::move(opening);
  } else {
    QCoro::Task<EditorSessionPtr> opening = openHostInEditor(context, state, cloned->first.host, cloned->second);
    co_await std::move(opening);
  }
}

}  // namespace quorindal
