/*
 * Checks a pasted GitHub token by asking for the user it belongs to, then stores that user as an
 * account in the vault. The controller holds the state and does the work in submit; the dialog
 * content sends it the typed text and redraws itself from each state it publishes. On success the
 * controller emits the stored account, which closes the dialog with that account as its result. On
 * failure the dialog stays open with the error under the field.
 */
#include "ui/screens/editor/github_connect.h"

#include "core/clock.h"
#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/editor/github_api.h"
#include "ui/app/github_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/github_texts.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace quorindal {

using namespace github_texts;

// The vault may be null here: submit turns that into a shown failure instead of refusing to open
// the dialog.
GithubConnectController::GithubConnectController(std::shared_ptr<GithubApi> api, std::shared_ptr<VaultRepository> vault,
                                                 std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), api_(std::move(api)), vault_(std::move(vault)), clock_(std::move(clock)) {}

void GithubConnectController::clearError() {
  state_.update([](GithubConnectState& s) { s.error.reset(); });
}

// Runs in three steps: ask GitHub whose token it is, write the account, publish the outcome.
// Failures from the first two are caught and kept as data, so the flag set at the start is cleared
// again on either path.
QCoro::Task<void> GithubConnectController::submit(QString text) {
  const QString token = text.trimmed();
  // Text of spaces alone counts as empty. Both cases return before the state changes, so an error
  // already shown stays.
  if (token.isEmpty() || current().checking) co_return;
  state_.update([](GithubConnectState& s) {
    s.checking = true;
    s.error.reset();
  });
  // Must be taken before the first co_await, because afterwards it is what tells whether the
  // members still exist.
  const LifetimeGuard guard = life_.guard();
  // What the check and the write need outlives this controller: a dialog closed meanwhile
  // does not stop them.
  const std::shared_ptr<GithubApi> api = api_;
  const std::shared_ptr<VaultRepository> vault = vault_;
  const std::shared_ptr<Clock> clock = clock_;
  std::optional<GithubRequestFailure> failure;
  GithubAccountItemPtr account;
  try {
    // Thrown inside the try, so that a missing vault is reported like a failed request and GitHub
    // is not asked at all.
    if (!vault) throw std::runtime_error("vault locked");
    QCoro::Task<GithubUser> asking = api->viewer(token);
    const GithubUser user = co_await std::move(asking);
    // A fresh id is the default, and an account with the same login replaces it. With "Octo"
    // stored and "octo" answered, the old id is reused and the upsert overwrites that record
    // instead of adding a second one.
    QString id = vault->newId();
    for (const GithubAccountItemPtr& known : vault->allOf<GithubAccountItem>()) {
      if (known->login().compare(user.login, Qt::CaseInsensitive) == 0) id = known->id();
    }
    account = std::make_shared<const GithubAccountItem>(
        id, Timestamp::fromDateTime(clock->now().toUTC()),
        GithubAccountItem::Fields{.login = user.login, .token = token, .name = user.name, .avatarUrl = user.avatarUrl});
    // Awaited inside the try, so a failed write reaches the dialog as an error and saved is not
    // emitted for an account that was not stored.
    QCoro::Task<void> storing = vault->upsert(account);
    co_await std::move(storing);
  } catch (const GithubException& error) {
    // The kind is kept beside the message, so that the dialog can word the failure in the current
    // language each time it redraws.
    failure = GithubRequestFailure{error.kind(), error.message()};
  } catch (const std::exception& error) {
    // Without a kind, the dialog shows this text as it is.
    failure = GithubRequestFailure{std::nullopt, QString::fromUtf8(error.what())};
  }
  // The members may be used only past this point. The account is already stored here if nothing
  // failed.
  if (guard.gone()) co_return;
  // Both fields change in one update, so that no follower sees the check ended without its error.
  state_.update([&](GithubConnectState& s) {
    s.checking = false;
    s.error = failure;
  });
  // Comes last because the connected slot closes the dialog, which owns this controller.
  if (!failure) Q_EMIT saved(account);
}

namespace {

VoText* wrapped(VoText* text) {
  voWrapping(text);
  return text;
}

VoText* bodyText(const Text& text) {
  return wrapped(followText(new VoText(QString(), [](const Vo& v) { return v.type.body(); }), text, &VoText::setText));
}

// Builds the widgets first, then ties them to the controller. The controller is a child of the
// content, so closing the dialog destroys it and ends its lifetime guard.
QWidget* connectContent(VoModalRoute& route, ProviderContainer& state) {
  auto* content = new QWidget;
  auto* controller = new GithubConnectController(state.read(githubApiProvider), state.read(vaultProvider),
                                                 state.read(clockProvider), content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(editor::kDialogPadding, editor::kDialogPadding, editor::kDialogPadding,
                             editor::kDialogPadding);
  column->setSpacing(editor::kDialogGap);
  auto* head = new QHBoxLayout;
  head->setSpacing(editor::kDialogGap);
  auto* mark = new BrandMarkIcon(BrandMark::github, editor::kBrandMark, QColor());
  // The mark starts with an invalid colour and gets the theme's ink colour here.
  voWatch(mark, [mark] { mark->setColor(Vo::of(mark).colors.ink); });
  head->addWidget(mark, 0, Qt::AlignTop);
  auto* title =
      followText(new VoText(QString(), [](const Vo& v) { return v.type.title(); }), connectTitle, &VoText::setText);
  head->addWidget(wrapped(title), 1);
  column->addLayout(head);
  column->addWidget(bodyText(connectExplanation));

  const std::shared_ptr<GithubApi> api = state.read(githubApiProvider);
  const std::shared_ptr<UrlOpener> opener = state.read(urlOpenerProvider);
  auto* link =
      followText(new VoLinkButton(QString(),
                                  [api, opener] {
                                    // The opener and the address are passed as parameters because
                                    // a coroutine copies those into its own frame. Captures would
                                    // stay in the lambda object, which is gone once the task
                                    // suspends.
                                    ignoringFailure([](std::shared_ptr<UrlOpener> open, QUrl url) -> QCoro::Task<void> {
                                      QCoro::Task<bool> opening = (*open)(url);
                                      co_await std::move(opening);
                                    }(opener, api->newTokenUrl()));
                                  }),
                 newToken, &VoLinkButton::setLabel);
  link->setObjectName(QStringLiteral("github-new-token"));
  column->addWidget(link, 0, Qt::AlignLeft);

  VoTextFieldOptions options;
  options.label = QString();
  options.hint = QStringLiteral("ghp_…");
  options.mono = true;
  options.obscure = true;
  options.autofocus = true;
  options.onChanged = [controller](const QString&) { controller->clearError(); };
  options.onSubmitted = [controller](const QString& text) { ignoringFailure(controller->submit(text)); };
  auto* field = followText(new VoTextField(options), tokenLabel, &VoTextField::setLabel);
  field->setObjectName(QStringLiteral("github-token"));
  // The token is never shown, not even on request.
  if (auto* reveal = field->findChild<QWidget*>(QStringLiteral("field-reveal"))) reveal->hide();
  column->addWidget(field);
  column->addWidget(bodyText(storageNote));

  // The layout already puts kDialogGap between its items, so only the difference is added to make
  // the total kDialogButtonsAbove.
  column->addSpacing(editor::kDialogButtonsAbove - editor::kDialogGap);
  auto* buttons = new VoFlowLayout(nullptr, editor::kDialogButtonGap, Qt::AlignRight);
  VoModalRoute* r = &route;
  auto* dismiss = followText(new VoButton(
                                 QString(), [r] { r->dismiss(); }, VoButtonVariant::ghost),
                             cancel, &VoButton::setLabel);
  dismiss->setObjectName(QStringLiteral("github-connect-cancel"));
  buttons->addWidget(dismiss);
  auto* ok = new VoButton(
      QString(), [controller, field] { ignoringFailure(controller->submit(field->text())); }, VoButtonVariant::primary);
  ok->setObjectName(QStringLiteral("github-connect-ok"));
  buttons->addWidget(ok);
  column->addLayout(buttons);

  // Brings the field and both buttons in line with the controller's state. It works from the whole
  // state and not from what changed, so it can run at any time and in any order.
  const auto show = [controller, field, dismiss, ok, r] {
    const AppLocalizations& t = AppLocalizations::inEffect(field);
    const GithubConnectState s = controller->current();
    const bool busy = s.checking;
    field->setEnabled(!busy);
    // While a check runs, the press actions of both buttons are replaced by empty functions, and
    // the real ones return when it ends.
    dismiss->setOnPressed(busy ? std::function<void()>() : [r] { r->dismiss(); });
    ok->setLabel(t.text(busy ? github_texts::checking : github_texts::connect));
    ok->setOnPressed(busy ? std::function<void()>()
                          : [controller, field] { ignoringFailure(controller->submit(field->text())); });
    const std::optional<GithubRequestFailure>& error = s.error;
    // A failure with a kind gets its translated text, one without a kind, such as "vault locked",
    // its own text, and no failure clears the line.
    field->setError(error ? std::optional<QString>(error->kind ? githubFailureText(t, *error->kind) : error->text)
                          : std::nullopt);
    // Disabled during the check, the field lost the keyboard: give it back to retype a rejected token.
    if (!busy && error) field->editor()->setFocus(Qt::OtherFocusReason);
    if (r->isVisible()) r->relayout();  // the error line changes the dialog's height
  };
  // The confirm label and the error text depend on both state and language, so the same function
  // follows both.
  follow(content, controller->state(), [show](const GithubConnectState&) { show(); });
  followLanguage(content, [show](const AppLocalizations&) { show(); });
  // The popped account becomes the dialog's result, while the cancel button dismisses the route
  // without one.
  QObject::connect(controller, &GithubConnectController::saved, content,
                   [r](const GithubAccountItemPtr& account) { r->pop(account); });
  return content;
}

}  // namespace

// The builder keeps a pointer to the container, so the container must outlive the dialog.
QCoro::Task<std::optional<GithubAccountItemPtr>> showGithubConnectDialog(QWidget* context, ProviderContainer& state) {
  VoDialogOptions options;
  options.maxWidth = editor::kGithubConnectDialogWidth;
  ProviderContainer* container = &state;
  QCoro::Task<std::optional<GithubAccountItemPtr>> asking = showVoDialog<GithubAccountItemPtr>(
      context, [container](VoModalRoute& route) { return connectContent(route, *container); }, options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
