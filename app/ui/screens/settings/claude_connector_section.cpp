/*
 * Shows the connector address and the grants given to clients, and lets the user add, revoke or
 * cut them. The section follows account, settings, grants and language; apply refreshes it as a
 * whole and ends in applyGrants, which rebuilds the list. The dialog works in two steps: lookup
 * finds the authorization behind a typed code, then decide allows or refuses it. Changes to grants
 * end by invalidating mcpGrantsProvider, which the section follows, so rows are not edited by
 * hand. The coroutines that work on members ask a lifetime guard after a wait before they touch
 * them.
 */
#include "ui/screens/settings/claude_connector_section.h"

#include "api/account_exception.h"
#include "api/account_service.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/account_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/mcp_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/second_factor.h"
#include "ui/screens/settings/connector_texts.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {
namespace {

ProviderContainer* stateOf(const QWidget* widget) {
  const ProviderScope* scope = ProviderScope::nearest(widget);
  return scope ? scope->container() : nullptr;
}

// Null stands for "no relay here": either the widget is outside a ProviderScope, or reading the
// provider threw. apply hides the section on null, and the coroutines give up. The pointer owns
// nothing, so the instance in the container must outlive its use.
McpRelayActions* actionsOf(const QWidget* widget) {
  ProviderContainer* state = stateOf(widget);
  if (!state) return nullptr;
  try {
    return state->read(mcpRelayActionsProvider).get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// An account provider that throws counts as signed out, so a failed read hides the grants instead
// of breaking off the refresh.
bool signedIn(const QWidget* widget) {
  ProviderContainer* state = stateOf(widget);
  if (!state) return false;
  try {
    return state->read(accountStatusProvider)->value() == AccountStatus::signedIn;
  } catch (const std::exception&) {
    return false;
  }
}

VoText* muted(const QString& key = {}) {
  auto* text = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }));
  if (!key.isEmpty()) text->setObjectName(key);
  return text;
}

// A CodedException shows its code; any other exception shows the word "failed", so its own message
// does not reach the screen.
QString failureText(const AppLocalizations& t, const std::exception& error) {
  const auto* coded = dynamic_cast<const CodedException*>(&error);
  return t.text(connector_texts::failed, {{"error", coded ? coded->code() : QStringLiteral("failed")}});
}

}  // namespace

// Builds the fixed parts once and leaves the grant rows to applyGrants. What depends on the
// account sits inside signedIn_, so one visibility change switches it all against the signIn_
// note. The follows come last because their callbacks use the widgets made above.
ClaudeConnectorSection::ClaudeConnectorSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("integration-claude"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, settings::kRowTop, 0, settings::kRowBottom);
  column->setSpacing(settings::kGroupGap);
  auto* head = new QHBoxLayout;
  head->setSpacing(settings::kIntegrationGap);
  head->addWidget(new BrandMarkIcon(BrandMark::claude, settings::kIntegrationMark, QColor(), QStringLiteral("Claude")));
  head->addWidget(followText(new VoText(QString(), [](const Vo& vo) { return vo.type.bodyStrong(); }),
                             connector_texts::heading, &VoText::setText),
                  1);
  column->addLayout(head);
  column->addWidget(followText(muted(), connector_texts::description, &VoText::setText));
  column->addWidget(followText(muted(), connector_texts::instructions, &VoText::setText));
  auto* box = new QHBoxLayout;
  address_ = new VoText(QString(), [](const Vo& vo) { return vo.type.mono(); });
  address_->setObjectName(QStringLiteral("connector-address"));
  box->addWidget(address_, 1);
  auto* copy = followText(new VoButton(
                              QString(),
                              [this] {
                                if (QClipboard* clipboard = QGuiApplication::clipboard())
                                  clipboard->setText(address_->text());
                                VoToasts::show(this, AppLocalizations::inEffect(this).text(connector_texts::copied));
                              },
                              VoButtonVariant::ghost),
                          connector_texts::copy, &VoButton::setLabel);
  copy->setObjectName(QStringLiteral("connector-copy"));
  copy->setSmall(true);
  box->addWidget(copy);
  column->addLayout(box);
  signIn_ = followText(muted(QStringLiteral("connector-sign-in")), connector_texts::signIn, &VoText::setText);
  column->addWidget(signIn_);

  signedIn_ = new QWidget;
  auto* inside = new QVBoxLayout(signedIn_);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(settings::kGroupGap);
  auto* confirm = followText(new VoButton(
                                 QString(), [this] { showMcpCodeDialog(this); }, VoButtonVariant::primary),
                             connector_texts::confirmCode, &VoButton::setLabel);
  confirm->setObjectName(QStringLiteral("connector-confirm-code"));
  confirm->setSmall(true);
  inside->addWidget(confirm, 0, Qt::AlignLeft);
  answer_ = new VoSwitch(
      true,
      [this](bool on) {
        if (ProviderContainer* state = stateOf(this)) state->read(deviceSettingsProvider)->setAnswerClaude(on);
      },
      QString(), QString());
  answer_->setObjectName(QStringLiteral("connector-answer"));
  inside->addWidget(answer_);
  inside->addWidget(followText(new VoText(QString(), [](const Vo& vo) { return vo.type.bodyStrong(); }),
                               connector_texts::authorizations, &VoText::setText));
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("connector-grants"));
  rows_ = new QVBoxLayout(list_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(settings::kGroupGap);
  inside->addWidget(list_);
  cut_ = followText(new VoButton(
                        QString(), [this] { cutEverything(); }, VoButtonVariant::danger),
                    connector_texts::cutEverything, &VoButton::setLabel);
  cut_->setObjectName(QStringLiteral("connector-cut"));
  cut_->setSmall(true);
  inside->addWidget(cut_, 0, Qt::AlignLeft);
  column->addWidget(signedIn_);

  follow(this, accountStatusProvider, [this](AccountStatus) { apply(); });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, [this](const DeviceSettings&) { apply(); });
  // New grants need only the list redrawn; the three other follows go through apply, which redraws
  // the list too.
  follow(this, mcpGrantsProvider, [this](const std::optional<QList<McpGrantInfo>>&) { applyGrants(); });
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
}

// Hides the whole section when the relay actions can't be read, and returns before it reads the
// address and the settings.
void ClaudeConnectorSection::apply() {
  ProviderContainer* state = stateOf(this);
  const bool available = actionsOf(this) != nullptr;
  setVisible(available);
  if (!state || !available) return;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  address_->setText(*state->read(mcpConnectorAddressProvider));
  const bool in = signedIn(this);
  signIn_->setVisible(!in);
  signedIn_->setVisible(in);
  answer_->setTexts(t.text(connector_texts::answer), t.text(connector_texts::answerNote));
  answer_->setValue(state->read(deviceSettingsProvider)->settings().answerClaude);
  // The rows carry translated texts and the auto-run state, so a change of language or settings
  // has to rebuild them too.
  applyGrants();
}

// Rebuilds the list from nothing, so no row keeps an old text, time or switch state. The result is
// either one state line or one row per grant, not both.
void ClaudeConnectorSection::applyGrants() {
  ProviderContainer* state = stateOf(this);
  if (!state) return;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  // Direct children are enough, as each row takes its own children with it; going deeper would
  // discard those twice.
  for (QWidget* old : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) discardWidget(old);
  const std::optional<QList<McpGrantInfo>> grants = state->read(mcpGrantsProvider)->value();
  const std::optional<QString> failure = state->read(mcpGrantsErrorProvider)->value();
  const QStringList autoRun = state->read(deviceSettingsProvider)->settings().autoRunGrantIds;
  cut_->setVisible(grants && !grants->isEmpty());
  auto* line = muted(QStringLiteral("connector-grants-state"));
  // The order matters: with no value yet only the dots show, even if a failure is set, and a
  // failure wins over a list, full or empty.
  if (!grants) {
    line->setText(QStringLiteral("…"));
  } else if (failure) {
    line->setText(t.text(connector_texts::failed, {{"error", *failure}}));
  } else if (grants->isEmpty()) {
    line->setText(t.text(connector_texts::none));
  } else {
    // With grants to show, the line isn't needed. It was not added to the layout, so nothing else
    // would free it.
    discardWidget(line);
    line = nullptr;
  }
  if (line) rows_->addWidget(line);
  if (!grants || failure) return;
  for (const McpGrantInfo& grant : *grants) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("connector-grant-") + grant.id);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->addWidget(new VoText(grant.clientName, [](const Vo& vo) { return vo.type.body(); }));
    // A grant that was never used shows the time it was created.
    const QDateTime when = grant.lastUsedAt.value_or(grant.createdAt);
    auto* allowed = muted();
    allowed->setText(t.text(connector_texts::allowedOn, {{"place", grant.approvedOn.value_or(QStringLiteral("?"))},
                                                         {"when", relativeTime(t, Timestamp::fromDateTime(when))}}));
    names->addWidget(allowed);
    top->addLayout(names, 1);
    // The lambda copies the grant: `grant` refers into a list that ends with this function, while
    // the button lives on.
    auto* revoke = new VoButton(
        t.text(connector_texts::revoke), [this, grant] { this->revoke(grant); }, VoButtonVariant::ghost);
    revoke->setObjectName(QStringLiteral("connector-revoke-") + grant.id);
    revoke->setSmall(true);
    top->addWidget(revoke, 0, Qt::AlignTop);
    column->addLayout(top);
    // The note under the switch is fixed when the row is built; a toggle changes the settings,
    // whose follow rebuilds the row with the other text.
    const bool on = autoRun.contains(grant.id);
    auto* runs = new VoSwitch(
        on,
        [this, id = grant.id](bool value) {
          if (ProviderContainer* s = stateOf(this)) s->read(deviceSettingsProvider)->setGrantAutoRun(id, value);
        },
        t.text(connector_texts::autoRun), t.text(on ? connector_texts::autoRunOn : connector_texts::autoRunOff));
    runs->setObjectName(QStringLiteral("connector-auto-run-") + grant.id);
    column->addWidget(runs);
    rows_->addWidget(row);
  }
}

// Takes the grant by value because the row it came from can be rebuilt, and its lambda freed,
// while the question or the request is open.
QCoro::Task<void> ClaudeConnectorSection::revoke(McpGrantInfo grant) {
  const LifetimeGuard guard = life_.guard();
  const QString client = grant.clientName;
  QCoro::Task<bool> asking =
      confirmVo(this, VoConfirmTexts{wordsOf(connector_texts::cancel), wordsOf(connector_texts::revoke),
                                     [client](const AppLocalizations& t) {
                                       return t.text(connector_texts::revokeTitle, {{"client", client}});
                                     },
                                     wordsOf(connector_texts::revokeBody)});
  // The answer is awaited first, then the guard is asked: the section may have gone while the
  // question stood open.
  if (!co_await std::move(asking) || guard.gone()) co_return;
  McpRelayActions* actions = actionsOf(this);
  ProviderContainer* state = stateOf(this);
  if (!actions || !state) co_return;
  QString toast;
  try {
    QCoro::Task<void> revoking = actions->revokeGrant(grant.id);
    co_await std::move(revoking);
    if (guard.gone()) co_return;
    toast = AppLocalizations::inEffect(this).text(connector_texts::revoked);
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    toast = failureText(AppLocalizations::inEffect(this), error);
  }
  VoToasts::show(this, toast);
  // Done after a failure too: the request may have taken effect before the error came, so the list
  // is asked for again.
  state->invalidate(mcpGrantsProvider);
}

// Revokes all grants with one request, then clears the auto-run marks one by one. If the request
// throws, the loop is skipped and the marks stay with the grants they belong to.
QCoro::Task<void> ClaudeConnectorSection::cutEverything() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<bool> asking =
      confirmVo(this, VoConfirmTexts{wordsOf(connector_texts::cancel), wordsOf(connector_texts::cutEverything),
                                     wordsOf(connector_texts::cutTitle), wordsOf(connector_texts::cutBody)});
  if (!co_await std::move(asking) || guard.gone()) co_return;
  McpRelayActions* actions = actionsOf(this);
  ProviderContainer* state = stateOf(this);
  if (!actions || !state) co_return;
  QString toast;
  try {
    QCoro::Task<void> cutting = actions->revokeAllGrants();
    co_await std::move(cutting);
    if (guard.gone()) co_return;
    const std::shared_ptr<DeviceSettingsController> device = state->read(deviceSettingsProvider);
    for (const QString& id : device->settings().autoRunGrantIds) {
      QCoro::Task<void> clearing = device->setGrantAutoRun(id, false);
      co_await std::move(clearing);
      if (guard.gone()) co_return;
    }
    toast = AppLocalizations::inEffect(this).text(connector_texts::cutDone);
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    toast = failureText(AppLocalizations::inEffect(this), error);
  }
  VoToasts::show(this, toast);
  state->invalidate(mcpGrantsProvider);
}

// --- The code dialog

McpCodeDialog::McpCodeDialog(McpRelayActions& actions, VoModalRoute& route, QWidget* parent)
    : QWidget(parent), actions_(actions), route_(&route) {
  setObjectName(QStringLiteral("mcp-code-dialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(settings::kDialogPadding, settings::kDialogPadding, settings::kDialogPadding,
                             settings::kDialogPadding);
  column->setSpacing(settings::kDialogGap);
  auto* head = new QHBoxLayout;
  head->addWidget(new BrandMarkIcon(BrandMark::claude, settings::kDialogMark, QColor(), QStringLiteral("Claude")));
  title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.title(); });
  head->addWidget(title_, 1);
  column->addLayout(head);
  // Enter only looks up the code. Allowing takes a press of the button, as the field is hidden by
  // then.
  code_ = new VoTextField({.mono = true, .autofocus = true, .onSubmitted = [this](const QString&) { lookup(); }});
  code_->setObjectName(QStringLiteral("mcp-code"));
  column->addWidget(code_);
  body_ = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.body(); }));
  column->addWidget(body_);
  errorText_ = voWrapping(new VoText(QString(), [](const Vo& vo) {
    VoTextStyle style = vo.type.small();
    style.color = vo.colors.danger;
    return style;
  }));
  errorText_->setObjectName(QStringLiteral("mcp-code-error"));
  column->addWidget(errorText_);
  secondFactorNote_ = new SecondFactorRequiredNote(QString());
  column->addWidget(secondFactorNote_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new VoButton(
      QString(),
      [this] {
        // One button, two meanings: before a code is found it only closes the dialog; afterwards
        // it reads as refuse and sends the denial, and decide closes the dialog once that is done.
        if (!found_) {
          if (route_) route_->pop(false);
        } else {
          decide(false);
        }
      },
      VoButtonVariant::ghost);
  cancel_->setObjectName(QStringLiteral("mcp-code-cancel"));
  next_ = new VoButton(
      QString(),
      [this] {
        if (found_) {
          decide(true);
        } else {
          lookup();
        }
      },
      VoButtonVariant::primary);
  next_->setObjectName(QStringLiteral("mcp-code-next"));
  buttons->addWidget(cancel_);
  buttons->addWidget(next_);
  column->addLayout(buttons);
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
}

// Derives what is on screen from found_, busy_, error_ and secondFactor_, so code that changes one
// of them calls this next. Once found_ is set nothing here clears it, so the dialog doesn't return
// to the code step.
void McpCodeDialog::apply() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  if (found_) {
    title_->setText(t.text(connector_texts::allowTitle, {{"client", found_->clientName}}));
    body_->setText(t.text(connector_texts::allowBody, {{"host", found_->redirectHost.value_or(QStringLiteral("?"))}}));
    cancel_->setLabel(t.text(connector_texts::refuse));
    next_->setLabel(t.text(connector_texts::allow));
  } else {
    title_->setText(t.text(connector_texts::codeTitle));
    code_->setLabel(t.text(connector_texts::codeLabel));
    code_->setHint(t.text(connector_texts::codeHint));
    cancel_->setLabel(t.text(connector_texts::cancel));
    next_->setLabel(t.text(connector_texts::next));
  }
  code_->setVisible(!found_);
  code_->setEnabled(!busy_);
  // An error belongs to the code field in the first step and to errorText_ in the second, when the
  // field is hidden, so it shows in one place at a time.
  code_->setError(found_ ? std::nullopt : error_);
  body_->setVisible(found_.has_value());
  errorText_->setText(error_.value_or(QString()));
  errorText_->setVisible(found_ && error_);
  secondFactorNote_->setMessage(t.text(connector_texts::secondFactor));
  secondFactorNote_->setVisible(found_ && secondFactor_);
  cancel_->setEnabled(!busy_);
  next_->setEnabled(!busy_);
}

// First step: asks for the authorization behind the code. On success found_ switches the dialog to
// the second step; on an AccountException error_ is set and the code stays in the field for
// correction.
QCoro::Task<void> McpCodeDialog::lookup() {
  const QString code = code_->text().trimmed();
  if (code.isEmpty() || busy_) co_return;
  const LifetimeGuard guard = life_.guard();
  // Set before the wait, so that Enter or a click during it returns at the test above; apply also
  // disables the controls.
  busy_ = true;
  error_.reset();
  apply();
  try {
    QCoro::Task<McpAuthorizationInfo> looking = actions_.lookupAuthorization(code);
    McpAuthorizationInfo found = co_await std::move(looking);
    if (guard.gone()) co_return;
    found_ = std::move(found);
  } catch (const AccountException& failure) {
    if (guard.gone()) co_return;
    const AppLocalizations& t = AppLocalizations::inEffect(this);
    // The code not_found gets a sentence of its own; any other code is put as it stands into the
    // general failure text.
    error_ = failure.code() == QLatin1String("not_found")
                 ? t.text(connector_texts::unknownCode)
                 : t.text(connector_texts::failed, {{"error", failure.code()}});
  }
  busy_ = false;
  apply();
}

// Second step: sends the answer for found_. Success closes the dialog with a toast; an
// AccountException keeps it open with found_ intact, so the same authorization can be answered
// again.
QCoro::Task<void> McpCodeDialog::decide(bool approve) {
  if (!found_ || busy_) co_return;
  const LifetimeGuard guard = life_.guard();
  busy_ = true;
  apply();
  try {
    QCoro::Task<void> deciding =
        approve ? actions_.approveAuthorization(found_->id) : actions_.denyAuthorization(found_->id);
    co_await std::move(deciding);
    if (guard.gone()) co_return;
    if (ProviderContainer* state = stateOf(this)) state->invalidate(mcpGrantsProvider);
    const QString toast =
        AppLocalizations::inEffect(this).text(approve ? connector_texts::connected : connector_texts::refused);
    // Window and toast text are taken before the pop, since the dialog may be destroyed with its
    // route and can't carry the toast itself.
    QWidget* window = this->window();
    if (route_) route_->pop(approve);
    VoToasts::show(window, toast);
    co_return;
  } catch (const AccountException& failure) {
    if (guard.gone()) co_return;
    const AppLocalizations& t = AppLocalizations::inEffect(this);
    // The account still has to set up a second factor. This is shown by the note made for it and
    // not as an error, so an older error is cleared.
    if (failure.code() == QLatin1String("totp_setup_required")) {
      secondFactor_ = true;
      error_.reset();
    } else {
      error_ = failure.code() == QLatin1String("not_found")
                   ? t.text(connector_texts::unknownCode)
                   : t.text(connector_texts::failed, {{"error", failure.code()}});
    }
  }
  busy_ = false;
  apply();
}

// Without relay actions no dialog opens and the task ends at once. The dialog keeps a reference to
// the actions, so they must live until it closes; its bool result is dropped.
QCoro::Task<void> showMcpCodeDialog(QWidget* context) {
  McpRelayActions* actions = actionsOf(context);
  if (!actions) co_return;
  const VoRouteBuilder builder = [actions](VoModalRoute& route) -> QWidget* {
    return new McpCodeDialog(*actions, route);
  };
  QCoro::Task<std::optional<bool>> showing =
      showVoDialog<bool>(context, builder, {.maxWidth = settings::kKeyDialogWidth});
  co_await std::move(showing);
}

}  // namespace quorindal
