/*
 * Lets the user write SQL, run it and read the outcome, with an editor on top, a draggable handle,
 * a status line and a result grid. Buttons, keys and the handle call the SqlConsoleController, and
 * its state comes back through apply, which refreshes the buttons, the status and the grid.
 * Language and session changes go through the same apply, so it has to work for repeated calls
 * with an unchanged state. place sets the geometry of the panes by hand from the controller's
 * editor height. One event filter serves both the editor's run key and the dragging.
 */
#include "ui/screens/data/sql_console.h"

#include "core/ignoring_failure.h"
#include "db/db_session.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_action.h"
#include "ui/app/keymap_state.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/data_views_metrics.h"
#include "ui/screens/data/db_result_model.h"
#include "ui/screens/data/db_result_view.h"
#include "ui/screens/data/sql_console_controller.h"
#include "ui/screens/editor/editor_style.h"
#include "ui/screens/editor/qsci.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

using namespace data_texts;

namespace {

// A bar with a line under it, in the surface colour.
class ConsoleBar : public QWidget {
 public:
  explicit ConsoleBar(int height) {
    setFixedHeight(height);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter p(this);
    p.fillRect(rect(), vo.colors.surface);
    // The line takes the lowest pixel row; the layouts of both bars keep a bottom margin of 1 so
    // that their children do not cover it.
    p.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
  }
};

// The handle between the panes: a short grip in its middle.
class DragHandle : public QWidget {
 public:
  DragHandle() {
    setFixedHeight(data::kConsoleHandleHeight);
    setCursor(Qt::SplitVCursor);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter p(this);
    p.fillRect(rect(), vo.colors.surface);
    const QRect grip(width() / 2 - data::kConsoleGripWidth / 2, height() / 2 - 1, data::kConsoleGripWidth, 2);
    p.fillRect(grip, vo.colors.line);
  }
};

// The keymap is read anew for each key, so a changed binding counts at once. Without a provider
// scope there is no keymap to ask, and the key goes on to the editor.
bool isDataRunQuery(const QWidget* context, const QKeyEvent& key) {
  if (!ProviderScope::nearest(context)) return false;
  const std::shared_ptr<KeymapState> keymap = ProviderScope::of(context).read(keymapProvider);
  static const std::vector<std::pair<AppAction, AppAction>> table{{AppAction::dataRunQuery, AppAction::dataRunQuery}};
  for (const auto& [activator, action] : keymap->keymap().resolve(table, isApplePlatform(context))) {
    if (activator.matches(key)) return true;
  }
  return false;
}

}  // namespace

SqlConsole::SqlConsole(DbSession& session, std::optional<QString> database, QWidget* parent)
    : QWidget(parent), controller_(new SqlConsoleController(session, std::move(database), this)) {
  setObjectName(QStringLiteral("data-sql"));

  editorPane_ = new QWidget(this);
  auto* paneColumn = new QVBoxLayout(editorPane_);
  paneColumn->setContentsMargins(0, 0, 0, 0);
  paneColumn->setSpacing(0);
  auto* header = new ConsoleBar(data::kConsoleBarHeight);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(data::kViewBarInset, 0, data::kViewBarInset / 2, 1);
  headerRow->addWidget(new ShellIconView(ShellIcon::terminal, data::kConsoleIconSize));
  label_ = new VoText(controller_->headerLabel(), [](const Vo& vo) { return vo.type.monoSmall(); });
  label_->setObjectName(QStringLiteral("data-sql-label"));
  headerRow->addWidget(label_, 1);
  history_ = new VoIconButton(shellIcon(ShellIcon::history), AppLocalizations::inEffect(this).text(consoleHistory),
                              [this] { openHistory(history_->mapToGlobal(QPoint(0, data::kConsoleHistoryMenuDrop))); });
  followText(history_, consoleHistory, &VoIconButton::setTip);
  history_->setObjectName(QStringLiteral("data-sql-history"));
  headerRow->addWidget(history_);
  stop_ = new VoButton(
      AppLocalizations::inEffect(this).text(consoleStop), [this] { ignoringFailure(controller_->cancel()); },
      VoButtonVariant::secondary);
  followText(stop_, consoleStop, &VoButton::setLabel);
  stop_->setObjectName(QStringLiteral("data-sql-stop"));
  stop_->setIcon(shellIcon(ShellIcon::stop));
  stop_->setSmall(true);
  headerRow->addWidget(stop_);
  run_ = new VoButton(AppLocalizations::inEffect(this).text(consoleRun), [this] { run(); });
  followText(run_, consoleRun, &VoButton::setLabel);
  run_->setObjectName(QStringLiteral("data-sql-run"));
  run_->setIcon(shellIcon(ShellIcon::play));
  run_->setSmall(true);
  headerRow->addWidget(run_);
  paneColumn->addWidget(header);

  editor_ = new QsciScintilla;
  editor_->setObjectName(QStringLiteral("data-sql-editor"));
  editor_->setUtf8(true);
  editor_->setEolMode(QsciScintilla::EolUnix);
  editor_->setIndentationsUseTabs(false);
  editor_->setIndentationWidth(2);
  editor_->setTabWidth(2);
  editor_->setAutoIndent(true);
  editor_->setText(controller_->initialText());
  // The filter sees keys before Scintilla does, so the run key is not taken as text or as one of
  // the editor's own commands.
  editor_->installEventFilter(this);
  paneColumn->addWidget(editor_, 1);

  // The handle, the status bar and the grid sit in no layout: place positions them, and a further
  // pane would have to be added there.
  handle_ = new DragHandle;
  handle_->setParent(this);
  handle_->installEventFilter(this);

  statusBar_ = new ConsoleBar(data::kConsoleStatusHeight);
  statusBar_->setParent(this);
  auto* statusRow = new QHBoxLayout(statusBar_);
  statusRow->setContentsMargins(data::kViewBarInset, 0, data::kViewBarInset, 1);
  // The colour function reads statusFailed_ when it is called, so apply sets the flag first and
  // then asks for a repaint.
  statusIcon_ = new VoIconView(VoGlyph::check, data::kConsoleIconSize,
                               [this](const Vo& vo) { return statusFailed_ ? vo.colors.danger : vo.colors.success; });
  statusRow->addWidget(statusIcon_);
  status_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  statusRow->addWidget(status_, 1);

  grid_ = new DbResultView(this);

  // The subscriptions come after all widgets are built, since apply reaches into the buttons, the
  // label, the status line and the grid; a callback that came earlier would meet unset pointers.
  followLanguage(this, [this](const AppLocalizations&) { apply(controller_->current()); });
  follow(this, controller_->state(), [this](const SqlConsoleState& s) { apply(s); });
  connect(&session, &DbSession::changed, this, [this] { apply(controller_->current()); });
  follow(this, settingsProvider, &SettingsController::state, [this](const AppSettings&) { styleEditor(); });
  follow(this, keymapProvider, [this](const std::shared_ptr<KeymapState>& keymap) {
    run_->setToolTip(keymap->keymap().labelOf(AppAction::dataRunQuery, isApplePlatform(this)));
  });
  voWatch(this, [this] { styleEditor(); });
  styleEditor();
}

SqlConsole::~SqlConsole() = default;

void SqlConsole::styleEditor() {
  const Vo vo = Vo::of(this);
  // The size for a console outside any provider scope, where no settings can be read.
  double fontSize = 13;
  if (ProviderScope::nearest(this))
    fontSize = ProviderScope::of(this).read(settingsProvider)->settings().terminalFontSize;
  const EditorStyle style = editorStyle(vo.colors, QStringLiteral("sql"), fontSize);
  applyEditorStyle(*editor_, style);
  // No line numbers: a blank margin of the editor's own colour keeps the text off the edge.
  editor_->setMarginWidth(0, 0);
  editor_->setMarginWidth(1, data::kConsoleEditorPadding);
  editor_->setMarginsBackgroundColor(style.background);
  // The horizontal bar shows only when a line is wider than the view.
  editor_->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
  editor_->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
}

// Selection and full text are both passed on; the choice between them lies with the controller.
void SqlConsole::run() { ignoringFailure(controller_->run(editor_->selectedText(), editor_->text())); }

void SqlConsole::openHistory(QPoint globalPos) {
  const AppLocalizations& t = AppLocalizations::of(this);
  const std::vector<SqlHistoryEntry> entries = controller_->history(t, data::kConsoleHistoryShown);
  if (entries.empty()) return;
  VoMenuEntries<int> items;
  for (int i = 0; i < int(entries.size()); ++i) {
    const SqlHistoryEntry& e = entries[std::size_t(i)];
    // The value is an index into `entries`, which is why a copy of that list travels into the
    // coroutine: it still fits if the session's history changes while the menu is open.
    items.push_back(VoMenuItem<int>{.value = i,
                                    .label = e.label,
                                    .icon = e.failed ? VoIcon(VoGlyph::error) : shellIcon(ShellIcon::history),
                                    .detail = e.detail});
  }
  // The lambda captures nothing and takes its data as parameters, because those are kept in the
  // coroutine's frame. Captures would live in the temporary lambda object, which is gone once the
  // coroutine first suspends, while the menu is still open.
  [](SqlConsole* console, VoMenuEntries<int> menu, QPoint at, std::vector<SqlHistoryEntry> all,
     LifetimeGuard guard) -> QCoro::Task<void> {
    QCoro::Task<std::optional<int>> choosing = showVoMenu<int>(console, std::move(menu), at);
    const std::optional<int> chosen = co_await std::move(choosing);
    // The console may have been destroyed during the wait, so the guard is asked before `console`
    // is touched.
    if (!chosen || guard.gone()) co_return;
    QsciScintilla& editor = console->editor();
    // One undoable edit: the whole text is selected, then replaced.
    editor.selectAll(true);
    editor.replaceSelectedText(all[std::size_t(*chosen)].sql);
    editor.setCursorPosition(0, 0);
    editor.setFocus(Qt::OtherFocusReason);
  }(this, std::move(items), globalPos, entries, viewGuard(this));
}

void SqlConsole::apply(const SqlConsoleState& s) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  run_->setBusy(s.running);
  stop_->setVisible(s.running);
  history_->setEnabled(controller_->session() && !controller_->session()->history().empty());
  label_->setText(controller_->headerLabel());
  // An error comes first: for a state with both an error and a result, the status line shows the
  // error while the grid still shows the result.
  if (s.error) {
    statusFailed_ = true;
    statusIcon_->setIcon(VoGlyph::error);
    statusIcon_->show();
    status_->setObjectName(QStringLiteral("data-sql-error"));
    status_->setStyleOf([](const Vo& vo) { return vo.type.small().withColor(vo.colors.danger); });
    status_->setText(*s.error);
  } else if (s.result) {
    statusFailed_ = false;
    statusIcon_->setIcon(VoGlyph::check);
    statusIcon_->show();
    status_->setObjectName(QStringLiteral("data-sql-status"));
    status_->setStyleOf([](const Vo& vo) { return vo.type.small(); });
    status_->setText(controller_->summary(t));
  } else {
    statusIcon_->hide();
    status_->setObjectName(QStringLiteral("data-sql-hint"));
    status_->setStyleOf([](const Vo& vo) { return vo.type.smallMuted(); });
    status_->setText(t.text(consoleHint));
  }
  statusIcon_->update();
  // Compares pointers, not contents: a call for a new language or a session change brings the same
  // result object, so the grid keeps its scroll position and the column widths the user has
  // dragged.
  if (grid_->resultModel()->result() != s.result) {
    grid_->setResult(s.result);
    // A fresh grid for every run: its name counts the runs.
    grid_->setObjectName(QStringLiteral("data-sql-grid-") +
                         QString::number(controller_->session() ? controller_->session()->history().size() : 0));
  }
  grid_->setVisible(s.result != nullptr);
  // Comes after setResult, because setEmptyText shows or hides the text by the row count of the
  // model's present result.
  grid_->setEmptyText(controller_->emptyText(t));
  place();
}

// Stacks the panes from the top without gaps: at height 600, with an editor of 200, a handle of 8
// and a status bar of 28, the status bar starts at 208 and the grid at 236, with 364 left for it.
void SqlConsole::place() {
  const int h = height();
  const int top = controller_->editorHeight(h);
  editorPane_->setGeometry(0, 0, width(), top);
  handle_->setGeometry(0, top, width(), data::kConsoleHandleHeight);
  const int statusTop = top + data::kConsoleHandleHeight;
  statusBar_->setGeometry(0, statusTop, width(), data::kConsoleStatusHeight);
  const int gridTop = statusTop + data::kConsoleStatusHeight;
  // In a low window the fixed bars can pass the bottom edge; the grid then gets height 0 instead
  // of a negative one.
  grid_->setGeometry(0, gridTop, width(), std::max(0, h - gridTop));
}

void SqlConsole::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// The console is shown when the user picks the Query tab: the keyboard goes to the editor, after
// its first text, so typing continues the statement.
void SqlConsole::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show moves the cursor and takes the focus; coming back later leaves the cursor
  // where it was.
  if (shownOnce_) return;
  shownOnce_ = true;
  editor_->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
  editor_->setFocus(Qt::OtherFocusReason);
}

bool SqlConsole::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isDataRunQuery(this, *key)) {
      // Taken before any window shortcut; the run itself happens on the key press.
      event->accept();
      // Qt sends a ShortcutOverride ahead of the KeyPress for the same stroke. Both are consumed,
      // but running on the KeyPress alone keeps one stroke from starting the query twice.
      if (event->type() == QEvent::KeyPress) run();
      return true;
    }
  }
  if (watched == handle_) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The global position is used because the handle moves during the drag and its local
      // coordinates would shift with it.
      dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragFrom_ >= 0) {
      const int y = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
      // Passes the step since the last move, not the whole distance: pressed at 300, then moved to
      // 310 and back to 305, the controller gets 10 and then -5.
      controller_->drag(y - dragFrom_, height());
      dragFrom_ = y;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      // -1 marks that no drag is going on, so the move branch above ignores later moves.
      dragFrom_ = -1;
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorindal
