/*
 * Asks the user about one pending command and turns a button press, the deadline or the command's
 * removal into a single McpConfirmChoice. The constructor builds the widgets, mostly without text;
 * apply then writes the words and is run again on each tick before the deadline, on a flip of the
 * switch and on a language change. Every way out goes through close, which pops the route once.
 * showMcpConfirmCard puts the card in a dialog and awaits that choice.
 */
#include "ui/screens/ai/mcp_confirm_card.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/screens/ai/ai_metrics.h"
#include "ui/screens/ai/mcp_texts.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

int McpConfirmCard::secondsLeft(const QDateTime& now, const QDateTime& deadline) {
  // The clamp works on the 64-bit count, so a far deadline cannot overflow the int: 2000 seconds
  // ahead gives 999, and a deadline 5 seconds past gives 0.
  return int(std::clamp<qint64>(now.secsTo(deadline), 0, 999));
}

McpConfirmCard::McpConfirmCard(McpPendingCommandPtr pending, McpRelayController& controller, Clock& clock,
                               VoModalRoute& route, QWidget* parent)
    : QWidget(parent), pending_(std::move(pending)), clock_(clock), route_(&route) {
  setObjectName(QStringLiteral("mcp-confirm"));
  // Read from the route, as the builder below creates the card without a parent to find a theme
  // through. The colours and fonts are taken once, here.
  const Vo vo = Vo::of(&route);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ai::kCardPadding, ai::kCardPadding, ai::kCardPadding, ai::kCardPadding);
  column->setSpacing(ai::kCardGap);

  auto* head = new QHBoxLayout;
  head->addWidget(new BrandMarkIcon(BrandMark::claude, ai::kCardMark, QColor(), QStringLiteral("Claude")));
  title_ = new QLabel;
  title_->setObjectName(QStringLiteral("mcp-confirm-title"));
  title_->setWordWrap(true);
  title_->setFont(vo.type.title().font());
  head->addWidget(title_, 1);
  // Joining the column, which is set on the card, makes the card the parent and so the owner of
  // the row's widgets. The button row below works the same way.
  column->addLayout(head);

  where_ = new QLabel;
  where_->setWordWrap(true);
  // Host and snippet labels show as written, even when they hold characters that look like markup.
  where_->setTextFormat(Qt::PlainText);
  where_->setFont(vo.type.body().font());
  column->addWidget(where_);
  target_ = new QLabel(pending_->plan().target);
  target_->setObjectName(QStringLiteral("mcp-confirm-target"));
  target_->setTextFormat(Qt::PlainText);
  target_->setFont(vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted).font());
  column->addWidget(target_);

  command_ = new QPlainTextEdit(pending_->plan().command);
  command_->setObjectName(QStringLiteral("mcp-confirm-command"));
  command_->setReadOnly(true);
  command_->setFont(vo.type.mono().font());
  // The three colours go in with one arg call and the radius with the next, which fills the
  // remaining %4.
  command_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: %4px; }")
                              .arg(vo.colors.surface.name(), vo.colors.ink.name(), vo.colors.line.name())
                              .arg(VoRadius::control));
  // As high as the command, up to the frame's limit; taller commands scroll.
  const int lines = std::max(1, int(pending_->plan().command.count(QLatin1Char('\n'))) + 1);
  // With a line spacing of 16, 4 lines give 4 * 16 + 2 * 8 = 80 pixels, while 15 lines give 256
  // and are held at 240.
  const int height = lines * QFontMetrics(command_->font()).lineSpacing() + 2 * ai::kInputChrome;
  command_->setFixedHeight(std::min(height, ai::kCommandMaxHeight));
  column->addWidget(command_);

  note_ = new QLabel;
  note_->setWordWrap(true);
  note_->setFont(vo.type.smallMuted().font());
  column->addWidget(note_);

  // Without a grant there is no switch: alwaysSwitch_ stays null, always_ stays false, and
  // allowing can only mean once.
  if (pending_->grantId()) {
    alwaysSwitch_ = new VoSwitch(
        false,
        [this](bool on) {
          always_ = on;
          // Renames the allow button at once, so its label matches what a press would now do.
          apply();
        },
        QString(), QString());
    alwaysSwitch_->setObjectName(QStringLiteral("mcp-confirm-always"));
    column->addWidget(alwaysSwitch_);
  }

  countdown_ = new QLabel;
  countdown_->setObjectName(QStringLiteral("mcp-confirm-countdown"));
  countdown_->setFont(vo.type.smallMuted().font());
  column->addWidget(countdown_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  refuse_ = new VoButton(
      QString(), [this] { close(McpConfirmChoice::deny); }, VoButtonVariant::ghost);
  refuse_->setObjectName(QStringLiteral("mcp-confirm-refuse"));
  // always_ is read at the press, so the switch's last position decides.
  allow_ = new VoButton(
      QString(), [this] { close(always_ ? McpConfirmChoice::always : McpConfirmChoice::once); },
      VoButtonVariant::primary);
  allow_->setObjectName(QStringLiteral("mcp-confirm-allow"));
  buttons->addWidget(refuse_);
  buttons->addWidget(allow_);
  column->addLayout(buttons);

  // A QFont carries no colour, so the ink is set through the palette: full for the title and the
  // place, muted for the note and the countdown.
  for (QLabel* label : {title_, where_, note_, countdown_}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, label == title_ || label == where_ ? vo.colors.ink : vo.colors.inkMuted);
    label->setPalette(palette);
  }

  auto* ticker = new QTimer(this);
  ticker->setInterval(kTickMs);
  connect(ticker, &QTimer::timeout, this, [this] { tick(); });
  ticker->start();
  // Refused elsewhere (the deadline's timer, the connector stopped): the card goes too.
  follow(this, controller.pending(), [this](const McpPendingList& list) {
    // A press may itself take the command off the list; the closed_ test keeps that from being
    // handled as a refusal.
    if (!list.contains(pending_) && !closed_) close(McpConfirmChoice::deny);
  });
  // Connected last, once the labels, the switch and the buttons that apply writes to exist.
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
}

// Rewrites every text, not just the countdown, so one path serves the ticks, the switch and a new
// language.
void McpConfirmCard::apply() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const McpCommandPlan& plan = pending_->plan();
  const QString client = plan.request.clientName;
  title_->setText(t.text(mcp_texts::asksToRun, {{"client", client}}));
  where_->setText(plan.snippetLabel
                      ? t.text(mcp_texts::snippetOnHost, {{"label", *plan.snippetLabel}, {"host", plan.host->label()}})
                      : t.text(mcp_texts::onHost, {{"host", plan.host->label()}}));
  note_->setText(t.text(mcp_texts::note, {{"seconds", QString::number(plan.timeout.count())}}));
  // Null for a command without a grant.
  if (alwaysSwitch_)
    alwaysSwitch_->setTexts(t.text(mcp_texts::alwaysAllowFor, {{"client", client}}), t.text(mcp_texts::alwaysWarning));
  countdown_->setText(
      t.text(mcp_texts::countdown, {{"seconds", QString::number(secondsLeft(clock_.now(), pending_->deadline()))}}));
  refuse_->setLabel(t.text(mcp_texts::refuse));
  allow_->setLabel(t.text(always_ ? mcp_texts::allowAlways : mcp_texts::allowOnce));
}

void McpConfirmCard::tick() {
  // The deadline itself already counts as over. The countdown may show 0 for up to a tick before
  // that, since secondsLeft drops the fraction: 0.4 seconds left reads as 0.
  if (clock_.now() >= pending_->deadline()) {
    close(McpConfirmChoice::deny);
    return;
  }
  apply();
}

void McpConfirmCard::close(McpConfirmChoice choice) {
  if (closed_) return;
  // Set before the pop, so that anything the pop sets off, such as a change of the pending list,
  // finds the card closed and cannot pop a second route.
  closed_ = true;
  // The QPointer is null once the route is destroyed; then there is nothing left to pop.
  if (route_) route_->pop(choice);
}

QCoro::Task<std::optional<McpConfirmChoice>> showMcpConfirmCard(QWidget* context, McpPendingCommandPtr pending,
                                                                McpRelayController& controller, Clock& clock) {
  // The builder holds its own copy of the pending pointer but only references to the controller
  // and the clock, which must outlive the dialog.
  const VoRouteBuilder builder = [pending, &controller, &clock](VoModalRoute& route) -> QWidget* {
    return new McpConfirmCard(pending, controller, clock, route);
  };
  QCoro::Task<std::optional<McpConfirmChoice>> showing =
      showVoDialog<McpConfirmChoice>(context, builder, {.dismissible = false, .maxWidth = ai::kCardMaxWidth});
  co_return co_await std::move(showing);
}

}  // namespace quorindal
