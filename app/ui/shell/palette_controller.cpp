/*
 * Runs the command palette: a controller turns the query and the current candidates into a list of
 * commands with one selected row, and a dialog shows that list in a modal route and runs the
 * chosen command. What the commands do and where the candidates come from is gathered from the
 * view's ProviderScope into closures, so the controller itself works without widgets. Changes of
 * query, selection, language, vault or open sessions go through the controller, whose signal makes
 * the dialog lay itself out again. Choosing a row pops the route first and then starts the
 * command's coroutine. The command field is a painted button that opens this same palette.
 */
#include "ui/shell/palette_controller.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/editor_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/browser/browser_actions.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/parc/hosts/group_editor.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/shell/handoff_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/shell/shell_navigation.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorindal {

using namespace shell;

namespace {

const Text kFindAnything{"palette.findAnything", "Find a host, user@host:port, snippet, theme",
                         "Chercher un hôte, user@hôte:port, snippet, thème"};
const Text kFilterHosts{"palette.filterHosts", "Filter hosts", "Filtrer les hôtes"};
const Text kNoResult{"palette.noResult", "No result", "Aucun résultat"};

QString placeholderText(const AppLocalizations& l10n) { return l10n.text(kFindAnything); }

int rowHeight(const Vo& vo) { return touchOr(vo, kPaletteRowHeight, kPaletteRowHeightTouch); }

// There is no default case, so a compiler that checks switches can point out a kind added later;
// the empty icon after the switch only covers values outside the enum.
VoIcon kindIcon(PaletteKind kind) {
  switch (kind) {
    case PaletteKind::direct:
      return shellIcon(ShellIcon::bolt);
    case PaletteKind::host:
      return shellIcon(ShellIcon::server);
    case PaletteKind::handoff:
      return shellIcon(ShellIcon::devices);
    case PaletteKind::session:
      return shellIcon(ShellIcon::terminal);
    case PaletteKind::text:
      return shellIcon(ShellIcon::textSearch);
    case PaletteKind::snippet:
      return shellIcon(ShellIcon::code);
    case PaletteKind::theme:
      return shellIcon(ShellIcon::palette);
    case PaletteKind::action:
      return shellIcon(ShellIcon::command);
    case PaletteKind::web:
      return shellIcon(ShellIcon::globe);
  }
  return {};
}

bool monoDetail(PaletteKind kind) {
  return kind == PaletteKind::host || kind == PaletteKind::direct || kind == PaletteKind::handoff ||
         kind == PaletteKind::session;
}

// The effects, each a plain call into a coroutine that holds its own copies.
QCoro::Task<void> openDirectAndShow(std::shared_ptr<SessionManager> sessions, std::shared_ptr<NavController> nav,
                                    DirectEndpoint endpoint) {
  QCoro::Task<TerminalSessionPtr> opening = sessions->openDirect(endpoint.host, endpoint.port, endpoint.user);
  const TerminalSessionPtr session = co_await std::move(opening);
  // Reached only when the opening succeeded. An exception skips the navigation and travels through
  // the awaiting task to runCommand, which shows it.
  nav->openSession(session->id());
}

QCoro::Task<void> focusHost(SessionActionContext context, QString hostId) {
  QCoro::Task<TerminalSessionPtr> focusing = focusOrOpenHostSession(std::move(context), std::move(hostId));
  co_await std::move(focusing);
}

QCoro::Task<void> openLocal(SessionActionContext context) {
  QCoro::Task<TerminalSessionPtr> opening = openLocalTerminal(std::move(context));
  co_await std::move(opening);
}

// Gives effects that finish at once the same task type as the ones that wait, so runCommand can
// await them all alike.
QCoro::Task<void> done() { co_return; }

QCoro::Task<void> runSnippetIn(TerminalSessionPtr session, QString snippetId) {
  QCoro::Task<void> running = session->runSnippet(std::move(snippetId));
  co_await std::move(running);
}

QCoro::Task<void> setTheme(std::shared_ptr<SettingsController> settings, QString id) {
  QCoro::Task<void> setting = settings->setTheme(std::move(id));
  co_await std::move(setting);
}

// The group editor and the groups manager open over the view that opened the palette, while it
// is still there.
QCoro::Task<void> newGroup(QPointer<QWidget> context) {
  if (!context) co_return;
  QCoro::Task<GroupItemPtr> editing = showGroupEditor(context);
  co_await std::move(editing);
}

QCoro::Task<void> openLocalFolder(QPointer<QWidget> context) {
  if (!context) co_return;
  QCoro::Task<EditorSessionPtr> opening = openLocalFolderInEditor(context, ProviderScope::of(context));
  co_await std::move(opening);
}

QCoro::Task<void> manageGroups(QPointer<QWidget> context) {
  if (!context) co_return;
  QCoro::Task<void> managing = showGroupsManager(context);
  co_await std::move(managing);
}

// The container is held by a bare pointer, so it must outlive the palette and the command.
QCoro::Task<void> lockVault(ProviderContainer* state) {
  QCoro::Task<void> locking = lockVaultByUser(*state);
  co_await std::move(locking);
}

// The palette is closed first; a failure is shown while the view that opened it is still there.
QCoro::Task<void> runCommand(PaletteCommand command, std::function<void(const QString&)> toast) {
  // Creating the task is inside the try as well, so an error thrown before the first suspension is
  // reported like a later one. `command` is a by-value parameter and so lives in the coroutine
  // frame, which keeps the action's captures alive until the work ends.
  try {
    QCoro::Task<void> running = command.action();
    co_await std::move(running);
  } catch (const std::exception& error) {
    if (toast) toast(QString::fromUtf8(error.what()));
  }
}

QCoro::Task<void> resumeHere(SessionActionContext actions, OtherDeviceSession session) {
  QCoro::Task<TerminalSessionPtr> resuming = resumeLiveSession(std::move(actions), std::move(session));
  co_await std::move(resuming);
}

// The closures hold shared pointers by value, so they keep working after the dialog is gone; only
// the container is a bare pointer. The effects for a local terminal and for opening a local folder
// stay unset where they are not supported.
PaletteEffects effectsFor(QWidget* context) {
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<SessionManager> sessions = state.read(sessionManagerProvider);
  const std::shared_ptr<NavController> nav = state.read(navProvider);
  const std::shared_ptr<SettingsController> settings = state.read(settingsProvider);
  const std::shared_ptr<TerminalJumpNotifier> jumps = state.read(terminalJumpProvider);
  const SessionActionContext actions = sessionActionContext(context);
  ProviderContainer* container = &state;
  PaletteEffects effects;
  effects.openDirect = [sessions, nav](DirectEndpoint endpoint) { return openDirectAndShow(sessions, nav, endpoint); };
  effects.openHost = [actions](QString hostId) { return focusHost(actions, std::move(hostId)); };
  effects.showSession = [nav](QString id) {
    nav->openSession(id);
    return done();
  };
  effects.resumeLive = [actions](OtherDeviceSession session) { return resumeHere(actions, std::move(session)); };
  effects.jumpTo = [nav, jumps](TerminalJump jump) {
    // The jump is set before the navigation, so it is already in place when the session comes to
    // the front.
    jumps->set(jump);
    nav->openSession(jump.sessionId);
    return done();
  };
  effects.runSnippet = [](TerminalSessionPtr session, QString id) {
    return runSnippetIn(std::move(session), std::move(id));
  };
  effects.setTheme = [settings](QString id) { return setTheme(settings, std::move(id)); };
  if (sessions->localTerminalSupported()) effects.openLocalTerminal = [actions] { return openLocal(actions); };
  effects.lockVault = [container] { return lockVault(container); };
  effects.toggleFiles = [nav] {
    nav->toggleSftp();
    return done();
  };
  // The view may be destroyed while the palette is open. The guarded pointer then turns null, and
  // the coroutines that need a parent widget return without doing anything.
  const QPointer<QWidget> view = context;
  effects.newGroup = [view] { return newGroup(view); };
  effects.manageGroups = [view] { return manageGroups(view); };
  if (*container->read(localEditorSupportedProvider)) {
    effects.openLocalFolderInEditor = [view] { return openLocalFolder(view); };
  }
  effects.openScreen = [nav](NavStep open) {
    open(*nav);
    return done();
  };
  effects.openBrowserPage = [container](std::optional<QString> url) {
    return openBrowserPage(*container, std::move(url));
  };
  return effects;
}

PaletteController::Sources sourcesFor(QWidget* context) {
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<NavController> nav = state.read(navProvider);
  const std::shared_ptr<SessionManager> manager = state.read(sessionManagerProvider);
  // The open terminals' text is read once as the palette opens, not again at each keystroke.
  auto cache = std::make_shared<TerminalTextCache>();
  // Only terminals open at this moment are warmed. The returned closure shares this cache, so
  // later refreshes search the text read here.
  for (const TerminalSessionPtr& session : manager->sessions().value()) cache->warm(session->terminal());
  ProviderContainer* container = &state;
  // Called on each refresh, so hosts, identities, snippets, sessions and the shown session are
  // read anew every time; the text cache alone is carried over.
  return [vault, nav, manager, cache, container] {
    PaletteSources sources;
    sources.others = otherDeviceSessions(*container);
    sources.textCache = cache;
    sources.hosts = vault->allOf<HostItem>();
    sources.identities = vault->allOf<IdentityItem>();
    sources.snippets = vault->allOf<SnippetItem>();
    sources.sessions = manager->sessions().value();
    sources.currentSessionId = shownSessionId(nav->current());
    return sources;
  };
}

// The rows, drawn in one widget inside the dialog's scroll area.
class PaletteRows : public QWidget {
 public:
  PaletteRows(PaletteDialog* dialog, PaletteController* controller)
      : QWidget(dialog), dialog_(dialog), controller_(controller) {
    setObjectName(QStringLiteral("palette-rows"));
    setMouseTracking(true);
    // The size hint depends on the row height of the current Vo, so the layout has to ask for it
    // again when that changes.
    voWatch(this, [this] { updateGeometry(); });
  }

  // The width is left at 0 because the resizable scroll area stretches this widget to its
  // viewport. The height is exact: five commands take five row heights plus the padding above and
  // below.
  QSize sizeHint() const override {
    return {0, int(controller_->commands().size()) * rowHeight(Vo::of(this)) + 2 * kPaletteListPadding};
  }

  // Painting, hit testing and scrolling to the selection all use this rectangle, so a change to
  // the row layout belongs here. The index is not checked against the list.
  QRect rowRect(int index) const {
    const int height = rowHeight(Vo::of(this));
    return {0, kPaletteListPadding + index * height, width(), height};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    const QList<PaletteCommand>& commands = controller_->commands();
    for (int i = 0; i < commands.size(); ++i) paintRow(painter, vo, commands.at(i), rowRect(i), i);
  }

  void mouseMoveEvent(QMouseEvent* event) override { setHovered(indexAt(event->position().toPoint())); }
  void leaveEvent(QEvent*) override { setHovered(-1); }
  // The row under the pointer at release is the one that runs, wherever the button went down. The
  // padding above and below the rows gives -1 and does nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const int index = indexAt(event->position().toPoint());
    if (index >= 0) dialog_->run(index);
  }

 private:
  int indexAt(QPoint point) const {
    for (int i = 0; i < controller_->commands().size(); ++i) {
      if (rowRect(i).contains(point)) return i;
    }
    return -1;
  }
  void setHovered(int index) {
    // Moves within one row end here, so the list is repainted only when the hovered row changes.
    if (index == hovered_) return;
    hovered_ = index;
    update();
  }

  void paintRow(QPainter& painter, const Vo& vo, const PaletteCommand& command, const QRect& row, int index) const {
    const bool selected = index == controller_->selected();
    // Selection wins over hover. A disabled row gets no hover fill but can still be selected with
    // the arrow keys; runnable() then refuses to run it.
    if (selected) {
      painter.fillRect(row, vo.colors.selection());
    } else if (index == hovered_ && command.enabled) {
      painter.fillRect(row, vo.colors.hover());
    }
    const QColor muted = command.enabled ? vo.colors.inkMuted : vo.colors.inkDisabled();
    // `left` and `right` close in on the free space as parts are drawn: the icon takes from the
    // left, the return hint of the selected row from the right. Detail and title then share what
    // remains, so this order of steps matters.
    qreal left = row.left() + kPaletteRowSide;
    qreal right = row.right() - kPaletteRowSide;
    kindIcon(command.kind)
        .paint(painter, QRectF(left, row.center().y() - kPaletteRowIcon / 2.0, kPaletteRowIcon, kPaletteRowIcon),
               muted);
    left += kPaletteRowIcon + kRailIconGap;
    if (selected) {
      const VoTextStyle hint = vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted);
      const qreal width = voTextWidth(QStringLiteral("↵"), hint);
      voDrawLine(painter, QRectF(right - width, row.top(), width, row.height()), QStringLiteral("↵"), hint);
      right -= width + kPaletteRowSide;
    }
    const VoTextStyle detailStyle =
        monoDetail(command.kind) ? vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted) : vo.type.smallMuted();
    const qreal space = right - left;
    // The detail takes at most 45% of the free width so that the title keeps the larger part. With
    // 400 free, a detail needing 300 is held to 180 and the title gets 220 less the side gap; one
    // needing 60 leaves 340 less the gap.
    const qreal detailWidth = std::min(voTextWidth(command.detail, detailStyle), space * 0.45);
    voDrawLine(painter, QRectF(right - detailWidth, row.top(), detailWidth, row.height()), command.detail, detailStyle,
               Qt::AlignRight);
    VoTextStyle title =
        command.kind == PaletteKind::text ? vo.type.mono(vo.type.sizeBase()) : vo.type.ui(vo.type.sizeBase());
    if (!command.enabled) title.color = vo.colors.inkDisabled();
    voDrawLine(painter, QRectF(left, row.top(), space - detailWidth - kPaletteRowSide, row.height()), command.title,
               title);
  }

  PaletteDialog* dialog_;
  PaletteController* controller_;
  int hovered_ = -1;
};

}  // namespace

// --- PaletteController

PaletteController::PaletteController(const AppLocalizations& l10n, Sources sources, PaletteEffects effects,
                                     QObject* parent)
    : QObject(parent), l10n_(&l10n), sources_(std::move(sources)), effects_(std::move(effects)) {
  refresh();
}

// A new query gives a different list, so the selection goes back to the first row. It is reset
// before the refresh, which announces the change.
void PaletteController::setQuery(const QString& query) {
  query_ = query;
  selected_ = 0;
  refresh();
}

// Keeps the selected row number, not the selected command. If row 6 of 8 is selected and only 3
// commands remain, the selection becomes 2. With an empty list it becomes 0 although no such row
// exists, so users of the selection must check the list or go through runnable().
void PaletteController::refresh() {
  commands_ = paletteCommands(*l10n_, query_, sources_(), effects_);
  selected_ = std::clamp(selected_, 0, std::max(0, int(commands_.size()) - 1));
  Q_EMIT changed();
}

// Compares addresses, and only the address is kept, so the localizations object must outlive the
// controller or be replaced through this call.
void PaletteController::setLanguage(const AppLocalizations& l10n) {
  if (&l10n == l10n_) return;
  l10n_ = &l10n;
  refresh();
}

// Stops at the first and last row instead of wrapping round. The signal is sent even when the row
// stays the same.
void PaletteController::move(int delta) {
  if (commands_.isEmpty()) return;
  selected_ = std::clamp(selected_ + delta, 0, int(commands_.size()) - 1);
  Q_EMIT changed();
}

// Without an index the selected row is meant. Returns a copy, so the command stays valid when the
// list is rebuilt or the controller goes away; none for a row outside the list or a disabled one.
std::optional<PaletteCommand> PaletteController::runnable(std::optional<int> index) const {
  const int row = index.value_or(selected_);
  if (row < 0 || row >= commands_.size() || !commands_.at(row).enabled) return std::nullopt;
  return commands_.at(row);
}

// --- PaletteDialog

PaletteDialog::PaletteDialog(VoModalRoute& route, QWidget* context) : route_(route), context_(context) {
  setObjectName(QStringLiteral("palette"));
  const AppLocalizations& l10n = AppLocalizations::of(context);
  // Must exist before the field and the rows, which both call into it. Its constructor already
  // fills the list, so its first signal goes out before the dialog is connected.
  controller_ = new PaletteController(l10n, sourcesFor(context), effectsFor(context), this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VoTextField::Options options;
  options.hint = placeholderText(l10n);
  options.autofocus = true;
  options.prefix = new ShellIconView(ShellIcon::search, kCommandFieldIcon);
  options.suffix = new VoKeyHint(QStringLiteral("esc"));
  options.onChanged = [this](const QString& text) { controller_->setQuery(text); };
  field_ = new VoTextField(options);
  field_->setObjectName(QStringLiteral("palette-field"));
  // The filter sees key presses before the line editor does, so the arrows and Enter drive the
  // list while the focus stays in the text field.
  field_->editor()->installEventFilter(this);
  column->addWidget(field_);
  // A bare widget whose paint event is handled in eventFilter, where the line colour is looked up
  // at each paint.
  divider_ = new QWidget;
  divider_->setFixedHeight(1);
  divider_->setAutoFillBackground(false);
  column->addWidget(divider_);

  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_ = new PaletteRows(this, controller_);
  scroll_->setWidget(rows_);
  voClearScrollBackground(scroll_);
  column->addWidget(scroll_, 1);
  noResult_ = new VoText(l10n.text(kNoResult), [](const Vo& vo) { return vo.type.bodyMuted(); });
  noResult_->setObjectName(QStringLiteral("palette-no-result"));
  noResult_->setAlignment(Qt::AlignHCenter);
  noResult_->setContentsMargins(0, kRailHeaderLeft, 0, kRailHeaderLeft);
  column->addWidget(noResult_);

  connect(controller_, &PaletteController::changed, this, &PaletteDialog::relayout);
  // The candidates follow the vault and the open sessions while the palette is open.
  ProviderContainer& state = ProviderScope::of(context);
  // The controller is the receiver of these three connections, so Qt drops them when it is
  // destroyed with the dialog. Status is watched beside revision so that locking or unlocking also
  // rebuilds the list.
  connect(&state.read(vaultProvider)->revision(), &NotifierSignals::changed, controller_, &PaletteController::refresh);
  connect(&state.read(vaultProvider)->status(), &NotifierSignals::changed, controller_, &PaletteController::refresh);
  connect(&state.read(sessionManagerProvider)->sessions(), &NotifierSignals::changed, controller_,
          &PaletteController::refresh);
  voWatch(this, [this] { divider_->update(); });
  divider_->installEventFilter(this);
  followLanguage(this, [this](const AppLocalizations& now) {
    // Outside the window at first: the context's language stays until the dialog is placed.
    const AppLocalizations& t = LocalizationScope::nearest(this) ? now : AppLocalizations::of(context_);
    field_->setHint(placeholderText(t));
    noResult_->setText(t.text(kNoResult));
    controller_->setLanguage(t);
  });
  // The controller's first list was announced before anyone listened, so the first choice between
  // rows and the "no result" text is made here.
  relayout();
}

// The 1 is the divider. The width plays no part because rows have a fixed height and do not wrap.
int PaletteDialog::contentHeight(int) const {
  const int list = controller_->commands().isEmpty() ? noResult_->sizeHint().height() : rows_->sizeHint().height();
  return field_->sizeHint().height() + 1 + list;
}

// In dialog coordinates and with the scroll position included, so a row scrolled out of view gives
// a rectangle outside the visible list.
QRect PaletteDialog::rowRect(int index) const {
  const QRect row = static_cast<PaletteRows*>(rows_)->rowRect(index);
  return QRect(rows_->mapTo(this, row.topLeft()), row.size());
}

void PaletteDialog::relayout() {
  const bool empty = controller_->commands().isEmpty();
  scroll_->setVisible(!empty);
  noResult_->setVisible(empty);
  rows_->updateGeometry();
  // The rows must take their new size before the scroll below, since the scroll range comes from
  // the size of this widget.
  rows_->adjustSize();
  rows_->update();
  if (!empty) {
    const QRect row = static_cast<PaletteRows*>(rows_)->rowRect(controller_->selected());
    // Aims at the centre of the row with a margin of half its height plus the list padding, so the
    // whole row comes into view. For a row 40 high the margin is 20 plus the padding.
    scroll_->ensureVisible(0, row.center().y(), 0, row.height() / 2 + kPaletteListPadding);
  }
  // The number of rows decides the height of the dialog, so the route has to place the page again.
  route_.relayout();
}

void PaletteDialog::run(int index) {
  // The command is copied out before the pop, as the list belongs to a dialog that is on its way
  // out. A disabled row ends here and leaves the palette open.
  const std::optional<PaletteCommand> command = controller_->runnable(index);
  if (!command) return;
  route_.pop(true);
  // The task is not awaited: the coroutine carries on by itself with its own copies and reports a
  // failure through the toast.
  runCommand(*command, viewToast(context_));
}

// Serves two watched objects, the divider for painting and the line editor for keys. Returning
// true keeps the event from its target, false lets it through.
bool PaletteDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == divider_ && event->type() == QEvent::Paint) {
    QPainter painter(divider_);
    painter.fillRect(divider_->rect(), Vo::of(divider_).colors.line);
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Down:
      controller_->move(+1);
      return true;
    case Qt::Key_Up:
      controller_->move(-1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter is consumed even when there is nothing to run, so it never reaches the line editor.
      if (!controller_->commands().isEmpty()) run(controller_->selected());
      return true;
    case Qt::Key_Escape:
      route_.dismiss();
      return true;
    default:
      // Other keys go on to the editor, and the text they change comes back through the field's
      // onChanged.
      return false;
  }
}

QCoro::Task<void> showCommandPalette(QWidget* context) {
  // A second request while a palette is open in the same window completes at once, so a window
  // shows one palette at a time.
  if (!context || openPalette(context->window())) co_return;
  const Vo vo = Vo::of(context);
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.raised; });
  page->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  page->setRadius(VoRadius::surface);
  VoModalRoute::Options options;
  options.barrier = voWithAlpha(vo.colors.background, vo.colors.isDark() ? 0.5 : 0.3);
  options.dismissible = true;
  options.durationMs = vo.motion.duration(kPaletteFadeMs);
  options.transition = VoModalRoute::Transition::fade;
  // Holds no state of its own, so the route can call it again whenever the window or the list
  // changes size.
  options.place = [](QSize window, QWidget* p) {
    const bool narrow = window.width() < kPaletteMaxWidth;
    const int margin = narrow ? kPaletteNarrowMargin : kPaletteMargin;
    const int below = kPaletteMargin;
    // The outer max keeps the width from going negative when the window is narrower than its two
    // margins; the height limit below does the same.
    const int width = std::max(0, std::min(kPaletteMaxWidth, window.width() - 2 * margin));
    const int maxHeight =
        std::max(0, std::min(int(window.height() * kPaletteMaxHeightShare), window.height() - margin - below));
    auto* dialog = p->findChild<PaletteDialog*>();
    // The 2 makes up for the one-pixel layout margins above and below the dialog. Before the
    // dialog has been added to the page, the height falls back to the maximum.
    const int height = std::min(dialog ? dialog->contentHeight(width) + 2 : maxHeight, maxHeight);
    const int x = (window.width() - width) / 2;
    int y = margin;
    if (!narrow) {
      // A wide window spreads its spare height by the alignment, where -1 means top, 0 the middle
      // and 1 the bottom. With 200 spare and an alignment of -0.5 the offset is 200 * 0.5 / 2 =
      // 50. A narrow window keeps the panel at the top margin.
      const int room = window.height() - margin - below - height;
      y = margin + int(std::lround(room * (1 + kPaletteAlignment) / 2));
    }
    return QRect(x, y, width, height);
  };
  auto* route = new VoModalRoute(context->window(), page, options);
  auto* layout = new QVBoxLayout(page);
  // Leaves one pixel free on each side so that the dialog does not cover the border of the
  // surface.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(new PaletteDialog(*route, context));
  route->open();
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

PaletteDialog* openPalette(const QWidget* window) {
  for (VoModalRoute* route : VoModalRoute::openRoutes(window)) {
    // A palette that is still fading out does not count, so a new one can be opened before the old
    // one has gone.
    if (route->isClosing()) continue;
    if (auto* dialog = route->page()->findChild<PaletteDialog*>()) return dialog;
  }
  return nullptr;
}

// --- CommandField

CommandField::CommandField(bool fullHint, QWidget* parent) : VoInteractive(parent), fullHint_(fullHint) {
  setObjectName(QStringLiteral("command-field"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursorShape(Qt::IBeamCursor);
  setFocusRingRadius(VoRadius::control);
  // The widget takes no text itself: a tap opens the palette, whose own field then gets the focus.
  setOnTap([this] { showCommandPalette(this); });
  voWatch(this, [this] { updateGeometry(); });
  followLanguage(this, [this](const AppLocalizations& l10n) {
    // The label is the full hint even when the short "Filter hosts" text is painted.
    setSemanticLabel(placeholderText(l10n));
    update();
  });
}

QString CommandField::placeholder() const {
  const AppLocalizations& l10n = AppLocalizations::of(this);
  return fullHint_ ? placeholderText(l10n) : l10n.text(kFilterHosts);
}

QSize CommandField::sizeHint() const {
  return {kCommandFieldMaxWidth, touchOr(vo(), kCommandFieldHeight, kCommandFieldHeightTouch)};
}

void CommandField::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  voDrawBox(painter, box, VoRadius::control, v.colors.surface, state.hovered ? v.colors.lineStrong() : v.colors.line);
  qreal left = kCommandFieldLeft;
  shellIcon(ShellIcon::search)
      .paint(painter, QRectF(left, box.center().y() - kCommandFieldIcon / 2.0, kCommandFieldIcon, kCommandFieldIcon),
             v.colors.inkMuted);
  left += kCommandFieldIcon + kRailEntryPadding;
  qreal right = width() - kCommandFieldRight;
  // Touch layouts show no shortcut. Elsewhere the chip is drawn first and `right` moves to its
  // left edge less a gap, so the placeholder below gets only the width that is left.
  if (!v.touch()) {
    const QString hint = isApplePlatform(this) ? QStringLiteral("Cmd+K") : QStringLiteral("Ctrl+K");
    VoTextStyle hintStyle = v.type.mono(v.type.sizeSm(), v.colors.inkMuted);
    const qreal width = voTextWidth(hint, hintStyle) + 2 * kPaletteListPadding;
    const QRectF chip(right - width, box.center().y() - voLineHeight(hintStyle) / 2, width, voLineHeight(hintStyle));
    voDrawBox(painter, chip, VoRadius::thumb, v.colors.raised, v.colors.line);
    voDrawLine(painter, chip, hint, hintStyle, Qt::AlignHCenter);
    right = chip.left() - kRailEntryPadding;
  }
  voDrawLine(painter, QRectF(left, 0, right - left, height()), placeholder(),
             v.type.ui(v.type.sizeSm(), v.colors.inkMuted));
}

}  // namespace quorindal
