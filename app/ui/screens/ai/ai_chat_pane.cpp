/*
 * Projects the current AiChat onto widgets: the pane holds a borrowed pointer to it and redraws
 * from its state rather than keeping a transcript. A change of the provider's chat arrives in
 * showChat(), which subscribes to that chat; its later changes go through applySoon(), which
 * limits the rate, to apply(), which rewrites the texts, the entry views and the permission card.
 * User actions go the other way, as calls on the controller or the chat, and their effect comes
 * back through those subscriptions. apply() can run at any time, with or without a chat, so what
 * it calls must bear repetition.
 */
#include "ui/screens/ai/ai_chat_pane.h"

#include "ai/ai_chat.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/app/ai_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/screens/ai/ai_icons.h"
#include "ui/screens/ai/ai_metrics.h"
#include "ui/screens/ai/ai_pane_model.h"
#include "ui/screens/ai/ai_stream_text.h"
#include "ui/screens/ai/ai_texts.h"
#include "ui/screens/ai/height_at_own_width.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_watcher.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_select.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

// One transcript entry; its kind is fixed, its words change in place.
class AiEntryView : public QFrame {
 public:
  // Builds the same children for every kind, and show() picks the ones that are seen. Only the
  // tool icon's visibility and the click handling of a thought's head are settled here, which is
  // why a view cannot change its kind and applyThread() replaces it instead.
  AiEntryView(AiEntryKind kind, QWidget* parent) : QFrame(parent), kind_(kind) {
    setProperty("aiEntry", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ai::kEntrySide, ai::kEntryVertical, ai::kEntrySide, ai::kEntryVertical);
    column->setSpacing(ai::kEntryLineGap);
    head_ = new QLabel(this);
    body_ = new AiStreamText(this);
    paths_ = new QLabel(this);
    status_ = new QLabel(this);
    // Plain text, because QLabel would otherwise guess the format and could render an agent's
    // title or path as rich text.
    for (QLabel* label : {head_, paths_, status_}) {
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
    }
    auto* headRow = new QHBoxLayout;
    headRow->setSpacing(ai::kToolIconGap);
    toolIcon_ = new VoIconView(
        VoIcon(), ai::kToolIcon, [](const Vo& vo) { return vo.colors.inkMuted; }, this);
    toolIcon_->setVisible(kind == AiEntryKind::tool);
    headRow->addWidget(toolIcon_, 0, Qt::AlignTop);
    headRow->addWidget(head_, 1);
    column->addLayout(headRow);
    column->addWidget(body_);
    column->addWidget(paths_);
    column->addWidget(status_);
    status_->setAlignment(Qt::AlignRight);
    // The callback is looked up when the signal arrives, since the pane assigns it only after
    // construction.
    connect(body_, &AiStreamText::grew, this, [this] {
      if (grew) grew();
    });
    if (kind == AiEntryKind::thought) {
      head_->setCursor(Qt::PointingHandCursor);
      head_->installEventFilter(this);
    }
  }
  AiEntryKind kind() const { return kind_; }
  QSize sizeHint() const override { return hintAtOwnWidth(this); }

  // Runs at each apply(), also when this entry has not changed, so it sets texts and visibility
  // outright instead of building on the last showing.
  void show(const AppLocalizations& t, const AiChatEntry& entry) {
    const bool tool = kind_ == AiEntryKind::tool;
    head_->setVisible(kind_ == AiEntryKind::thought || kind_ == AiEntryKind::plan || tool);
    paths_->setVisible(tool && !entry.paths.isEmpty());
    status_->setVisible(tool && entry.status.has_value());
    // Holds for thoughts and for entries with words of their own; the tool branch below hides the
    // body again.
    body_->setVisible(kind_ != AiEntryKind::thought || open_);
    if (tool) {
      const AiToolCard card = aiToolCard(t, entry);
      setObjectName(QStringLiteral("ai-tool-") + entry.toolCallId.value_or(QString()));
      const QString toolKind = entry.toolKind.value_or(QString());
      // The icon is replaced only when the kind changes. The flag is needed for the first showing:
      // shownToolKind_ starts empty, so a call without a kind would compare equal and be left with
      // the blank icon from the constructor.
      if (toolKind != shownToolKind_ || !toolKindShown_) {
        toolIcon_->setIcon(ai_icons::toolKind(toolKind));
        toolIcon_->setProperty("toolKind", toolKind);
        shownToolKind_ = toolKind;
        toolKindShown_ = true;
      }
      head_->setText(card.title);
      paths_->setText(card.paths.join(QLatin1Char('\n')));
      status_->setText(card.status);
      body_->setVisible(false);
    } else if (kind_ == AiEntryKind::plan) {
      head_->setText(t.text(ai_texts::plan));
      QStringList rows;
      for (const AcpPlanEntry& item : entry.planEntries) {
        // A ticked box for completed, a filled one for in progress, and an empty one for any other
        // status, including values this code does not know.
        const QChar box = item.status == QLatin1String("completed")     ? QChar(0x2611)
                          : item.status == QLatin1String("in_progress") ? QChar(0x25A3)
                                                                        : QChar(0x2610);
        rows << box + QLatin1Char(' ') + item.content;
      }
      body_->setText(rows.join(QLatin1Char('\n')));
    } else {
      if (kind_ == AiEntryKind::thought)
        head_->setText(QString(open_ ? QChar(0x25BE) : QChar(0x25B8)) + QLatin1Char(' ') + t.text(ai_texts::thinking));
      // Set for a closed thought too, so that its words are there as soon as it is opened.
      body_->setText(entry.text);
      if (kind_ == AiEntryKind::user) {
        // A bubble aligned to the right takes its hint's width; a wrapping text would hint at
        // its narrowest and show its first word only.
        const QFontMetrics metrics(body_->font());
        // The longest line decides the bubble's width, so the text is measured line by line. If
        // the lines measure 40 and 120 pixels, widest is 120.
        int widest = 0;
        for (const QString& line : entry.text.split(QLatin1Char('\n')))
          widest = std::max(widest, metrics.horizontalAdvance(line));
        // With a widest line of 120 the minimum is 121 pixels, one to spare. Longer lines stop at
        // the bubble's maximum less the entry's margins on both sides, and wrap there.
        body_->setMinimumWidth(std::min(widest + 1, ai::kUserEntryMaxWidth - 2 * ai::kEntrySide));
      }
    }
  }

  // Sets the fonts that show() measures a user's text with, so a new view has to be restyled
  // before it is shown.
  void restyle(const Vo& vo) {
    const QString muted = vo.colors.inkMuted.name();
    const QString ink = vo.colors.ink.name();
    head_->setFont(kind_ == AiEntryKind::thought ? vo.type.smallMuted().font() : vo.type.bodyStrong().font());
    body_->setFont(kind_ == AiEntryKind::thought ? vo.type.smallMuted().font() : vo.type.body().font());
    paths_->setFont(vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted).font());
    status_->setFont(vo.type.smallMuted().font());
    QString frame;
    if (kind_ == AiEntryKind::tool) {
      frame = QStringLiteral("border: 1px solid %1; border-radius: %2px;")
                  .arg(vo.colors.line.name())
                  .arg(VoRadius::control);
    } else if (kind_ == AiEntryKind::user) {
      frame = QStringLiteral("background: %1; border-radius: %2px;")
                  .arg(voWithAlpha(vo.colors.accent, 0.12).name(QColor::HexArgb))
                  .arg(VoRadius::control);
    }
    // The class has no Q_OBJECT, so style sheets know it as a plain QFrame. QLabel is a QFrame as
    // well; the aiEntry property keeps the border or background on the entry itself, and the
    // second rule clears both on the labels inside.
    setStyleSheet(
        QStringLiteral("QFrame[aiEntry=\"true\"] { %1 } QLabel { color: %2; border: none; background: transparent; }")
            .arg(frame, kind_ == AiEntryKind::thought ? muted : ink));
    // Set on the label itself, so that it wins over the QLabel colour of the entry's sheet.
    paths_->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    setMaximumWidth(kind_ == AiEntryKind::user ? ai::kUserEntryMaxWidth : QWIDGETSIZE_MAX);
  }

  // Called after a click on a thought's head has flipped open_. The click alone changes nothing on
  // screen: the listener has to call show() again for the body and the arrow to follow.
  std::function<void()> toggled;
  // The text grew on its own, catching up with words that came faster than a turn shows.
  std::function<void()> grew;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == head_ && event->type() == QEvent::MouseButtonRelease) {
      open_ = !open_;
      if (toggled) toggled();
      return true;
    }
    return QFrame::eventFilter(watched, event);
  }

 private:
  AiEntryKind kind_;
  // Whether a thought is unfolded belongs to the view and not to the chat, so a new view starts
  // closed.
  bool open_ = false;
  QLabel* head_;
  VoIconView* toolIcon_;
  QString shownToolKind_;
  // Tells "no icon set yet" from "the icon for an empty kind is set".
  bool toolKindShown_ = false;
  AiStreamText* body_;
  QLabel* paths_;
  QLabel* status_;
};

namespace {

// Finds the controller through the widget's place in the tree. The result is null when no provider
// scope or container is found there, and callers have to allow for that.
AiChatController* controllerOf(const QWidget* widget) {
  const ProviderScope* scope = ProviderScope::nearest(widget);
  if (!scope || !scope->container()) return nullptr;
  return scope->container()->read(aiChatProvider).get();
}

}  // namespace

// A null host and a LocalTerminalSession both count as this computer. There the answer is HOME, or
// the process's current folder when HOME is unset or empty.
QString AiChatPane::folderFor(const TerminalSession* host) {
  if (host && !qobject_cast<const LocalTerminalSession*>(host)) return QStringLiteral("~");
  const QByteArray home = qgetenv("HOME");
  return home.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(home);
}

// Builds the widgets, subscribes, then styles and fills them once by hand. No chat is opened here;
// that waits for the first showEvent().
AiChatPane::AiChatPane(QString cwd, std::shared_ptr<TerminalSession> host, std::function<void()> onClose,
                       QWidget* parent)
    : QWidget(parent), cwd_(std::move(cwd)), host_(std::move(host)), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("ai-chat"));
  // A QWidget subclass does not paint its style sheet's background and border without this
  // attribute.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new QWidget(this);
  auto* headRow = new QHBoxLayout(header_);
  headRow->setContentsMargins(ai::kHeaderLeft, 0, ai::kHeaderRight, 0);
  picker_ = new VoSelect<AiAgentKind>(header_);
  picker_->setObjectName(QStringLiteral("ai-agent"));
  picker_->setOnChanged([this](const AiAgentKind& kind) { openChat(kind); });
  headRow->addWidget(picker_, 1);
  close_ = new VoIconButton(VoIcon(VoGlyph::close), QString(), [this] {
    if (onClose_) onClose_();
  });
  close_->setObjectName(QStringLiteral("ai-close"));
  headRow->addWidget(close_);
  column->addWidget(header_);

  status_ = new QWidget(this);
  auto* statusRow = new QHBoxLayout(status_);
  statusRow->setContentsMargins(ai::kStatusSide, ai::kStatusVertical, ai::kStatusSide, ai::kStatusVertical);
  // The mark given here is only a start: apply() sets the current agent's mark and restyle() the
  // colour.
  mark_ = new BrandMarkIcon(BrandMark::claudeCode, ai::kStatusMark, QColor(), QString(), status_);
  statusRow->addWidget(mark_, 0, Qt::AlignTop);
  auto* statusColumn = new QVBoxLayout();
  statusText_ = new QLabel(status_);
  statusText_->setObjectName(QStringLiteral("ai-status"));
  statusText_->setWordWrap(true);
  statusText_->setTextFormat(Qt::PlainText);
  install_ = new QLabel(status_);
  install_->setObjectName(QStringLiteral("ai-install-hint"));
  install_->setTextFormat(Qt::PlainText);
  install_->setWordWrap(true);
  // Selectable, so that the install command can be copied.
  install_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statusColumn->addWidget(statusText_);
  statusColumn->addWidget(install_);
  statusRow->addLayout(statusColumn, 1);
  column->addWidget(status_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ai-thread"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  threadBody_ = new HeightAtOwnWidth(scroll_);
  threadBody_->setObjectName(QStringLiteral("ai-thread-body"));
  thread_ = new QVBoxLayout(threadBody_);
  thread_->setContentsMargins(ai::kThreadSide, ai::kThreadVertical, ai::kThreadSide, ai::kThreadVertical);
  thread_->setSpacing(ai::kThreadGap);
  intro_ = new QLabel(threadBody_);
  intro_->setWordWrap(true);
  intro_->setTextFormat(Qt::PlainText);
  // The introduction must stay at index 0 of the thread, with the permission card and the stretch
  // last: applyThread() inserts entry i at index i + 1, so entry 0 goes to 1 and entry 2 to 3.
  thread_->addWidget(intro_);
  permission_ = new QFrame(threadBody_);
  permission_->setObjectName(QStringLiteral("ai-permission"));
  auto* card = new QVBoxLayout(permission_);
  permissionHeading_ = new QLabel(permission_);
  permissionTitle_ = new QLabel(permission_);
  for (QLabel* label : {permissionHeading_, permissionTitle_}) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    card->addWidget(label);
  }
  permissionButtons_ = new QWidget(permission_);
  // The layout installs itself on the widget; applyPermission() reaches it again through layout().
  new VoFlowLayout(permissionButtons_);
  card->addWidget(permissionButtons_);
  thread_->addWidget(permission_);
  thread_->addStretch(1);
  scroll_->setWidget(threadBody_);
  column->addWidget(scroll_, 1);

  composer_ = new QWidget(this);
  auto* composeRow = new QHBoxLayout(composer_);
  composeRow->setContentsMargins(ai::kComposerPadding, ai::kComposerPadding, ai::kComposerPadding,
                                 ai::kComposerPadding);
  input_ = new QPlainTextEdit(composer_);
  input_->setObjectName(QStringLiteral("ai-input"));
  input_->installEventFilter(this);
  // The height does not come from the layout but from fitInput(), which runs at each change of the
  // text and at each restyle.
  input_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(input_, &QPlainTextEdit::textChanged, this, [this] { fitInput(); });
  composeRow->addWidget(input_, 1);
  send_ = new VoButton(
      QString(), [this] { sendTyped(); }, VoButtonVariant::primary, composer_);
  send_->setObjectName(QStringLiteral("ai-send"));
  stop_ = new VoButton(
      QString(),
      [this] {
        if (chat_) chat_->stop();
      },
      VoButtonVariant::secondary, composer_);
  stop_->setObjectName(QStringLiteral("ai-stop"));
  stop_->setIcon(ai_icons::stop());
  composeRow->addWidget(send_, 0, Qt::AlignBottom);
  composeRow->addWidget(stop_, 0, Qt::AlignBottom);
  column->addWidget(composer_);

  follow(this, aiChatProvider, &AiChatController::state, [this](AiChat* const& chat) { showChat(chat); });
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
  voWatch(this, [this] { restyle(); });
  restyle();
  apply();
}

// Cut before the members and child widgets go. QObject would drop the connection by itself, but
// only in its own destructor, when applySoon() would already be working on a half-destroyed pane.
AiChatPane::~AiChatPane() { QObject::disconnect(chatChanged_); }

void AiChatPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (opened_) return;
  // Set before the timer fires, so that another show event does not queue a second opening.
  opened_ = true;
  // After the first frame, and only if the pane is still shown then.
  QTimer::singleShot(0, this, [this] {
    // No kind given means the one the controller used last.
    if (isVisible()) openChat(std::nullopt);
  });
}

// Only asks the controller for a chat. The pane takes up the result when the provider's state
// changes and showChat() is called. The session goes along as a bare pointer, null when there is
// no host, while the pane keeps its own share of it.
void AiChatPane::openChat(std::optional<AiAgentKind> kind) {
  AiChatController* controller = controllerOf(this);
  if (!controller) return;
  controller->open(cwd_, host_.get(), kind.value_or(controller->lastKind()));
}

void AiChatPane::showChat(AiChat* chat) {
  // The same chat again needs no new subscription; its changes already arrive through
  // chatChanged_.
  if (chat == chat_) return;
  // The old chat must be let go before chatChanged_ is overwritten, or its signals would go on
  // refreshing the pane. Before the first chat there is no connection, and the call does nothing.
  QObject::disconnect(chatChanged_);
  chat_ = chat;
  // Shown once per turn of the event loop: an agent streams many updates in one read.
  if (chat_) chatChanged_ = connect(&chat_->state(), &NotifierSignals::changed, this, [this] { applySoon(); });
  apply();
}

void AiChatPane::applySoon() {
  // At most once a frame: a streamed answer relays its whole text out at each showing.
  if (applyPending_) return;
  applyPending_ = true;
  // Waits for what is left of the frame. If the last apply() started 5 ms ago, the wait is 16 - 5
  // = 11 ms; if it was 40 ms ago, the result is negative and becomes 0, the next turn of the event
  // loop.
  const qint64 wait = sinceApply_.isValid() ? std::max<qint64>(0, kFrameMs - sinceApply_.elapsed()) : 0;
  QTimer::singleShot(int(wait), this, [this] {
    // Cleared before apply(), so that a change signalled while it runs schedules another showing
    // instead of being lost.
    applyPending_ = false;
    apply();
  });
}

void AiChatPane::apply(bool toEnd) {
  // Restarted for direct calls as well, so a showing caused by a language change or a new chat
  // also holds back the next streamed one.
  sinceApply_.start();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  AiChatController* controller = controllerOf(this);
  // The shown chat decides, then the kind last used, and Claude Code when there is no controller
  // to ask.
  const AiAgentKind kind = chat_ ? chat_->spec().kind : controller ? controller->lastKind() : AiAgentKind::claudeCode;
  std::vector<VoMenuItem<AiAgentKind>> items;
  for (const AiAgentSpec& spec : AiAgents::all()) {
    VoMenuItem<AiAgentKind> item{spec.kind, aiAgentLabel(spec.kind)};
    if (spec.kind == AiAgentKind::zaiClaudeCode) item.detail = t.text(ai_texts::zaiDetail);
    items.push_back(item);
  }
  // Filled anew each time because the details are translated; the value is set after the items it
  // refers to.
  picker_->setItems(std::move(items));
  picker_->setValue(kind);
  close_->setTip(t.text(ai_texts::close));
  const QString agent = aiAgentLabel(kind);
  input_->setPlaceholderText(t.text(ai_texts::hint, {{"agent", agent}}));
  send_->setLabel(t.text(ai_texts::send));
  stop_->setLabel(t.text(ai_texts::stop));

  // Without a chat only the header with the picker is left, and the rest of this method, which
  // reads the chat's state, is skipped.
  status_->setVisible(chat_ != nullptr);
  composer_->setVisible(chat_ != nullptr);
  scroll_->setVisible(chat_ != nullptr);
  if (!chat_) return;
  const AiChatState& state = chat_->current();
  const std::optional<QString> place = host_ ? std::optional<QString>(host_->title()) : std::nullopt;
  const AiStatusLine line = aiStatusLine(t, kind, state, place);
  mark_->setMark(aiAgentMark(kind));
  statusText_->setText(line.text);
  install_->setText(line.installCommand.value_or(QString()));
  install_->setVisible(line.installCommand.has_value());
  // Typing stays possible while the agent answers, so the next message can be prepared; sending
  // has to wait until the chat is ready again.
  input_->setEnabled(state.status == AiChatStatus::ready || state.status == AiChatStatus::running);
  const bool running = state.status == AiChatStatus::running;
  send_->setVisible(!running);
  send_->setEnabled(state.status == AiChatStatus::ready);
  stop_->setVisible(running);
  intro_->setText(t.text(ai_texts::introduction, {{"agent", agent}}));
  // The greeting shows only in an empty chat that is ready, so it does not compete with the status
  // line during a start.
  intro_->setVisible(state.entries.empty() && state.status == AiChatStatus::ready);
  applyThread(state);
  applyPermission(state);
  if (toEnd) scrollToEnd();
}

// Matches views to entries by index, reusing a view as long as the kind agrees. With views user,
// thought and entries user, tool, thought, the first view is kept, the second is replaced by a
// tool view, and a third is added. Slots emptied on the way are refilled in the same pass, so
// entries_ holds no null once this returns.
void AiChatPane::applyThread(const AiChatState& state) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const Vo vo = Vo::of(this);
  for (std::size_t i = 0; i < state.entries.size(); ++i) {
    const AiChatEntry& entry = state.entries[i];
    if (i < entries_.size() && entries_[i]->kind() != entry.kind) {
      discardWidget(entries_[i]);
      // Marks the slot as free; the next test then puts the new view here instead of at the end.
      entries_[i] = nullptr;
    }
    if (i >= entries_.size() || !entries_[i]) {
      auto* view = new AiEntryView(entry.kind, threadBody_);
      // Opening a thought is no change of the chat: the thread stays where the user put it.
      view->toggled = [this] { apply(false); };
      // The text widget has already changed itself, so following it down is enough and no apply()
      // is needed.
      view->grew = [this] { scrollToEnd(); };
      // Must come before show(), which measures a user's text with the font set here.
      view->restyle(vo);
      // Entries come after the introduction, before the permission card.
      thread_->insertWidget(int(i) + 1, view, 0, entry.kind == AiEntryKind::user ? Qt::AlignRight : Qt::Alignment());
      // Shown now, while it is empty: the layout would show it later, after more of a streaming
      // answer has arrived, and lay all of that out again at once.
      view->setVisible(true);
      if (i < entries_.size()) {
        entries_[i] = view;
      } else {
        entries_.push_back(view);
      }
    }
    entries_[i]->show(t, entry);
  }
  // Drops views from the end when the state has fewer entries, as after a switch from a chat with
  // five entries to one with two.
  while (entries_.size() > state.entries.size()) {
    discardWidget(entries_.back());
    entries_.pop_back();
  }
}

void AiChatPane::applyPermission(const AiChatState& state) {
  permission_->setVisible(state.pending.has_value());
  if (!state.pending) {
    // Forgotten once the question is gone, so that the same question asked later gets new buttons.
    permissionShown_.clear();
    return;
  }
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  // Heading and title are set at each showing, ahead of the early return below, so a change of
  // language reaches them while the buttons stay.
  permissionHeading_->setText(t.text(ai_texts::asksPermission, {{"agent", aiAgentLabel(chat_->spec().kind)}}));
  permissionTitle_->setText(state.pending->title);
  // Title and option ids together tell one question from the next: "Run" with the options a and b
  // gives "Run", "a" and "b" on three lines. While this stays the same the buttons are kept, since
  // replacing them at every streamed update could take one away in the middle of a click.
  QString identity = state.pending->title;
  for (const AcpPermissionOption& option : state.pending->options) identity += QLatin1Char('\n') + option.optionId;
  if (identity == permissionShown_) return;
  permissionShown_ = identity;
  // Direct children only: those are the buttons, and whatever sits inside a button goes with it.
  for (QWidget* old : permissionButtons_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) discardWidget(old);
  for (const AcpPermissionOption& option : state.pending->options) {
    // The id is copied into the callback because the option belongs to a state that may have moved
    // on by the time of the click. Only "allow once" gets the primary look.
    auto* button = new VoButton(
        option.name,
        [this, id = option.optionId] {
          if (chat_) chat_->answer(id);
        },
        option.kind == AcpPermissionKind::allowOnce ? VoButtonVariant::primary : VoButtonVariant::ghost,
        permissionButtons_);
    button->setObjectName(QStringLiteral("ai-permission-") + option.optionId);
    button->setSmall(true);
    permissionButtons_->layout()->addWidget(button);
  }
}

void AiChatPane::restyle() {
  const Vo vo = Vo::of(this);
  header_->setFixedHeight(vo.space.topBar());
  // The order of the arg() calls matters. The first fills %1 to %4 in one go, and each later one
  // fills the lowest number left: %5 the radius, %6 the vertical padding, %7 the side padding.
  setStyleSheet(
      QStringLiteral("QWidget#ai-chat { background: %1; border-left: 1px solid %3; } QLabel { color: %2; }"
                     " QScrollArea#ai-thread, QWidget#ai-thread-body { background: %1; border: none; }"
                     " QPlainTextEdit#ai-input { background: %4; color: %2; border: 1px solid %3;"
                     " border-radius: %5px; padding: %6px %7px; }")
          .arg(vo.colors.background.name(), vo.colors.ink.name(), vo.colors.line.name(), vo.colors.surface.name())
          .arg(VoRadius::control)
          .arg(ai::kInputPaddingVertical)
          .arg(ai::kInputPaddingSide));
  statusText_->setFont(vo.type.body().font());
  install_->setFont(vo.type.mono(vo.type.sizeSm()).font());
  intro_->setFont(vo.type.bodyMuted().font());
  intro_->setStyleSheet(QStringLiteral("color: %1;").arg(vo.colors.inkMuted.name()));
  mark_->setColor(vo.colors.ink);
  permission_->setStyleSheet(
      QStringLiteral("QFrame#ai-permission { border: 1px solid %1; border-radius: %2px; background: %3; }"
                     " QLabel { border: none; background: transparent; }")
          .arg(vo.colors.accent.name())
          .arg(VoRadius::control)
          .arg(vo.colors.surface.name()));
  permissionHeading_->setFont(vo.type.bodyStrong().font());
  permissionTitle_->setFont(vo.type.body().font());
  input_->setFont(vo.type.body().font());
  // The input's height depends on its line spacing, so this has to follow the new font.
  fitInput();
  for (AiEntryView* view : entries_) view->restyle(vo);
}

bool AiChatPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier; without removing it, that key would not
    // count as a plain Enter.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
      // The key is consumed even when sendTyped() declines, so Enter during a running answer
      // leaves the text as it was.
      sendTyped();
      return true;  // never a new line: Shift+Enter makes one
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AiChatPane::fitInput() {
  // One line to kInputMaxLines, growing with what is typed.
  const int lines = std::clamp(input_->document()->lineCount(), 1, ai::kInputMaxLines);
  // The document margin counts twice, above and below the text. Three lines with a spacing of 18
  // and a margin of 4 give 54 + 8 = 62 pixels, plus kInputChrome.
  const int frame = 2 * int(input_->document()->documentMargin()) + ai::kInputChrome;
  input_->setFixedHeight(lines * QFontMetrics(input_->font()).lineSpacing() + frame);
}

// Serves both the button and the Enter key, so it checks for itself whether the chat can take the
// text. What is refused stays in the input.
void AiChatPane::sendTyped() {
  if (!chat_) return;
  const QString text = input_->toPlainText();
  if (!aiComposerSends(text, chat_->current().status)) return;
  // The text was copied out above. Clearing also fires textChanged, which shrinks the input back
  // to one line.
  input_->clear();
  chat_->send(text);
  scrollToEnd();
}

void AiChatPane::scrollToEnd() {
  // Put off by one turn of the event loop, so that the layout can first take in new content and
  // raise the bar's maximum. The scroll area is the timer's context: if it is destroyed before
  // then, the call is dropped, and the bar it owns is not touched.
  QTimer::singleShot(0, scroll_, [bar = scroll_->verticalScrollBar()] { bar->setValue(bar->maximum()); });
}

}  // namespace quorindal
