/*
 * Builds the editor page and keeps it in step with the state held by EditorScreenController.
 * build() makes the widgets once; from then on changes of state, language, theme or settings go
 * through apply(), which matches bars, tab chips and text views to the workspace's tabs. Clicks
 * and keys travel the other way as calls on the controller, the longer ones as coroutines started
 * by run(). The text views belong to their tabs: the screen borrows them and releases them in its
 * destructor. Dialogs and menus can outlast the screen, so code that touches it after such a wait
 * asks a lifetime guard first.
 */
#include "ui/screens/editor/editor_screen.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/editor/code_format.h"
#include "ssh/editor/language_detection.h"
#include "ssh/editor/run_commands.h"
#include "ssh/files/files_service.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/editor_providers.h"
#include "ui/app/keymap_state.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/browser/browser_actions.h"
#include "ui/screens/editor/editor_dialogs.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_find_panel.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_read_only.h"
#include "ui/screens/editor/editor_run.h"
#include "ui/screens/editor/editor_run_panel.h"
#include "ui/screens/editor/editor_sidebar.h"
#include "ui/screens/editor/editor_sources_model.h"
#include "ui/screens/editor/editor_style.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/screens/editor/editor_tree.h"
#include "ui/screens/editor/scintilla_editing_controller.h"
#include "ui/screens/files/entry_name_dialog.h"
#include "ui/screens/files/files_texts.h"
#include "ui/screens/files/move_dialog.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include "ui/screens/editor/qsci.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace editor_texts;

// A bar of a fixed height on a token colour, with a line under it (or over it).
class Bar : public QWidget {
 public:
  Bar(const QString& name, bool raised, bool lineOnTop, QWidget* parent)
      : QWidget(parent), raised_(raised), top_(lineOnTop) {
    setObjectName(name);
    // The colours are read while painting, so a repaint is all a theme change needs.
    voWatch(this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const VoColors& c = Vo::of(this).colors;
    painter.fillRect(rect(), raised_ ? c.raised : c.surface);
    painter.fillRect(QRect(0, top_ ? 0 : height() - 1, width(), 1), c.line);
  }

 private:
  bool raised_;
  bool top_;
};

// A vertical line 1 wide and 16 high between toolbar groups.
class Separator : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) {
    setFixedSize(editor::kSeparatorWidth, editor::kSeparatorHeight);
    voWatch(this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRect(editor::kSeparatorLineLeft, 0, 1, editor::kSeparatorHeight),
                            Vo::of(this).colors.line);
  }
};

// One tab: its name, a dot while unsaved, a close button; a click selects it.
class TabChip : public VoInteractive {
 public:
  TabChip(const QString& id, std::function<void()> onSelect, std::function<void()> onClose, QWidget* parent)
      : VoInteractive(parent) {
    setObjectName(QStringLiteral("editor-tab-") + id);
    setFocusOnClick(false);
    setOnTap(std::move(onSelect));
    close_ = new VoIconButton(VoGlyph::close, QString(), std::move(onClose), this);
    close_->setObjectName(QStringLiteral("editor-tab-close-") + id);
    close_->setSide(editor::kTabCloseSide);
    close_->setIconSize(editor::kTabCloseIcon);
    close_->setFocusOnClick(false);
    // This widget paints nothing itself: paintContent() draws the dot at the same place. It is
    // there to carry the "unsaved" tooltip and an object name, and its visibility follows the
    // dirty flag.
    dot_ = new QWidget(this);
    dot_->setObjectName(QStringLiteral("editor-dirty-") + id);
    dot_->setFixedSize(editor::kTabDot, editor::kTabDot);
    // It has to receive the mouse, or hovering the dot would show the chip's tooltip, the path,
    // instead of its own.
    dot_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    voWatch(this, [this] { update(); });
  }
  // Takes the place of QWidget::show() by name, so calling it without arguments does not compile
  // on a TabChip. Called for each chip on every apply(), it must cope with unchanged values.
  void show(const EditorChip& chip, bool active, const AppLocalizations& t) {
    chip_ = chip;
    active_ = active;
    setToolTip(chip.path);
    close_->setTip(t.text(editor_texts::close));
    dot_->setToolTip(t.text(unsaved));
    dot_->setVisible(chip.dirty);
    const QFontMetrics metrics(font());
    // A name 80 wide gives 16 + 80 + 40 = 136, or 148 with the 12 for the unsaved dot. A name of
    // 300 would pass the limit and stops at 220, where paintContent() shortens the text.
    setFixedSize(std::min(editor::kTabMaxWidth, editor::kTabPadding + (chip.dirty ? editor::kTabDotRoom : 0) +
                                                    metrics.horizontalAdvance(chip.name) + editor::kTabCloseRoom),
                 editor::kTabHeight);
    update();
  }
  bool active() const { return active_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Placed from the right edge, so the button follows when the dot or a new name changes the
    // width: at 148 it sits at x = 122, and at y = (30 - 24) / 2 = 3.
    close_->move(width() - editor::kTabCloseRight, (height() - editor::kTabCloseSide) / 2);
    dot_->move(editor::kTabDotLeft, (height() - editor::kTabDot) / 2);
  }
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    // The active tab's background takes precedence over the hover tint, so hovering the active tab
    // changes nothing.
    painter.fillRect(rect(), active_ ? vo.colors.raised
                                     : (state.hovered ? voWithAlpha(vo.colors.ink, 0.04) : QColor(Qt::transparent)));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), vo.colors.line);
    if (active_)
      painter.fillRect(QRect(0, height() - editor::kTabUnderline, width(), editor::kTabUnderline), vo.colors.ink);
    if (chip_.dirty) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(vo.colors.ink);
      painter.drawEllipse(
          QRectF(editor::kTabDotLeft, (height() - editor::kTabDot) / 2.0, editor::kTabDot, editor::kTabDot));
    }
    const VoTextStyle style = active_ ? vo.type.smallStrong() : vo.type.smallMuted();
    QFont font(style.fontFamily);
    font.setPixelSize(style.size);
    font.setWeight(QFont::Weight(style.weight));
    painter.setFont(font);
    painter.setPen(active_ ? vo.colors.ink : vo.colors.inkMuted);
    const int left = chip_.dirty ? editor::kTabTextLeftUnsaved : editor::kTabTextLeft;
    // Leaves out the dot on the left and the close button on the right: an unsaved chip 148 wide
    // has 148 - 22 - 28 = 98 for its name, and the widest one 170.
    const QRect textRect(left, 0, width() - left - editor::kTabTextRight, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(chip_.name, Qt::ElideRight, textRect.width()));
  }

 private:
  EditorChip chip_;
  bool active_ = false;
  VoIconButton* close_ = nullptr;
  QWidget* dot_ = nullptr;
};

// The status bar's language chip: opens the language menu.
class LanguageChip : public VoInteractive {
 public:
  LanguageChip(std::function<void()> onTap, QWidget* parent) : VoInteractive(parent) {
    setObjectName(QStringLiteral("editor-language"));
    setFocusOnClick(false);
    setIsButton(true);
    setOnTap(std::move(onTap));
    voWatch(this, [this] { update(); });
  }
  // The size is fixed to the label, so every new label has to set it again: a text 40 wide makes a
  // chip of 56 by 20.
  void setLabel(const QString& label) {
    label_ = label;
    setSemanticLabel(label);
    QFont font;
    font.setPixelSize(Vo::of(this).type.caption().size);
    setFixedSize(QFontMetrics(font).horizontalAdvance(label) + editor::kLanguageChipPadding,
                 editor::kLanguageChipHeight);
    update();
  }
  QString label() const { return label_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state.hovered ? voWithAlpha(vo.colors.ink, 0.08) : voWithAlpha(vo.colors.ink, 0.04));
    painter.drawRoundedRect(QRectF(rect()), VoRadius::control, VoRadius::control);
    const VoTextStyle style = vo.type.caption();
    QFont font(style.fontFamily);
    font.setPixelSize(style.size);
    painter.setFont(font);
    painter.setPen(vo.colors.ink);
    painter.drawText(rect(), Qt::AlignCenter, label_);
  }

 private:
  QString label_;
};

// The tip stays empty here; applyTips() fills it, and does so again when the language changes. A
// click does not take the focus, so the keyboard stays in the text.
VoIconButton* toolButton(EditorIcon icon, const QString& name, std::function<void()> onPressed, QWidget* parent) {
  auto* b = new VoIconButton(editorIcon(icon), QString(), std::move(onPressed), parent);
  b->setObjectName(name);
  b->setFocusOnClick(false);
  return b;
}

// `caption` is captured by value because the style function is called again after this function
// has returned.
VoText* mutedText(QWidget* parent, bool caption = false) {
  return new VoText(
      QString(), [caption](const Vo& vo) { return caption ? vo.type.caption() : vo.type.smallMuted(); }, parent);
}

QString lineEndingText(LineEnding ending) {
  switch (ending) {
    case LineEnding::lf:
      return QStringLiteral("LF");
    case LineEnding::crlf:
      return QStringLiteral("CRLF");
    case LineEnding::cr:
      return QStringLiteral("CR");
  }
  return QStringLiteral("LF");
}

// A terminal takes typing only once connected: a new one gets the text when its link is up,
// or never when it fails first.
void typeOnceConnected(const std::shared_ptr<TerminalSession>& terminal, const QString& text) {
  // With the link already up there may be no further change to wait for, so the text goes out at
  // once.
  if (terminal->link().state == LinkState::connected) {
    terminal->sendText(text);
    return;
  }
  // This object is the context of the connection below and a child of the terminal: deleting it
  // ends the wait, and it goes with the terminal if neither success nor failure is ever announced.
  auto* waiting = new QObject(terminal.get());
  // The connection lives inside the terminal, so a shared pointer captured there would keep the
  // terminal alive through itself.
  const std::weak_ptr<TerminalSession> weak = terminal;
  auto done = std::make_shared<bool>(false);  // a status may be announced twice before the wait goes
  QObject::connect(terminal.get(), &TerminalSession::linkChanged, waiting, [weak, waiting, text, done] {
    const std::shared_ptr<TerminalSession> session = weak.lock();
    if (!session || *done) return;
    const LinkState state = session->link().state;
    if (state == LinkState::connected) session->sendText(text);
    // Connected, failed and closed each end the wait; in other states it goes on. The text was
    // sent just above in the connected case only, so a link that fails and later recovers does not
    // get it.
    if (state == LinkState::connected || state == LinkState::failed || state == LinkState::closed) {
      *done = true;
      // Deleted later rather than now, because the signal is still being delivered to this very
      // object; `done` covers the time until then.
      waiting->deleteLater();
    }
  });
}

// The modifier the fixed hints print: "Ctrl+" here, "⌘" on Apple.
QString modifierLabel(const QWidget* context) {
  return isApplePlatform(context) ? QStringLiteral("⌘") : QStringLiteral("Ctrl+");
}

}  // namespace

// Plain pointers to widgets owned by their Qt parents. `sidebar` and `tree` stay null when the
// controller has no tree, so code that uses them has to test first; the others are set by build().
struct EditorScreen::Parts {
  EditorSidebar* sidebar = nullptr;
  EditorRunPanel* runPanel = nullptr;
  EditorTree* tree = nullptr;
  QWidget* column = nullptr;
  Bar* toolbar = nullptr;
  VoIconButton* back = nullptr;
  VoIconButton* treeToggle = nullptr;
  QScrollArea* chipScroll = nullptr;
  QWidget* chipStrip = nullptr;
  QHBoxLayout* chips = nullptr;
  // Keyed by the chip's path, which for a draft is its name. apply() adds and removes the entries,
  // and each chip's callbacks find their tab by the same key.
  QHash<QString, TabChip*> chipOf;
  QWidget* actions = nullptr;
  VoIconButton* run = nullptr;
  VoIconButton* debug = nullptr;
  VoIconButton* reindent = nullptr;
  VoIconButton* undo = nullptr;
  VoIconButton* redo = nullptr;
  VoIconButton* save = nullptr;
  VoIconButton* saveAs = nullptr;
  VoIconButton* find = nullptr;
  VoIconButton* replace = nullptr;
  VoIconButton* wrap = nullptr;
  VoIconButton* theme = nullptr;
  Bar* linkDown = nullptr;
  VoText* linkDownText = nullptr;
  VoText* linkState = nullptr;
  Bar* readOnly = nullptr;
  VoText* readOnlyText = nullptr;
  VoButton* download = nullptr;
  QStackedWidget* body = nullptr;
  VoEmptyState* empty = nullptr;
  QStackedWidget* views = nullptr;
  Bar* status = nullptr;
  VoText* path = nullptr;
  VoBadge* readOnlyBadge = nullptr;
  VoText* caret = nullptr;
  VoText* indent = nullptr;
  VoText* eol = nullptr;
  VoText* encoding = nullptr;
  LanguageChip* language = nullptr;
};

// The order matters: the controller must exist before build(), which asks it for the tree, and the
// widgets must exist before apply() fills them. The screen passes itself to the controller, which
// is why the controller is made here and not handed in.
EditorScreen::EditorScreen(std::shared_ptr<EditorWorkspace> workspace, EditorSessionPtr session, QWidget* parent)
    : QWidget(parent), parts_(std::make_unique<Parts>()) {
  setObjectName(session ? QStringLiteral("editor-session-") + session->id() : QStringLiteral("editor-drafts"));
  setFocusPolicy(Qt::StrongFocus);
  controller_ = std::make_unique<EditorScreenController>(std::move(workspace), std::move(session), *this);
  build();
  connect(&controller_->state(), &NotifierSignals::changed, this, [this] { apply(); });
  // Brings the caret into sight after the controller has placed it, then gives the text the
  // keyboard. A tab without a view yet is passed over.
  connect(controller_.get(), &EditorScreenController::caretPlaced, this, [this](const EditorTabPtr& tab) {
    const auto it = views_.find(tab.get());
    if (it == views_.end() || !it->view) return;
    QsciScintilla& view = *it->view;
    const int line = int(view.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                            view.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    const int first = int(view.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    const int shown = int(view.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    // Centred when it was out of sight.
    if (line < first || line >= first + shown) {
      view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(std::max(0, line - shown / 2)));
    }
    view.setFocus(Qt::OtherFocusReason);
  });
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
  voWatch(this, [this] {
    // The key kept in `styled` covers language, editor theme and font size but not the app's
    // colours. Without clearing it, styleView() would take the old colours as up to date after a
    // theme change.
    for (auto it = views_.begin(); it != views_.end(); ++it) it->styled.clear();
    apply();
  });
  // Without a provider scope above it the screen still works, but with no settings to follow;
  // styleView() then uses a font size of 13.
  if (ProviderScope::nearest(this)) {
    follow(this, settingsProvider, &SettingsController::state, [this](const AppSettings&) {
      for (auto it = views_.begin(); it != views_.end(); ++it) it->styled.clear();
      apply();
    });
  }
  // On the application the filter sees the events of every widget, so eventFilter() has to narrow
  // them down to this screen. The destructor takes the filter off again.
  qApp->installEventFilter(this);
  apply();
}

EditorScreen::~EditorScreen() {
  // Ended first, so that a coroutine still waiting for a dialog or menu finds the guard gone and
  // leaves the screen alone.
  life_.end();
  qApp->removeEventFilter(this);
  // The views belong to their tabs, which outlive this screen: take them out before the
  // layout deletes its children.
  for (auto it = views_.begin(); it != views_.end(); ++it) {
    // The view may already have been destroyed together with its tab; the pointer is null then.
    if (!it->view) continue;
    // The panel is a child of the view and would otherwise live on with it after this screen has
    // gone.
    delete it->find;
    it->view->hide();
    it->view->setParent(nullptr);
  }
}

const AppLocalizations& EditorScreen::texts() const { return AppLocalizations::of(this); }

// Runs once, from the constructor. Most texts are left empty and visibility is mostly left open,
// because apply() sets both. The column holds, from top to bottom, the toolbar, the link and
// read-only bars, the text, the run panel and the status bar.
void EditorScreen::build() {
  Parts& p = *parts_;
  auto* sides = new QHBoxLayout(this);
  sides->setContentsMargins(0, 0, 0, 0);
  sides->setSpacing(0);
  // The sidebar exists only with a tree controller. Everything that uses p.tree or p.sidebar later
  // depends on this test.
  if (EditorTreeController* tree = controller_->tree()) {
    EditorTree::Actions actions;
    actions.openFile = [this](const FileItem& entry) {
      run(controller_->openEntry(entry));
      // On a narrow screen the tree and the text do not fit side by side, so opening a file also
      // puts the tree away; showLayout() then shows the text alone.
      if (width() < editor::kNarrowWidth) controller_->dismissTree();
    };
    actions.action = [this](const FileItem& entry, TreeMenuAction action) {
      run(controller_->treeAction(entry, action));
    };
    // A session without a terminal is one on this computer. The session is used untested here,
    // which relies on a tree controller coming only with a session.
    actions.local = !controller_->session()->terminal();
    actions.rootMenu = [this](QPoint at) { run(rootMenu(at)); };
    p.tree = new EditorTree(*tree, std::move(actions), this);
    // The width at this moment is only a first guess, since the widget has not been laid out;
    // showLayout() corrects it with setFill() on each resize.
    p.sidebar = new EditorSidebar(p.tree, width() < editor::kNarrowWidth, this);
    sides->addWidget(p.sidebar);
  }
  p.column = new QWidget(this);
  sides->addWidget(p.column, 1);
  auto* column = new QVBoxLayout(p.column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  p.toolbar = new Bar(QStringLiteral("editor-toolbar"), false, false, p.column);
  auto* row = new QHBoxLayout(p.toolbar);
  row->setContentsMargins(0, 0, editor::kToolbarRight, 0);
  row->setSpacing(editor::kToolbarGap);
  p.back = toolButton(
      EditorIcon::back, QStringLiteral("editor-close"), [this] { back(); }, p.toolbar);
  row->addWidget(p.back);
  p.treeToggle = toolButton(
      EditorIcon::tree, QStringLiteral("editor-tree-toggle"), [this] { controller_->toggleTree(); }, p.toolbar);
  row->addWidget(p.treeToggle);
  p.chipScroll = new QScrollArea(p.toolbar);
  p.chipScroll->setFrameShape(QFrame::NoFrame);
  p.chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  p.chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  p.chipScroll->setWidgetResizable(true);
  p.chipScroll->viewport()->setAutoFillBackground(false);
  // Made without a parent because setWidget() below hands it to the scroll area, which then owns
  // it.
  p.chipStrip = new QWidget;
  p.chipStrip->setAutoFillBackground(false);
  p.chips = new QHBoxLayout(p.chipStrip);
  p.chips->setContentsMargins(0, 0, 0, 0);
  p.chips->setSpacing(0);
  // The stretch keeps the chips at the left. apply() inserts them by index in front of it, so it
  // stays last.
  p.chips->addStretch(1);
  p.chipScroll->setWidget(p.chipStrip);
  voClearScrollBackground(p.chipScroll);
  row->addWidget(p.chipScroll, 1);

  p.actions = new QWidget(p.toolbar);
  auto* actions = new QHBoxLayout(p.actions);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(editor::kToolbarGap);
  // Wraps an action so that it asks for the active tab at the moment of the click, not when the
  // button is made, and does nothing when no tab is open.
  auto withTab = [this](auto act) {
    return [this, act] {
      if (const EditorTabPtr tab = controller_->activeTab()) act(tab);
    };
  };
  p.run = toolButton(EditorIcon::run, QStringLiteral("editor-run"),
                     withTab([this](const EditorTabPtr& tab) { run(controller_->runFile(tab)); }), p.actions);
  p.debug = toolButton(EditorIcon::debug, QStringLiteral("editor-debug"),
                       withTab([this](const EditorTabPtr& tab) { run(controller_->debugFile(tab)); }), p.actions);
  p.reindent = toolButton(EditorIcon::reindent, QStringLiteral("editor-reindent"),
                          withTab([this](const EditorTabPtr& tab) { controller_->reindent(tab); }), p.actions);
  p.undo = toolButton(EditorIcon::undo, QStringLiteral("editor-undo"), withTab([](const EditorTabPtr& tab) {
                        if (tab->controller()) tab->controller()->undo();
                      }),
                      p.actions);
  p.redo = toolButton(EditorIcon::redo, QStringLiteral("editor-redo"), withTab([](const EditorTabPtr& tab) {
                        if (tab->controller()) tab->controller()->redo();
                      }),
                      p.actions);
  p.save = toolButton(EditorIcon::save, QStringLiteral("editor-save"), withTab([this](const EditorTabPtr& tab) {
                        // The coroutine lambda captures nothing on purpose: captures live in the
                        // lambda object, which is gone after this statement, while parameters are
                        // copied into the coroutine and last until it ends. It also drops the save
                        // result, because run() takes a task without a value.
                        run([](EditorScreenController* c, EditorTabPtr t) -> QCoro::Task<void> {
                          QCoro::Task<EditorSaveResult> saving = c->save(std::move(t));
                          co_await std::move(saving);
                        }(controller_.get(), tab));
                      }),
                      p.actions);
  p.saveAs = toolButton(EditorIcon::saveAs, QStringLiteral("editor-save-as"),
                        withTab([this](const EditorTabPtr& tab) { run(controller_->saveAs(tab)); }), p.actions);
  p.find = toolButton(
      EditorIcon::find, QStringLiteral("editor-find-open"), [this] { openFind(false); }, p.actions);
  p.replace = toolButton(
      EditorIcon::replace, QStringLiteral("editor-replace-open"), [this] { openFind(true); }, p.actions);
  p.wrap = toolButton(
      EditorIcon::wrap, QStringLiteral("editor-wrap"), [this] { controller_->workspace()->toggleWordWrap(); },
      p.actions);
  p.theme = toolButton(
      EditorIcon::palette, QStringLiteral("editor-theme"), [] {}, p.actions);
  // Set in a second step and reading the button from parts_ at click time, since the menu opens at
  // the button's own corner.
  p.theme->setOnPressed([this] { pickTheme(parts_->theme); });
  for (QWidget* w : std::initializer_list<QWidget*>{p.run, p.debug, p.reindent}) actions->addWidget(w);
  actions->addWidget(new Separator(p.actions));
  for (QWidget* w :
       std::initializer_list<QWidget*>{p.undo, p.redo, p.save, p.saveAs, p.find, p.replace, p.wrap, p.theme})
    actions->addWidget(w);
  row->addWidget(p.actions);
  column->addWidget(p.toolbar);

  p.linkDown = new Bar(QStringLiteral("editor-link-down"), true, false, p.column);
  p.linkDown->setFixedHeight(editor::kLinkDownHeight);
  auto* linkRow = new QHBoxLayout(p.linkDown);
  linkRow->setContentsMargins(editor::kBarSide, 0, editor::kBarSide, 0);
  p.linkDownText = new VoText(
      QString(), [](const Vo& vo) { return vo.type.small(); }, p.linkDown);
  p.linkState = mutedText(p.linkDown, true);
  linkRow->addWidget(p.linkDownText, 1);
  linkRow->addWidget(p.linkState);
  column->addWidget(p.linkDown);

  p.readOnly = new Bar(QStringLiteral("editor-readonly"), true, false, p.column);
  p.readOnly->setFixedHeight(editor::kReadOnlyHeight);
  auto* readOnlyRow = new QHBoxLayout(p.readOnly);
  readOnlyRow->setContentsMargins(editor::kBarSide, 0, editor::kBarSide, 0);
  p.readOnlyText = new VoText(
      QString(), [](const Vo& vo) { return vo.type.small(); }, p.readOnly);
  p.download = new VoButton(
      QString(), [this] { download(); }, VoButtonVariant::secondary, p.readOnly);
  p.download->setSmall(true);
  p.download->setObjectName(QStringLiteral("editor-download"));
  auto* lock = new VoIconView(
      editorIcon(EditorIcon::lock), editor::kReadOnlyIcon, [](const Vo& vo) { return vo.colors.inkMuted; }, p.readOnly);
  lock->setObjectName(QStringLiteral("editor-readonly-lock"));
  readOnlyRow->setSpacing(editor::kStatusGap);
  readOnlyRow->addWidget(lock);
  readOnlyRow->addWidget(p.readOnlyText, 1);
  readOnlyRow->addWidget(p.download);
  column->addWidget(p.readOnly);

  // Two stacks, one inside the other: the outer one switches between the empty state and the text,
  // the inner one holds a page per tab. showViews() picks the page in both.
  p.body = new QStackedWidget(p.column);
  p.empty = new VoEmptyState(VoEmptyState::Options{}, p.body);
  p.empty->setObjectName(QStringLiteral("editor-empty"));
  p.views = new QStackedWidget(p.body);
  p.body->addWidget(p.empty);
  p.body->addWidget(p.views);
  column->addWidget(p.body, 1);

  // Running again uses the active tab. That is the file of the outcome on show, because apply()
  // hides the panel as soon as another file's tab is active.
  p.runPanel = new EditorRunPanel(
      [this] {
        if (const EditorTabPtr tab = controller_->activeTab()) run(controller_->runFile(tab));
      },
      [this] { controller_->closeRunOutcome(); }, p.column);
  p.runPanel->hide();
  column->addWidget(p.runPanel);

  p.status = new Bar(QStringLiteral("editor-status"), false, true, p.column);
  p.status->setFixedHeight(editor::kStatusHeight);
  auto* statusRow = new QHBoxLayout(p.status);
  statusRow->setContentsMargins(editor::kBarSide, 0, editor::kStatusRight, 0);
  statusRow->setSpacing(editor::kStatusGap);
  p.path = mutedText(p.status);
  p.path->setObjectName(QStringLiteral("editor-path"));
  // A long path must not widen the window: its width hint is ignored and it gets whatever the
  // other items leave.
  p.path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  p.readOnlyBadge = new VoBadge(AppLocalizations::of(this).text(readOnlyBadge), false, p.status);
  p.caret = mutedText(p.status);
  p.caret->setObjectName(QStringLiteral("editor-caret"));
  p.indent = mutedText(p.status);
  p.eol = mutedText(p.status);
  p.encoding = mutedText(p.status, true);
  p.language = new LanguageChip([this] { pickLanguage(parts_->language); }, p.status);
  statusRow->addWidget(p.path, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{p.readOnlyBadge, p.caret, p.indent, p.eol, p.encoding, p.language})
    statusRow->addWidget(w);
  column->addWidget(p.status);
}

// Starts a task that no one waits for, so callers get neither its end nor its failure. Whatever
// the user has to see must be shown by the task itself.
void EditorScreen::run(QCoro::Task<void> task) { ignoringFailure(std::move(task)); }

// Null in three cases: no tab is open, the tab has no view yet, or the view was destroyed while
// its entry is still in the map.
QsciScintilla* EditorScreen::activeView() const {
  const EditorTabPtr tab = controller_->activeTab();
  if (!tab) return nullptr;
  const auto it = views_.find(tab.get());
  return it == views_.end() ? nullptr : it->view.data();
}

// Applies fonts, colours and margins to one view, but only when something they depend on has
// changed. showViews() calls this for every tab on each apply(), so the early return is what keeps
// ordinary state changes cheap.
void EditorScreen::styleView(const EditorTabPtr& tab, TabView& view, bool force) {
  const EditorScreenState& s = controller_->current();
  const Vo vo = Vo::of(this);
  double fontSize = 13;
  if (ProviderScope::nearest(this))
    fontSize = ProviderScope::of(this).read(settingsProvider)->settings().terminalFontSize;
  // For Python in the app's theme at size 13 a key might read "python|app|13". Anything new that
  // the style depends on must either join the key or clear `styled` when it changes.
  const QString key = tab->languageId() + QLatin1Char('|') + s.themeId + QLatin1Char('|') + QString::number(fontSize);
  if (!force && view.styled == key) return;
  view.styled = key;
  QsciScintilla& v = *view.view;
  applyEditorStyle(v, editorStyle(vo.colors, tab->languageId(), fontSize, s.themeId));
  const EditorColors colors = editorColorsFor(vo.colors, s.themeId);
  QFont gutter(vo.type.mono().fontFamily);
  // Scintilla takes font sizes in points: a pixel size would read as -1 and draw nothing.
  gutter.setPointSizeF(vo.type.sizeSm() * 72.0 / 96.0);
  // Margin 0 the line numbers, 1 nothing, 2 the fold marks.
  v.setMarginsFont(gutter);
  v.setMarginType(0, QsciScintilla::NumberMargin);
  v.setMarginLineNumbers(0, true);
  v.setMarginsForegroundColor(colors.muted);
  v.setMarginsBackgroundColor(colors.background);
  // One digit more than the line count needs, and at least three: 7 lines give 3, 100 lines give
  // 4. The spare digit leaves room to grow, as the width is worked out only when the view is
  // styled.
  const int digits = std::max(3, int(QString::number(v.lines()).size()) + 1);
  v.setMarginWidth(0,
                   QFontMetrics(gutter).horizontalAdvance(QString(digits, QLatin1Char('0'))) + editor::kGutterPadding);
  v.setMarginWidth(1, 0);
  v.setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
  v.setMarginWidth(2, editor::kFoldMarginWidth);
  v.setFoldMarginColors(colors.background, colors.background);
}

// Places the find panel at the top right of its text. It is called again when the view is resized
// and when the find state changes.
void EditorScreen::placeFind(TabView& view) {
  if (!view.view || !view.find) return;
  const QSize size = view.find->preferredSize();
  const int width =
      std::min(EditorFindPanel::kWidth, view.view->width() - editor::kFindRight - editor::kFindLeftAtLeast);
  // A view 300 wide leaves 300 - 16 - 8 = 276, used if kWidth is not smaller. Below 24 the result
  // would be negative and is held at 0.
  view.find->setFixedWidth(std::max(width, 0));
  // Uses the panel's width, so it has to follow setFixedWidth(): with 276 in a view of 300 the
  // left edge comes out at 8.
  view.find->move(view.view->width() - view.find->width() - editor::kFindRight, editor::kFindTop);
  view.find->raise();
  Q_UNUSED(size);
}

// Brings the text views in line with the workspace: it adopts the view of each new tab, refreshes
// style and write access on all of them, forgets the tabs that are gone and shows the active one.
// The keyboard focus is settled last.
void EditorScreen::showViews() {
  Parts& p = *parts_;
  const EditorScreenState& s = controller_->current();
  QSet<const EditorTab*> alive;
  const EditorTabPtr active = controller_->workspace()->active();
  for (const EditorTabPtr& tab : controller_->workspace()->tabs()) {
    alive.insert(tab.get());
    auto* scintilla = dynamic_cast<ScintillaEditingController*>(tab->controller());
    // A tab with no controller, or with one of another kind, has no view to show yet. It is tried
    // again on the next apply().
    if (!scintilla) continue;
    TabView& view = views_[tab.get()];
    if (!view.view) {
      // The view is borrowed from the tab's controller and not created here, so undo history and
      // caret survive when the screen is closed and made again.
      view.view = &scintilla->view();
      // Noted only on first sight of the view and only for the active draft;
      // giveKeyboardToNewDraft() uses it once the view is visible.
      if (tab == active && tab->draftName()) newDraft_ = view.view;
      view.view->setObjectName(QStringLiteral("editor-body-") +
                               (tab->draftName() ? *tab->draftName() : tab->document().path));
      p.views->addWidget(view.view);
      view.find = new EditorFindPanel(*tab->findController(), view.view);
      view.view->installEventFilter(this);
      connect(view.view, &QsciScintilla::cursorPositionChanged, this, [this] { showStatus(); });
      // The find state can change the panel's size, for instance when the replace row appears, so
      // it is placed again. The raw pointer serves only as a key into the map.
      connect(&tab->findController()->state(), &NotifierSignals::changed, this,
              [this, raw = tab.get()] { placeFind(views_[raw]); });
    }
    styleView(tab, view, false);
    // A lost link blocks typing in every tab, whatever the document allows. It is worked out again
    // on each apply(), so writing comes back with the link.
    const bool readOnly = s.linkDown || tab->document().readOnly != ReadOnlyReason::none;
    view.view->setReadOnly(readOnly);
    view.view->setWrapMode(s.wordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    view.find->setReadOnly(readOnly);
    placeFind(view);
  }
  for (auto it = views_.begin(); it != views_.end();) {
    if (alive.contains(it.key())) {
      ++it;
      continue;
    }
    // The tab went with its view; only our panel may be left.
    it = views_.erase(it);
  }
  // A closed tab takes the keyboard focus with its view: the next view, else the screen, takes
  // it back, so the editor's keys (Ctrl+W back to the terminal) still reach it.
  QWidget* focus = QApplication::focusWidget();
  // Checked before the stacks change page, because Qt may move the focus during the change. Focus
  // that rests in another widget, such as the find field or the tree, does not count as lost and
  // is left there.
  const bool focusLost = isVisible() && (!focus || focus == this || focus == window());
  if (QsciScintilla* active = activeView()) {
    p.views->setCurrentWidget(active);
    p.body->setCurrentWidget(p.views);
    if (focusLost) active->setFocus(Qt::OtherFocusReason);
  } else {
    p.body->setCurrentWidget(p.empty);
    if (focusLost) setFocus(Qt::OtherFocusReason);
  }
  giveKeyboardToNewDraft();
}

// While the view is hidden the request stays pending, and showEvent() tries again. Once it is
// visible the request is used up, whether or not the draft is still the active tab, so it cannot
// take the focus at some later time.
void EditorScreen::giveKeyboardToNewDraft() {
  if (!newDraft_ || !newDraft_->isVisible()) return;
  // Another tab chosen meanwhile keeps the keyboard where it is.
  if (newDraft_ == activeView()) newDraft_->setFocus(Qt::OtherFocusReason);
  newDraft_ = nullptr;
}

// Refreshes only the status bar. It is kept apart from apply() because it also runs on every
// movement of the caret, where restyling and matching tabs would be wasted work.
void EditorScreen::showStatus() {
  Parts& p = *parts_;
  const EditorTabPtr tab = controller_->activeTab();
  p.status->setVisible(tab != nullptr);
  if (!tab) return;
  const AppLocalizations& t = texts();
  const RemoteDocument& doc = tab->document();
  p.path->setText(tab->draftName() ? *tab->draftName() : doc.path);
  p.readOnlyBadge->setVisible(doc.readOnly != ReadOnlyReason::none);
  const TextPosition caret = tab->controller() ? tab->controller()->caret() : TextPosition{};
  p.caret->setText(
      t.text(lineColumn, {{"line", QString::number(caret.line + 1)}, {"column", QString::number(caret.column + 1)}}));
  p.indent->setText(doc.indent.tabs ? t.text(tabs) : t.text(spaces, {{"count", QString::number(doc.indent.width)}}));
  p.eol->setText(lineEndingText(doc.lineEnding));
  p.encoding->setText(doc.encoding == DocumentEncoding::utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Latin-1"));
  p.language->setLabel(tab->language().label);
}

// Sets every text that depends on the language of the app or of the active file. build() leaves
// most of them empty, so a new button needs its tip added here.
void EditorScreen::applyTips() {
  Parts& p = *parts_;
  const AppLocalizations& t = texts();
  const EditorScreenState& s = controller_->current();
  const QString mod = modifierLabel(this);
  const QString language = LanguageDetection::of(s.languageId).label;
  p.back->setTip(t.text(s.hasSession ? backToTerminal : editor_texts::close));
  p.treeToggle->setTip(t.text(folderTree));
  // A language without a runner gets a tip that says so, which explains the disabled button. Debug
  // and reindent below follow the same pattern.
  const std::optional<QString> runner = RunCommands::runner(s.languageId);
  p.run->setTip(runner ? t.text(editor_texts::run, {{"runner", *runner}, {"mod", mod}})
                       : t.text(noRunner, {{"language", language}}));
  // The path "x" is only a filler: the call is made to learn whether a debug command exists for
  // the language, and the command itself is dropped.
  p.debug->setTip(RunCommands::debug(s.languageId, QStringLiteral("x")) ? t.text(editor_texts::debug)
                                                                        : t.text(noDebugger, {{"language", language}}));
  p.reindent->setTip(CodeFormat::supports(s.languageId) ? t.text(editor_texts::reindent, {{"mod", mod}})
                                                        : t.text(reindentUnsupported, {{"language", language}}));
  // Undo and redo can be bound to other keys, so their labels come from the keymap; they stay
  // empty without a provider scope. The other tips print fixed keys after `mod`.
  QString undoKeys, redoKeys;
  if (ProviderScope::nearest(this)) {
    const Keymap& keymap = ProviderScope::of(this).read(keymapProvider)->keymap();
    undoKeys = keymap.labelOf(AppAction::editorUndo, isApplePlatform(this));
    redoKeys = keymap.labelOf(AppAction::editorRedo, isApplePlatform(this));
  }
  p.undo->setTip(t.text(editor_texts::undo, {{"keys", undoKeys}}));
  p.redo->setTip(t.text(editor_texts::redo, {{"keys", redoKeys}}));
  p.save->setTip(t.text(saveTip, {{"mod", mod}}));
  p.saveAs->setTip(t.text(saveAsEllipsis));
  p.find->setTip(t.text(findTip, {{"mod", mod}}));
  p.replace->setTip(t.text(replaceTip, {{"mod", mod}}));
  p.wrap->setTip(t.text(wordWrap));
  p.theme->setTip(t.text(editorTheme));
  p.linkDownText->setText(t.text(linkDownMessage));
  p.download->setLabel(t.text(editor_texts::download));
  p.empty->setTexts(t.text(noFileOpen), t.text(s.hasSession ? noFileWithSession : noFileWithoutSession));
}

// Brings the whole screen in line with the controller's current state. It can run at any time and
// any number of times, since it compares with what is there and does not count on knowing what
// changed. showStatus() comes last, after the views are in place.
void EditorScreen::apply() {
  Parts& p = *parts_;
  const EditorScreenState& s = controller_->current();
  const AppLocalizations& t = texts();
  const Vo vo = Vo::of(this);
  p.toolbar->setFixedHeight(vo.space.topBar());
  p.back->setSide(vo.space.topBar());
  const int side = editor::toolButtonSide(vo);
  for (VoIconButton* b : {p.treeToggle, p.run, p.debug, p.reindent, p.undo, p.redo, p.save, p.saveAs, p.find, p.replace,
                          p.wrap, p.theme}) {
    b->setSide(side);
  }
  p.treeToggle->setVisible(s.hasSession);
  p.treeToggle->setActive(s.treeShown);
  showLayout();

  // The last run belongs to its file: shown while that file's tab is the active one.
  const EditorTabPtr shownTab = controller_->activeTab();
  // A draft is ruled out first because it has no file to run. Otherwise the paths must be equal:
  // the outcome of a.py disappears when b.py is chosen and returns with a.py.
  const bool runShown =
      s.runOutcome && shownTab && !shownTab->draftName() && shownTab->document().path == s.runOutcome->path;
  if (runShown) p.runPanel->showOutcome(*s.runOutcome, s.running);
  p.runPanel->setVisible(runShown);

  // Chips by id, in the workspace's order; a chip is made once per tab.
  QSet<QString> ids;
  for (int i = 0; i < s.chips.size(); ++i) {
    const EditorChip& chip = s.chips[i];
    ids.insert(chip.path);
    // A reference into the map: looking up an unknown path inserts a null pointer, which the test
    // below takes as "not made yet", and the assignment fills the entry in place.
    TabChip*& widget = p.chipOf[chip.path];
    if (!widget) {
      const QString id = chip.path;
      // The chip remembers the id and not the tab, and looks the tab up on each click. It
      // therefore does not keep a closed tab alive, and a click that comes too late finds nothing
      // and does nothing.
      auto tabOf = [this, id]() -> EditorTabPtr {
        for (const EditorTabPtr& tab : controller_->workspace()->tabs()) {
          if ((tab->draftName() ? *tab->draftName() : tab->document().path) == id) return tab;
        }
        return nullptr;
      };
      widget = new TabChip(
          id,
          [this, tabOf] {
            if (const EditorTabPtr tab = tabOf()) controller_->workspace()->selectTab(tab);
          },
          [this, tabOf] {
            if (const EditorTabPtr tab = tabOf()) run(controller_->closeTab(tab));
          },
          p.chipStrip);
    }
    // Done for existing chips too: Qt takes the widget out of its old place first, so this also
    // puts chips in order when tabs have moved.
    p.chips->insertWidget(i, widget);
    widget->show(chip, i == s.active, t);
  }
  for (auto it = p.chipOf.begin(); it != p.chipOf.end();) {
    if (ids.contains(it.key())) {
      ++it;
      continue;
    }
    delete it.value();
    it = p.chipOf.erase(it);
  }

  // `active` is the index of a chip and is negative while no tab is open.
  const bool hasTab = s.active >= 0;
  p.actions->setVisible(hasTab);
  p.run->setEnabled(s.canRun);
  p.debug->setEnabled(s.canDebug);
  p.reindent->setEnabled(s.canReindent);
  p.undo->setEnabled(s.canUndo);
  p.redo->setEnabled(s.canRedo);
  p.save->setEnabled(s.canSave);
  p.saveAs->setEnabled(s.canSaveAs);
  // Searching works in a read-only text, so any open tab will do; replacing needs one that can be
  // edited.
  p.find->setEnabled(hasTab);
  p.replace->setEnabled(s.editable);
  p.wrap->setActive(s.wordWrap);

  p.linkDown->setVisible(s.linkDown);
  p.linkState->setText(QString());
  p.readOnly->setVisible(hasTab && s.readOnly != ReadOnlyReason::none);
  p.readOnlyText->setText(readOnlyText(t, s.readOnly));
  // Offered just for these two reasons. A file without write permission or in Latin-1 shows the
  // notice alone.
  p.download->setVisible(s.readOnly == ReadOnlyReason::binary || s.readOnly == ReadOnlyReason::tooLarge);
  applyTips();
  showViews();
  showStatus();
}

// Wide: the tree beside the editor while shown. Narrow: the tree alone while no tab is open
// and it was not put away, else the editor alone.
void EditorScreen::showLayout() {
  Parts& p = *parts_;
  const EditorScreenState& s = controller_->current();
  const bool narrow = width() < editor::kNarrowWidth;
  // At 700 wide with no tab open the tree takes the whole width. Opening a file makes `active` 0
  // and the text replaces it. At 720 and above only `treeShown` counts.
  const bool showTree = p.sidebar && s.treeShown && (!narrow || (!s.treeDismissed && s.active < 0));
  if (p.sidebar) {
    p.sidebar->setVisible(showTree);
    p.sidebar->setFill(narrow);
  }
  // Hidden only when the tree takes all the room, so one of the two is always on show.
  p.column->setVisible(!(narrow && showTree));
  if (p.tree) {
    QSet<QString> open;
    for (const EditorTabPtr& tab : controller_->workspace()->tabs()) open.insert(tab->document().path);
    const EditorTabPtr active = controller_->activeTab();
    p.tree->setOpenPaths(open, active ? active->document().path : QString());
  }
}

void EditorScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Crossing the width of 720 changes the layout without any change of state, so it is checked
  // here as well as in apply().
  showLayout();
}

void EditorScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The screen of the first draft is made before it is shown.
  giveKeyboardToNewDraft();
}

// Goes back to the terminal the files belong to, or to the hosts when the session is local or
// there is none. Tabs are not closed here. Without a provider scope there is nowhere to navigate
// to and nothing happens.
void EditorScreen::back() {
  const EditorSessionPtr& session = controller_->session();
  if (!ProviderScope::nearest(this)) return;
  NavController& nav = *ProviderScope::of(this).read(navProvider);
  if (session && session->terminal()) {
    nav.openSession(session->terminal()->id());
  } else if (session) {
    nav.openParc();
  } else {
    // The drafts: leave the editor for the hosts, as a closed page would.
    nav.openParc();
  }
}

// Shared by the toolbar and the fixed keys. The keys do not look at the buttons, so the check for
// an editable text has to be made here and not just by disabling "replace".
void EditorScreen::openFind(bool replace) {
  const EditorTabPtr tab = controller_->activeTab();
  if (!tab || !tab->findController()) return;
  if (replace && !controller_->current().editable) return;
  tab->findController()->open(replace);
  const auto it = views_.find(tab.get());
  // The focus is asked for after open(), so the panel has already been told to show when it gets
  // the keyboard.
  if (it != views_.end() && it->find) it->find->focusFind();
}

void EditorScreen::pickTheme(QWidget* anchor) {
  VoMenuEntries<QString> items;
  const QString current = controller_->current().themeId;
  auto item = [&current](const QString& id, const QString& label) {
    VoMenuItem<QString> entry{id, label};
    // Marks the theme in use with a check.
    if (id == current) entry.icon = VoGlyph::check;
    return entry;
  };
  items.push_back(item(QStringLiteral("app"), texts().text(appTheme)));
  // An empty entry is a separator; it sets the app's own theme apart from the terminal palettes.
  items.push_back(std::nullopt);
  for (const VoTerminalPalette& palette : terminalPalettes()) items.push_back(item(palette.id, palette.name));
  const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
  // Everything the coroutine needs comes in as a parameter, for a menu may stay open long after
  // this function has returned. `screen` may be used only after the guard has been asked, since
  // the screen can be destroyed while the menu is up.
  [](EditorScreen* screen, LifetimeGuard guard, VoMenuEntries<QString> entries, QPoint at) -> QCoro::Task<void> {
    QCoro::Task<std::optional<QString>> showing = showVoMenu(screen, std::move(entries), at);
    const std::optional<QString> chosen = co_await std::move(showing);
    if (guard.gone() || !chosen) co_return;
    screen->controller_->setTheme(*chosen);
  }(this, life_.guard(), std::move(items), at);
}

void EditorScreen::pickLanguage(QWidget* anchor) {
  const EditorTabPtr tab = controller_->activeTab();
  if (!tab) return;
  QList<DetectedLanguage> languages = LanguageDetection::catalogue();
  // Compared in lower case, so that a label such as "diff" is not sorted behind all those with a
  // capital.
  std::sort(languages.begin(), languages.end(),
            [](const DetectedLanguage& a, const DetectedLanguage& b) { return a.label.toLower() < b.label.toLower(); });
  VoMenuEntries<QString> items;
  for (const DetectedLanguage& language : languages) items.push_back(VoMenuItem<QString>{language.id, language.label});
  const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
  // The tab is passed along, so the choice goes to the tab the menu was opened for even if another
  // one has become active, and the tab stays alive meanwhile.
  [](EditorScreen* screen, LifetimeGuard guard, EditorTabPtr tab, VoMenuEntries<QString> entries,
     QPoint at) -> QCoro::Task<void> {
    QCoro::Task<std::optional<QString>> showing = showVoMenu(screen, std::move(entries), at);
    const std::optional<QString> chosen = co_await std::move(showing);
    if (guard.gone() || !chosen) co_return;
    screen->controller_->workspace()->setLanguage(tab, *chosen);
  }(this, life_.guard(), tab, std::move(items), at);
}

void EditorScreen::download() {
  const EditorTabPtr tab = controller_->activeTab();
  if (!tab) return;
  // The tab's own file service comes first, because a file may come from another place than the
  // workspace's folder; the workspace's is the fallback.
  std::shared_ptr<FilesService> browser = tab->browser() ? tab->browser() : controller_->workspace()->browser();
  if (!browser) return;
  // The shared pointer goes into the coroutine by value, so the service outlives the transfer even
  // if the tab is closed before it ends.
  run([](std::shared_ptr<FilesService> b, QString path) -> QCoro::Task<void> {
    QCoro::Task<void> downloading = b->download(std::move(path));
    co_await std::move(downloading);
  }(browser, tab->document().path));
}

QCoro::Task<std::optional<QString>> EditorScreen::askFileName(QString initial, bool allowPath) {
  FileNameOptions options;
  options.initial = initial;
  options.helper = wordsOf(saveAsHelp);
  options.confirmLabel = wordsOf(save);
  options.allowPath = allowPath;
  // The namespace is needed: inside this class the plain name means the member function, which
  // would call itself. The same goes for askEntryName() further down.
  QCoro::Task<std::optional<QString>> asking = quorindal::askFileName(this, saveAsTitle, options);
  co_return co_await std::move(asking);
}

QCoro::Task<bool> EditorScreen::confirm(Words title, std::optional<Words> body, Words confirmLabel) {
  QCoro::Task<bool> asking = confirmVo(this, VoConfirmTexts{wordsOf(cancel), confirmLabel, title, body});
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> EditorScreen::askConflict(QString name) {
  QCoro::Task<std::optional<QString>> asking = askEditorConflict(this, name);
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> EditorScreen::askLine() {
  QCoro::Task<std::optional<QString>> asking = askEditorLine(this);
  co_return co_await std::move(asking);
}

void EditorScreen::toast(const QString& message) { VoToasts::show(this, message); }

QCoro::Task<std::optional<QString>> EditorScreen::askNewFileName() {
  QCoro::Task<std::optional<QString>> asking = quorindal::askFileName(this, files_texts::newFile, {});
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> EditorScreen::askEntryName(const Text& title, QString initial) {
  QCoro::Task<std::optional<QString>> asking = quorindal::askEntryName(this, title, initial);
  co_return co_await std::move(asking);
}

void EditorScreen::copyText(const QString& text) { voCopyText(text); }

// `manager` stays in this coroutine while it waits, which keeps the reference given to
// runOnHostOf() valid. No timeout is passed, so the default of 120 seconds applies.
QCoro::Task<CommandResult> EditorScreen::runRemote(std::shared_ptr<TerminalSession> terminal, QString line) {
  const std::shared_ptr<SessionManager> manager = ProviderScope::of(this).read(sessionManagerProvider);
  QCoro::Task<CommandResult> running = runOnHostOf(*manager, std::move(terminal), std::move(line));
  co_return co_await std::move(running);
}

// Opens a terminal on this computer, types the line into it and switches to it. What is needed
// afterwards is read before the wait, because the screen may be gone by then.
QCoro::Task<void> EditorScreen::runInLocalTerminal(QString line) {
  const LifetimeGuard guard = life_.guard();
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<SessionManager> manager = state.read(sessionManagerProvider);
  const std::shared_ptr<NavController> nav = state.read(navProvider);
  if (!manager->localTerminalSupported()) {
    toast(texts().text(localTerminalNeeded));
    co_return;
  }
  try {
    QCoro::Task<std::shared_ptr<LocalTerminalSession>> opening = manager->openLocalTerminal();
    const std::shared_ptr<LocalTerminalSession> terminal = co_await std::move(opening);
    // The line break makes the shell run the line. It is typed even if the screen has closed
    // meanwhile; only the navigation below and the error message depend on the guard.
    typeOnceConnected(terminal, line + QLatin1Char('\n'));
    if (!guard.gone()) nav->openSession(terminal->id());
  } catch (const std::exception& error) {
    if (!guard.gone()) toast(QString::fromUtf8(error.what()));
  }
}

void EditorScreen::typeInto(std::shared_ptr<TerminalSession> terminal, QString line) {
  // The text may still be waiting for the link when the next line opens the terminal's page, so
  // the user sees it connect and the command follow.
  typeOnceConnected(terminal, line + QLatin1Char('\n'));
  ProviderScope::of(this).read(navProvider)->openSession(terminal->id());
}

// Asks where a draft should be saved, on this computer or on a host, and in the second case for
// folder and name. Cancelling at any step, or closing the screen meanwhile, gives nullopt. Nothing
// is written here.
QCoro::Task<std::optional<DraftPlace>> EditorScreen::askDraftPlace(QString proposedName, QString text) {
  Q_UNUSED(text);  // the editor writes the file itself, after the dialog
  const LifetimeGuard guard = life_.guard();
  ProviderContainer& state = ProviderScope::of(this);
  const bool local = *state.read(localEditorSupportedProvider);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const QList<HostItemPtr> hosts = hostsByLabel(vault ? vault->allOf<HostItem>() : QList<HostItemPtr>());
  QString choice = QStringLiteral("local");
  // With local files supported and no hosts there is nothing to choose, so the question is skipped
  // and "local" stands.
  if (!local || !hosts.isEmpty()) {
    QCoro::Task<std::optional<QString>> asking = askSaveWhere(this, local, hosts);
    const std::optional<QString> answer = co_await std::move(asking);
    if (!answer || guard.gone()) co_return std::nullopt;
    choice = *answer;
  }
  if (choice == QLatin1String("local")) {
    QCoro::Task<std::optional<QString>> choosing =
        state.read(fileDialogsProvider)->chooseFileToSave(this, proposedName, QStringLiteral("text/plain"));
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path || guard.gone()) co_return std::nullopt;
    // Remembers the folder and not the file: for /home/u/a.txt it is /home/u. The save does not
    // wait for it.
    ignoringFailure(state.read(editorLocalRecentsProvider)->add(SftpPaths::parent(*path)));
    co_return DraftPlace{(*state.read(localEditorBrowserProvider))(), *path, true};
  }
  HostItemPtr host;
  for (const HostItemPtr& h : hosts) {
    // Any answer other than "local" is the id of a host; one that matches none ends the request.
    if (h->id() == choice) host = h;
  }
  if (!host) co_return std::nullopt;
  QCoro::Task<std::shared_ptr<TerminalSession>> finding = terminalForHost(this, state, host);
  const std::shared_ptr<TerminalSession> terminal = co_await std::move(finding);
  if (!terminal || guard.gone()) co_return std::nullopt;
  const std::shared_ptr<FilesService> browser = (*state.read(sftpFactoryProvider))(*terminal);
  // Used when the starting folder cannot be resolved. The failure is swallowed because the user
  // picks a folder in the next step anyway.
  QString start = QStringLiteral(".");
  try {
    QCoro::Task<QString> resolving = browser->resolveInitialPath();
    start = co_await std::move(resolving);
  } catch (const std::exception&) {
  }
  std::optional<QString> folder;
  // From here to the shared exit no step returns early: each runs only if the one before it gave
  // an answer and the screen still exists. That way every cancelled path reaches the one place
  // that disposes of the browser.
  if (!guard.gone()) {
    QCoro::Task<std::optional<QString>> picking =
        showMoveDialog(this, browser, 0, {}, start, MoveDialogOptions{wordsOf(saveWhere), wordsOf(editor_texts::save)});
    folder = co_await std::move(picking);
  }
  std::optional<QString> name;
  if (folder && !guard.gone()) {
    QCoro::Task<std::optional<QString>> naming = askFileName(proposedName, false);
    name = co_await std::move(naming);
  }
  if (!name || name->trimmed().isEmpty() || guard.gone()) {
    // The browser was made for this request alone, so it is disposed of here when nothing comes of
    // it. On success it goes to the caller inside the DraftPlace.
    browser->dispose();
    co_return std::nullopt;
  }
  co_return DraftPlace{browser, SftpPaths::join(*folder, name->trimmed()), false};
}

void EditorScreen::localFolderUsed(const QString& path) {
  ignoringFailure(ProviderScope::of(this).read(editorLocalRecentsProvider)->add(path));
}

void EditorScreen::openInBrowser(const QString& path) {
  ignoringFailure(openBrowserPage(ProviderScope::of(this), QUrl::fromLocalFile(path).toString()));
}

// Shows the menu of the session's root folder and carries out the choice. The session and
// favourites are held as shared pointers, so they last while the menu is open.
QCoro::Task<void> EditorScreen::rootMenu(QPoint at) {
  const LifetimeGuard guard = life_.guard();
  const EditorSessionPtr session = controller_->session();
  if (!session) co_return;
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<EditorFavorites> favorites = state.read(editorFavoritesProvider);
  const std::shared_ptr<TerminalSession> terminal = session->terminal();
  // Empty for a folder on this computer and also for a session without a vault host; favourites
  // are looked up by this id together with the root.
  const std::optional<QString> hostId = terminal ? terminal->hostId() : std::nullopt;
  const QString root = session->root().value();
  const AppLocalizations& t = texts();
  VoMenuEntries<QString> items;
  // folderMenu() decides which entries appear and in what order; this loop only gives them words
  // and icons. An empty entry becomes a separator, and the ids come back unchanged as the choice
  // handled below.
  for (const QString& entry : EditorScreenController::folderMenu(
           terminal != nullptr, *state.read(localEditorSupportedProvider), favorites->contains(hostId, root))) {
    if (entry.isEmpty()) {
      items.push_back(std::nullopt);
    } else if (entry == QLatin1String("pick")) {
      items.push_back(VoMenuItem<QString>{entry, t.text(changeFolder), editorIcon(EditorIcon::folder)});
    } else if (entry == QLatin1String("local")) {
      items.push_back(VoMenuItem<QString>{entry,
                                          t.text(localOpenFolder, {{"name", *state.read(localMachineNameProvider)}}),
                                          editorIcon(EditorIcon::computer)});
    } else if (entry == QLatin1String("pin")) {
      items.push_back(VoMenuItem<QString>{entry, t.text(pinFolder), editorIcon(EditorIcon::pin)});
    } else if (entry == QLatin1String("unpin")) {
      items.push_back(VoMenuItem<QString>{entry, t.text(removeFromFavourites), editorIcon(EditorIcon::pin)});
    } else {
      // Takes every id not named above, so a new entry from folderMenu() needs a branch of its own
      // here and another one below.
      items.push_back(VoMenuItem<QString>{entry, t.text(closeFolder), VoGlyph::close, std::nullopt, true});
    }
  }
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(this, std::move(items), at);
  const std::optional<QString> choice = co_await std::move(choosing);
  if (!choice || guard.gone()) co_return;
  if (*choice == QLatin1String("pick")) {
    QCoro::Task<void> picking = pickRoot();
    co_await std::move(picking);
  } else if (*choice == QLatin1String("local")) {
    QCoro::Task<EditorSessionPtr> opening = openLocalFolderInEditor(this, state);
    co_await std::move(opening);
  } else if (*choice == QLatin1String("pin")) {
    QCoro::Task<void> pinning = favorites->pin(hostId, root);
    co_await std::move(pinning);
  } else if (*choice == QLatin1String("unpin")) {
    QCoro::Task<void> unpinning = favorites->unpin(EditorPin{SftpPaths::normalize(root), hostId});
    co_await std::move(unpinning);
  } else if (*choice == QLatin1String("close")) {
    QCoro::Task<void> closing = closeEditorSession(this, state, session);
    co_await std::move(closing);
  }
}

// A folder on this computer is chosen in the system's dialog, one on a host by browsing through
// the session's own file service. Both start at the current root, and cancelling leaves it
// unchanged.
QCoro::Task<void> EditorScreen::pickRoot() {
  const LifetimeGuard guard = life_.guard();
  const EditorSessionPtr session = controller_->session();
  if (!session) co_return;
  ProviderContainer& state = ProviderScope::of(this);
  const QString root = session->root().value();
  std::optional<QString> picked;
  if (!session->terminal()) {
    QCoro::Task<std::optional<QString>> choosing = state.read(fileDialogsProvider)->chooseFolder(this, root);
    picked = co_await std::move(choosing);
  } else {
    QCoro::Task<std::optional<QString>> choosing = showMoveDialog(
        this, session->browser(), 0, {}, root, MoveDialogOptions{wordsOf(openAFolderEllipsis), wordsOf(openLabel)});
    picked = co_await std::move(choosing);
  }
  if (!picked || guard.gone()) co_return;
  session->setRoot(*picked);
  // Only local folders go into the list of recent ones.
  if (!session->terminal()) localFolderUsed(*picked);
}

// Shows a path where its files live: through the local reveal function for this computer, else in
// the files of the terminal's session. That session's page is opened first, then asked to reveal
// the path.
void EditorScreen::reveal(const QString& path) {
  const EditorSessionPtr& session = controller_->session();
  if (!session || !ProviderScope::nearest(this)) return;
  if (!session->terminal()) {
    ignoringFailure((*ProviderScope::of(this).read(localRevealProvider))(path));
    return;
  }
  NavController& nav = *ProviderScope::of(this).read(navProvider);
  nav.openSession(session->terminal()->id());
  nav.revealInFiles(path);
}

// Watches the whole application for two things: resizes of the text views, which move the find
// panel, and key presses meant for this screen. Returning true keeps the event from its target, so
// that is done just for keys handled here.
bool EditorScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    for (auto it = views_.begin(); it != views_.end(); ++it) {
      if (it->view == watched) placeFind(*it);
    }
    // The view still has to see its own resize, so the event is passed on.
    return false;
  }
  if (event->type() != QEvent::KeyPress || !isVisible()) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // A key counts only when it is sent to the widget that has the focus and that widget is this
  // screen or lies inside it. This keeps the shortcuts away from dialogs and from other pages.
  if (!target || target != QApplication::focusWidget() || (target != this && !isAncestorOf(target))) return false;
  if (!ProviderScope::nearest(this)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const EditorTabPtr tab = controller_->activeTab();
  // Find and replace have fixed keys, whatever the keymap says.
  if (tab && key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_F || key->key() == Qt::Key_H)) {
    openFind(key->key() == Qt::Key_H);
    return true;
  }
  // Escape is taken only while the find panel is open and otherwise goes on to the text. The focus
  // returns to the text, since the field that had it is closing.
  if (tab && key->key() == Qt::Key_Escape && tab->findController() && tab->findController()->state().value()) {
    tab->findController()->close();
    if (QsciScintilla* view = activeView()) view->setFocus(Qt::OtherFocusReason);
    return true;
  }
  const std::shared_ptr<KeymapState> keymap = ProviderScope::of(this).read(keymapProvider);
  // Built once and then shared. Each action is paired with itself, and resolve() turns the pairs
  // into the keys now bound to them; an action missing from this list has no shortcut here.
  static const std::vector<std::pair<AppAction, AppAction>> table = [] {
    std::vector<std::pair<AppAction, AppAction>> out;
    for (AppAction a : {AppAction::editorSave, AppAction::editorGoToLine, AppAction::editorCloseTab,
                        AppAction::editorRun, AppAction::editorReindent, AppAction::editorUndo, AppAction::editorRedo})
      out.emplace_back(a, a);
    return out;
  }();
  for (const auto& [activator, action] : keymap->keymap().resolve(table, isApplePlatform(this))) {
    if (!activator.matches(*key)) continue;
    switch (action) {
      case AppAction::editorSave:
        if (tab) {
          run([](EditorScreenController* c, EditorTabPtr t) -> QCoro::Task<void> {
            QCoro::Task<EditorSaveResult> saving = c->save(std::move(t));
            co_await std::move(saving);
          }(controller_.get(), tab));
        }
        break;
      case AppAction::editorGoToLine:
        if (tab) run(controller_->goToLine(tab));
        break;
      // With no tab left, the same key leaves the editor, so pressing it repeatedly closes the
      // tabs one by one and then goes back.
      case AppAction::editorCloseTab:
        if (tab) {
          run(controller_->closeTab(tab));
        } else {
          back();
        }
        break;
      case AppAction::editorRun:
        if (tab) run(controller_->runFile(tab));
        break;
      case AppAction::editorReindent:
        // The shortcut does not pass through the toolbar button, so a read-only document has to be
        // ruled out here again.
        if (tab && tab->document().readOnly == ReadOnlyReason::none) controller_->reindent(tab);
        break;
      case AppAction::editorUndo:
        if (tab && tab->controller() && tab->controller()->canUndo()) tab->controller()->undo();
        break;
      case AppAction::editorRedo:
        if (tab && tab->controller() && tab->controller()->canRedo()) tab->controller()->redo();
        break;
      default:
        break;
    }
    // The key is used up even when there was nothing to do, such as undo with an empty history.
    // Otherwise it would go on to the text view, which may bind it to something else.
    return true;
  }
  return false;
}

}  // namespace quorindal
