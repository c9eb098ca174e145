/*
 * Shows the sheet, turns the user's choices into a link and reports the outcome. showLinkSheet
 * builds the model from the vault and the linker; every tick, alias edit or duration change goes
 * into that model first, and refresh then copies it back to the widgets. The Link button closes
 * the sheet with the model's requests, which runLink hands to the linker before writing the
 * terminal hint and the toast. linkHostToCurrentSession enters at runLink directly. The coroutines
 * hold the session by shared pointer and check a view guard after waiting, before they use the
 * context widget again.
 */
#include "ui/screens/links/link_sheet.h"

#include "l10n/app_localizations.h"
#include "ssh/links/session_linker.h"
#include "ssh/session/terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ui/app/nav_controller.h"
#include "ui/app/nav_state.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/link_outcome_text.h"
#include "ui/screens/links/links_metrics.h"
#include "ui/screens/links/links_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

using namespace links;

namespace {

// A whole row answers a click, as its checkbox does.
class ChoiceRow : public QWidget {
 public:
  explicit ChoiceRow(std::function<void()> onClick) : onClick_(std::move(onClick)) {}

 protected:
  // Acts on release, and only inside the row, so dragging off before letting go cancels the click.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

VoTextStyle dimmed(const Vo& vo, VoTextStyle style) { return style.withColor(vo.colors.inkDisabled()); }

// Keeps the vault's order and drops an item whose class isn't T, even if it was listed under the
// requested type.
template <class T>
QList<std::shared_ptr<const T>> itemsOf(const VaultRepository& vault, VaultItemType type) {
  QList<std::shared_ptr<const T>> items;
  for (const VaultItemPtr& item : vault.all(type)) {
    if (auto typed = std::dynamic_pointer_cast<const T>(item)) items.append(typed);
  }
  return items;
}

}  // namespace

// The widgets of one choice, under the same index as in model_.choices(). The pointers don't own:
// the Qt parents delete the widgets. alias stays null until the first tick.
struct LinkSheet::Row {
  VoCheckbox* box = nullptr;
  VoText* label = nullptr;
  VoText* detail = nullptr;
  VoTextField* alias = nullptr;
  QWidget* aliasHolder = nullptr;
};

// l10n is kept as a reference and must outlive the sheet. Closing from the header calls onDone
// with nothing, while the Link button calls it with a result.
LinkSheet::LinkSheet(LinkSheetModel model, const TerminalSession& session, const AppLocalizations& l10n,
                     std::function<void(std::optional<LinkSheetResult>)> onDone, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), l10n_(l10n), onDone_(std::move(onDone)) {
  setObjectName(QStringLiteral("link-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new VoSheetHeader(l10n.text(links_texts::sheetTitle), session.endpoint(), [this] { onDone_(std::nullopt); }));

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
  inner->setSpacing(kSheetGap);
  auto* intro = new VoText(l10n.text(links_texts::sheetIntro, {{"title", session.title()}}),
                           [](const Vo& vo) { return vo.type.smallMuted(); });
  intro->setMaxLines(0);
  inner->addWidget(intro);
  // buildRow appends to rows_, so the calls must follow the order of the choices; otherwise
  // rows_[index] and choices()[index] would speak of different targets.
  for (int index = 0; index < model_.choices().size(); ++index) inner->addWidget(buildRow(index));
  // This computer is always a choice, so the note appears when the vault gave no hosts. A host
  // that is refused still counts as a choice and shows its reason in its own row.
  if (!model_.hasHostChoice()) {
    auto* none = new VoText(l10n.text(links_texts::noVerifiedHost), [](const Vo& vo) { return vo.type.smallMuted(); });
    none->setObjectName(QStringLiteral("link-no-host"));
    none->setMaxLines(0);
    inner->addWidget(none);
  }
  const QString legend = l10n.text(links_texts::agentForwarding) + QStringLiteral(" : ") +
                         l10n.text(links_texts::legendAgent) + QStringLiteral(". ") +
                         l10n.text(links_texts::ephemeralKey) + QStringLiteral(" : ") +
                         l10n.text(links_texts::legendEphemeral) + QLatin1Char('.');
  auto* legendText = new VoText(legend, [](const Vo& vo) { return vo.type.caption(); });
  legendText->setMaxLines(0);
  inner->addWidget(legendText);
  inner->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("link-sheet-footer"));
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(kSheetPadding, kSheetGap, kSheetPadding, kSheetPadding);
  footerRow->setSpacing(kSheetGap);
  footerRow->addWidget(new VoText(l10n.text(links_texts::duration), [](const Vo& vo) { return vo.type.label(); }));
  auto* durations = new VoSelect<int>;
  durations->setObjectName(QStringLiteral("link-duration"));
  std::vector<VoMenuItem<int>> items;
  for (int hours : LinkSheetModel::kDurationsHours)
    items.push_back({.value = hours, .label = l10n.text(links_texts::hours, {{"n", QString::number(hours)}})});
  durations->setItems(std::move(items));
  durations->setValue(model_.hours());
  // Connected after the starting value is set: chooseHours ends in refresh, which uses link_, and
  // that is still null at this point.
  durations->setOnChanged([this](const int& hours) { chooseHours(hours); });
  footerRow->addWidget(durations);
  footerRow->addStretch(1);
  link_ = new VoButton(QString(), {}, VoButtonVariant::primary);
  link_->setObjectName(QStringLiteral("link-run"));
  footerRow->addWidget(link_);
  column->addWidget(footer);
  // Needs link_ and all rows in place. It gives the button its first label and handler, as the
  // button is created with neither.
  refresh();
}

// Defined here because rows_ holds unique_ptr<Row>, and Row is only a declared name in the header;
// deleting it needs the full type.
LinkSheet::~LinkSheet() = default;

// Builds the row for one choice: a checkbox, two lines of text, then the mechanism badge or the
// refusal, with a hidden holder for the alias field below. The returned widget has no parent yet;
// the caller's layout takes it over.
QWidget* LinkSheet::buildRow(int index) {
  const LinkChoice& choice = model_.choices()[index];
  auto row = std::make_unique<Row>();
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("link-choice-%1").arg(index));
  auto* stack = new QVBoxLayout(holder);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kRowGap);
  // A refused choice also calls toggle when its row is clicked, but the model ignores it, so
  // nothing gets ticked.
  auto* line = new ChoiceRow([this, index] { toggle(index); });
  auto* lineLayout = new QHBoxLayout(line);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  lineLayout->setSpacing(kRowGap * 2);
  row->box = new VoCheckbox(false, choice.enabled() ? std::function<void(bool)>([this, index](bool) { toggle(index); })
                                                    : std::function<void(bool)>());
  row->box->setEnabled(choice.enabled());
  lineLayout->addWidget(row->box, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The style functions copy this flag instead of referring to the local, so they can still run
  // after this method has returned.
  const bool enabled = choice.enabled();
  row->label = new VoText(choice.isDevice() ? l10n_.text(links_texts::thisDevice) : choice.label,
                          [enabled](const Vo& vo) { return enabled ? vo.type.body() : dimmed(vo, vo.type.body()); });
  row->detail = new VoText(choice.isDevice() ? l10n_.text(links_texts::thisDeviceDetail) : choice.endpoint,
                           [enabled, device = choice.isDevice()](const Vo& vo) {
                             const VoTextStyle style = device ? vo.type.smallMuted() : vo.type.monoSmall();
                             return enabled ? style.withColor(vo.colors.inkMuted) : dimmed(vo, style);
                           });
  texts->addWidget(row->label);
  texts->addWidget(row->detail);
  lineLayout->addLayout(texts, 1);
  if (enabled) {
    // enabled() means that plan.mechanism has a value, so it may be dereferenced in this branch
    // only.
    lineLayout->addWidget(new VoBadge(linkMechanismText(l10n_, *choice.plan.mechanism)), 0, Qt::AlignTop);
  } else {
    auto* why = new VoText(linkReasonText(l10n_, choice.plan.refusal),
                           [](const Vo& vo) { return vo.type.small().withColor(vo.colors.inkMuted); });
    why->setObjectName(QStringLiteral("link-refusal"));
    why->setMaxLines(2);
    why->setAlignment(Qt::AlignRight);
    why->setMaximumWidth(kRefusalWidth);
    lineLayout->addWidget(why, 0, Qt::AlignTop);
  }
  stack->addWidget(line);
  row->aliasHolder = new QWidget;
  auto* aliasLayout = new QVBoxLayout(row->aliasHolder);
  aliasLayout->setContentsMargins(kAliasIndent, 0, 0, 0);
  stack->addWidget(row->aliasHolder);
  // Starts hidden, as no choice is ticked yet; refresh shows it when its choice is selected.
  row->aliasHolder->hide();
  rows_.push_back(std::move(row));
  return holder;
}

// Null for an index out of range as well as for a choice that was never ticked.
VoTextField* LinkSheet::aliasField(int index) const {
  return index >= 0 && index < int(rows_.size()) ? rows_[index]->alias : nullptr;
}

// The model decides whether the tick changes; the widgets only follow. index must name a built
// row. Unticking hides the alias field without deleting it, so ticking again brings back the text
// typed before.
void LinkSheet::toggle(int index) {
  model_.toggle(index);
  Row& row = *rows_[index];
  // The field is made the first time its choice is ticked, with the choice's alias.
  if (model_.choices()[index].selected && !row.alias) {
    VoTextField::Options options;
    options.mono = true;
    options.hint = l10n_.text(links_texts::alias);
    options.prefix = new VoText(QStringLiteral("ssh"), [](const Vo& vo) { return vo.type.monoSmall(); });
    // Each edit reaches the model before refresh, because canLink judges the aliases stored there.
    // Typing a second "db" beside a ticked "db" therefore disarms the Link button at once.
    options.onChanged = [this, index](const QString& text) {
      model_.setAlias(index, text);
      refresh();
    };
    row.alias = new VoTextField(options);
    row.alias->setObjectName(QStringLiteral("link-alias-%1").arg(index));
    row.alias->setText(model_.choices()[index].alias);
    row.aliasHolder->layout()->addWidget(row.alias);
  }
  refresh();
}

void LinkSheet::chooseHours(int hours) {
  model_.setHours(hours);
  refresh();
}

// Brings all widgets in line with the model, so every change to model_ that affects the display
// must end here. Setting the box from the model also corrects a checkbox whose own value differs
// from the model's.
void LinkSheet::refresh() {
  for (int index = 0; index < int(rows_.size()); ++index) {
    const bool selected = model_.choices()[index].selected;
    rows_[index]->box->setValue(selected);
    rows_[index]->aliasHolder->setVisible(selected);
  }
  const int count = model_.selectedCount();
  // The label counts ticked choices, valid or not: three ticks with one bad alias still give the
  // label for 3, while the button has no handler.
  link_->setLabel(count == 0 ? l10n_.text(links_texts::linkButton)
                             : l10n_.text(links_texts::linkTargets, {{"n", QString::number(count)}}));
  // An empty function leaves the button without an action when canLink is false. Otherwise the
  // handler reads the requests and hours from model_ when it is pressed, not when it is set.
  link_->setOnPressed(model_.canLink() ? std::function<void()>([this] {
    onDone_(LinkSheetResult{model_.requests(), std::chrono::hours(model_.hours())});
  })
                                       : std::function<void()>());
}

// Returns nothing when there is no linker, when the sheet is closed without a result, or when the
// view disappears while it is open. In the last case no link is requested, even if the user had
// pressed Link.
QCoro::Task<std::optional<SessionLink>> showLinkSheet(QWidget* context, std::shared_ptr<TerminalSession> session) {
  if (!context || !session) co_return std::nullopt;
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<SessionLinker> linker = state.read(sessionLinkerProvider);
  if (!linker) co_return std::nullopt;
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  // Aliases of links that are no longer live are left out, so they can be offered again unchanged.
  QStringList inUse;
  for (const std::shared_ptr<const SessionLink>& link : session->links()) {
    if (link && link->isLive()) inUse += link->activeAliases();
  }
  LinkSheetModel model(*linker, itemsOf<HostItem>(*vault, VaultItemType::host),
                       itemsOf<IdentityItem>(*vault, VaultItemType::identity), inUse);
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  // The builder holds its own copies of the model and the session pointer, so the session stays
  // alive as long as the builder does. l10n is only referred to.
  VoRouteBuilder builder = [model, session, &l10n](VoModalRoute& route) -> QWidget* {
    // Tracks the route without owning it: if the route is already gone when the sheet reports
    // back, the call does nothing.
    QPointer<VoModalRoute> open(&route);
    return new LinkSheet(model, *session, l10n, [open](std::optional<LinkSheetResult> result) {
      if (!open) return;
      if (result)
        open->pop(*result);
      else
        open->dismiss();
    });
  };
  // Taken before the wait, so that it can tell afterwards whether the context widget still exists
  // for runLink.
  const LifetimeGuard guard = viewGuard(context);
  const bool wide = context->window() && context->window()->width() >= kSheetFromRightMinWidth;
  QCoro::Task<std::optional<LinkSheetResult>> showing = showVoSheet<LinkSheetResult>(
      context, builder, VoSheetOptions{wide ? VoSheetSide::right : VoSheetSide::bottom, kSheetWidth});
  const std::optional<LinkSheetResult> result = co_await std::move(showing);
  if (!result || guard.gone()) co_return std::nullopt;
  QCoro::Task<std::optional<SessionLink>> linking = runLink(context, session, result->requests, result->duration);
  co_return co_await std::move(linking);
}

// ttl is passed to the linker as the lifetime of the link. The outcome is shown whether linking
// worked or not, but the hint line appears only if some alias is active.
QCoro::Task<std::optional<SessionLink>> runLink(QWidget* context, std::shared_ptr<TerminalSession> session,
                                                QList<LinkTargetRequest> requests, std::chrono::hours ttl) {
  if (!context || !session || requests.isEmpty()) co_return std::nullopt;
  const std::shared_ptr<SessionLinker> linker = ProviderScope::of(context).read(sessionLinkerProvider);
  if (!linker) co_return std::nullopt;
  const LifetimeGuard guard = viewGuard(context);
  QCoro::Task<SessionLink> linking = linker->link(*session, std::move(requests), ttl);
  const SessionLink link = co_await std::move(linking);
  // The link exists whether or not the view does, so it is still returned; only the hint and the
  // toast are skipped, since they come after lookups through context.
  if (guard.gone()) co_return link;
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  writeLinkHint(l10n, *session, link);
  VoToasts::show(context, linkOutcomeToast(l10n, link));
  co_return link;
}

void writeLinkHint(const AppLocalizations& l10n, TerminalSession& session, const SessionLink& link) {
  const QStringList aliases = link.activeAliases();
  if (aliases.isEmpty()) return;
  QStringList commands;
  // Aliases "db" and "web" give "ssh db, ssh web", commands the user can type as shown.
  for (const QString& alias : aliases) commands.append(QStringLiteral("ssh ") + alias);
  const QString line = l10n.text(
      links_texts::hintLine, {{"time", hourMinute(link.expiresAt)}, {"aliases", commands.join(QStringLiteral(", "))}});
  // The leading line break moves off the line the cursor is on, such as a prompt. Code 2 dims the
  // text and code 0 resets it; without the reset, later output would stay dim.
  session.terminal().addText(QStringLiteral("\r\n\x1b[2m") + line + QStringLiteral("\x1b[0m\r\n"));
}

// The session on screen takes precedence over the last one shown, which serves only when another
// kind of view is in front.
std::shared_ptr<TerminalSession> currentLinkableSession(QWidget* context) {
  if (!context) return nullptr;
  ProviderContainer& state = ProviderScope::of(context);
  if (!state.read(sessionLinkerProvider)) return nullptr;
  const NavState& nav = state.read(navProvider)->current();
  std::optional<QString> id = nav.lastSessionId;
  if (const auto* shown = std::get_if<SessionTarget>(&nav.target)) id = shown->id;
  if (!id) return nullptr;
  for (const TerminalSessionPtr& session : state.read(sessionManagerProvider)->sessions().value()) {
    // The matching id settles the answer: if that session isn't connected the result is null, and
    // no other session is tried.
    if (session->id() == *id) return session->link().state == LinkState::connected ? session : nullptr;
  }
  return nullptr;
}

// Uses the planned alias as it is, without the "-2" the sheet may add, and the default duration of
// runLink, 8 hours. A plan without a mechanism isn't stopped here; the linker answers the request
// and the toast tells the outcome.
QCoro::Task<std::optional<SessionLink>> linkHostToCurrentSession(QWidget* context, QString hostId) {
  const std::shared_ptr<TerminalSession> session = currentLinkableSession(context);
  if (!session) co_return std::nullopt;
  const std::shared_ptr<SessionLinker> linker = ProviderScope::of(context).read(sessionLinkerProvider);
  const LinkTargetPlan plan = linker->planFor(hostId);
  QCoro::Task<std::optional<SessionLink>> linking = runLink(context, session, {{plan.alias, hostId}});
  co_return co_await std::move(linking);
}

}  // namespace quorindal
