/*
 * Builds the editor's sidebar: a strip of tabs over the explorer, servers and GitHub pages, with a
 * handle that drags its width, and the row lists that open folders. The chosen tab and the width
 * live in providers, not here: a click or a drag writes to the provider, and showTab and
 * applyWidth follow its value. The sources, servers and favourites panels work alike, each
 * following the vault and its own settings and building its whole list of row specs anew in
 * refresh. Taps and menus start coroutines whose failures are ignored, and those that wait for a
 * menu check that their widget still lives before using it.
 */
#include "ui/screens/editor/editor_sidebar.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/files/sftp_paths.h"
#include "ui/app/editor_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_row_list.h"
#include "ui/screens/editor/editor_sources_model.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/screens/editor/github_panel.h"
#include "ui/screens/editor/sidebar_scroll.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/group_ops.h"
#include "vault/vault_repository.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

using namespace editor_texts;

namespace {

// A widget with the surface colour and, where asked, a line at its bottom or right edge.
class Ground : public QWidget {
 public:
  Ground(bool bottomLine, QWidget* parent) : QWidget(parent), bottomLine_(bottomLine) {
    // The colours are read while painting, so a repaint is enough to take up a changed theme.
    voWatch(this, [this] { update(); });
  }
  void setRightLine(bool on) {
    rightLine_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const VoColors& c = Vo::of(this).colors;
    painter.fillRect(rect(), c.surface);
    // The line is painted inside the widget's own rectangle, on its last row of pixels. Layouts on
    // a Ground with a line therefore leave one more pixel of margin on that side, or their
    // children would cover it.
    if (bottomLine_) painter.fillRect(QRect(0, height() - 1, width(), 1), c.line);
    if (rightLine_) painter.fillRect(QRect(width() - 1, 0, 1, height()), c.line);
  }

 private:
  bool bottomLine_;
  bool rightLine_ = false;
};

// The strip right of the sidebar that drags its width; the width is stored when the drag ends.
class WidthHandle : public QWidget {
 public:
  explicit WidthHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editor-sidebar-handle"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(editor::kSidebarHandle);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // Kept in global coordinates: the handle moves with the edge it drags, so a position relative
    // to the handle would shift under the pointer during the drag.
    lastX_ = event->globalPosition().x();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    const double x = event->globalPosition().x();
    // Passes on the step since the last move, not the distance from the press. Positions 300, 304,
    // 301 give steps of 4 and then -3, which is why lastX_ has to be renewed after each one.
    ProviderScope::of(this).read(editorSidebarWidthProvider)->dragBy(x - lastX_);
    lastX_ = x;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    ignoringFailure(ProviderScope::of(this).read(editorSidebarWidthProvider)->commit());
  }

 private:
  double lastX_ = 0;
  bool dragging_ = false;
};

QList<HostItemPtr> vaultHosts(ProviderContainer& state) {
  // Without a vault the list is empty, so callers need no check of their own.
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  return vault ? vault->allOf<HostItem>() : QList<HostItemPtr>();
}

// An opening whose session nobody here waits for.
QCoro::Task<void> dropSession(QCoro::Task<EditorSessionPtr> opening) { co_await std::move(opening); }
// Used for row taps: the task's result is dropped by the wrapper, which leaves a task without a
// value for ignoringFailure, as in the other calls here.
void launch(QCoro::Task<EditorSessionPtr> opening) { ignoringFailure(dropSession(std::move(opening))); }

// The menu of a host row: pick a folder on it first, or open its file manager.
QCoro::Task<void> hostMenu(QWidget* context, HostItemPtr host, QPoint at) {
  // Taken before the first wait, while the context surely lives. The menu can stay open for long,
  // and the sidebar may be gone by the time it is answered.
  const LifetimeGuard guard = viewGuard(context);
  const AppLocalizations& t = AppLocalizations::of(context);
  VoMenuEntries<QString> items;
  items.push_back(VoMenuItem<QString>{QStringLiteral("editor"), t.text(openAFolderEllipsis)});
  items.push_back(VoMenuItem<QString>{QStringLiteral("files"), t.text(openFileManager)});
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(context, std::move(items), at);
  const std::optional<QString> choice = co_await std::move(choosing);
  // A menu closed without a choice ends here. The test of the guard must come before the scope is
  // looked up, as that already uses the context.
  if (!choice || guard.gone()) co_return;
  ProviderContainer& state = ProviderScope::of(context);
  if (*choice == QStringLiteral("editor")) {
    // Unlike a plain tap on the row, this passes no path and sets the last argument, which is how
    // the menu asks for a folder to be picked first.
    QCoro::Task<EditorSessionPtr> opening = openHostInEditor(context, state, host, std::nullopt, true);
    co_await std::move(opening);
  } else {
    QCoro::Task<void> opening = openHostFiles(context, state, host);
    co_await std::move(opening);
  }
}

// The order is a contract with buildTabs: the position here is the index in the tab strip, so the
// labels and the object names there must stand in the same order.
const QList<EditorSidebarTab> kTabs{EditorSidebarTab::explorer, EditorSidebarTab::servers, EditorSidebarTab::github};

}  // namespace

// The explorer widget is handed over by the caller and becomes a child of the explorer page. With
// null, a stretch takes its room, so the buttons and favourites stay at the top.
EditorSidebar::EditorSidebar(QWidget* explorer, bool fill, QWidget* parent) : QWidget(parent), fill_(fill) {
  setObjectName(QStringLiteral("editor-sidebar"));
  auto* sides = new QHBoxLayout(this);
  sides->setContentsMargins(0, 0, 0, 0);
  sides->setSpacing(0);
  auto* ground = new Ground(false, this);
  column_ = ground;
  sides->addWidget(column_, 1);
  handle_ = new WidthHandle(this);
  sides->addWidget(handle_);

  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* tabBar = new Ground(true, column_);
  tabBar->setObjectName(QStringLiteral("editor-sidebar-tabs"));
  auto* tabRow = new QHBoxLayout(tabBar);
  tabRow->setContentsMargins(0, 0, 0, 1);
  tabScroll_ = new QScrollArea(tabBar);
  tabScroll_->setFrameShape(QFrame::NoFrame);
  tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tabScroll_->viewport()->setAutoFillBackground(false);
  tabRow->addWidget(tabScroll_, 1, Qt::AlignBottom);  // the underline sits on the bar's line
  column->addWidget(tabBar);
  voWatch(tabBar, [tabBar] { tabBar->setFixedHeight(editor::sidebarTabBarHeight(Vo::of(tabBar))); });

  pages_ = new QStackedWidget(column_);
  column->addWidget(pages_, 1);

  explorerPage_ = new QWidget(pages_);
  auto* explorerColumn = new QVBoxLayout(explorerPage_);
  explorerColumn->setContentsMargins(0, 0, 0, 0);
  explorerColumn->setSpacing(0);
  auto* actions = new Ground(true, explorerPage_);
  auto* actionRow = new QHBoxLayout(actions);
  // One more pixel at the bottom than on the other sides, for the line that this Ground draws
  // there.
  actionRow->setContentsMargins(editor::kSidebarPadding, editor::kSidebarPadding, editor::kSidebarPadding,
                                editor::kSidebarPadding + 1);
  actionRow->setSpacing(editor::kSidebarGap);
  auto* newFile = new VoButton(
      QString(), [this] { ignoringFailure(newEditorFile(this, ProviderScope::of(this))); }, VoButtonVariant::secondary,
      actions);
  newFile->setObjectName(QStringLiteral("editor-new-file"));
  newFile->setIcon(editorIcon(EditorIcon::newFile));
  newFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  followText(newFile, treeNewFile, &VoButton::setLabel);
  actionRow->addWidget(newFile, 1);
  auto* newFolder = new VoIconButton(
      editorIcon(EditorIcon::newFolder), QString(),
      [this] { ignoringFailure(newEditorFolder(this, ProviderScope::of(this))); }, actions);
  newFolder->setObjectName(QStringLiteral("editor-new-folder"));
  followText(newFolder, treeNewFolder, &VoIconButton::setTip);
  voWatch(newFolder, [newFolder] {
    const int side = editor::sidebarIconButton(Vo::of(newFolder));
    newFolder->setFixedSize(side, side);
  });
  actionRow->addWidget(newFolder);
  explorerColumn->addWidget(actions);
  explorerColumn->addWidget(new EditorFavoritesPanel(explorerPage_));
  if (explorer) {
    explorer->setParent(explorerPage_);
    explorerColumn->addWidget(explorer, 1);
  } else {
    explorerColumn->addStretch(1);
  }
  pages_->addWidget(explorerPage_);

  // The followers come after the pages, the scroll area and the handle are made, since their
  // callbacks use all of these.
  followLanguage(this, [this](const AppLocalizations&) { buildTabs(); });
  follow(this, editorSidebarTabProvider, [this](EditorSidebarTab tab) { showTab(tab); });
  follow(this, editorSidebarWidthProvider, [this](double) { applyWidth(); });
  // Run directly as well, because the edge line and the handle depend on fill_ even where there is
  // no scope to give a width.
  applyWidth();
}

void EditorSidebar::setFill(bool fill) {
  // The session view calls this on each resize, so an unchanged value must cost nothing.
  if (fill == fill_) return;
  fill_ = fill;
  applyWidth();
}

void EditorSidebar::buildTabs() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  QList<VoTab> tabs{VoTab{t.text(sidebarExplorer), {}}, VoTab{t.text(sidebarServers), {}},
                    VoTab{t.text(sidebarGithub), {}}};
  EditorSidebarTab current = EditorSidebarTab::explorer;
  // Read from the provider so that a strip rebuilt for another language keeps the chosen tab.
  // Without a scope the explorer is marked.
  if (ProviderScope::nearest(this)) current = ProviderScope::of(this).read(editorSidebarTabProvider)->value();
  tabs_ = new VoTabs(
      tabs, std::max<int>(0, kTabs.indexOf(current)),
      [this](int i) { ProviderScope::of(this).read(editorSidebarTabProvider)->set(kTabs.value(i)); }, true);
  tabs_->tab(0)->setObjectName(QStringLiteral("editor-sidebar-explorer"));
  tabs_->tab(1)->setObjectName(QStringLiteral("editor-sidebar-servers"));
  tabs_->tab(2)->setObjectName(QStringLiteral("editor-sidebar-github"));
  // QScrollArea deletes the widget it held before. By now tabs_ points to the new strip, so no
  // pointer to the old one is left behind.
  tabScroll_->setWidget(tabs_);  // the previous strip goes
  // Has to come after setWidget, which turns the automatic background of its widget on; set
  // earlier, it would be undone and the strip would cover the bar's colour.
  tabs_->setAutoFillBackground(false);
  tabScroll_->setFixedHeight(tabs_->sizeHint().height());
}

void EditorSidebar::showTab(EditorSidebarTab tab) {
  // The strip may not be built yet; buildTabs then reads the current tab itself, so nothing is
  // lost by skipping it.
  if (tabs_) tabs_->setIndex(std::max<int>(0, kTabs.indexOf(tab)));
  if (tab == EditorSidebarTab::servers) {
    // Made anew each time, so its filter starts empty.
    if (!servers_) {
      servers_ = new EditorServersPanel(pages_);
      pages_->addWidget(servers_);
    }
    pages_->setCurrentWidget(servers_);
    // Returns before the clean-up at the end, which would otherwise remove the panel that has just
    // been shown.
    return;
  }
  if (tab == EditorSidebarTab::github) {
    // Made when first shown, then kept with its account and filter while the sidebar lives.
    if (!github_) {
      github_ = new GithubPanel(pages_);
      pages_->addWidget(github_);
    }
    pages_->setCurrentWidget(github_);
  } else {
    pages_->setCurrentWidget(explorerPage_);
  }
  if (servers_) {
    // Later: a row of it may be what brought another tab.
    pages_->removeWidget(servers_);
    servers_->hide();
    servers_->deleteLater();
  }
  // Cleared at once although the deletion is still pending, so going back to the servers right
  // away makes a new panel instead of showing the dying one.
  servers_ = nullptr;
}

void EditorSidebar::applyWidth() {
  // The cast holds because the constructor makes column_ as a Ground; the member keeps it as a
  // plain widget.
  static_cast<Ground*>(column_)->setRightLine(!fill_);
  column_->layout()->setContentsMargins(0, 0, fill_ ? 0 : 1, 0);  // the line stays in sight
  handle_->setVisible(!fill_);
  if (fill_) {
    // setFixedWidth below sets both the minimum and the maximum, so both have to be released
    // before the layout can stretch the sidebar again.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    return;
  }
  if (!ProviderScope::nearest(this)) return;
  const double width = ProviderScope::of(this).read(editorSidebarWidthProvider)->value();
  // The stored width is a fraction and leaves the handle out. A width of 260.6 gives the column
  // 261 pixels, and the handle's own width is added to that.
  setFixedWidth(int(std::lround(width)) + editor::kSidebarHandle);
}

EditorSourcesPanel::EditorSourcesPanel(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  list_ = new EditorRowList(this);
  QScrollArea* scroll = sidebarScroll(list_, this);
  scroll->setObjectName(QStringLiteral("editor-sources"));
  column->addWidget(scroll);
  // A generic lambda, since the followed providers hand over values of different types. The value
  // is ignored: refresh reads all it needs from the state.
  auto changed = [this](const auto&) { refresh(); };
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  follow(this, editorLocalRecentsProvider, changed);
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void EditorSourcesPanel::refresh() {
  // Outside a scope there is no state to read, so the list stays as it is.
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& state = ProviderScope::of(this);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const bool local = *state.read(localEditorSupportedProvider);
  QList<EditorRowSpec> specs;
  specs << EditorRowSpec{
      .kind = EditorRowSpec::Kind::caption, .key = "editor-sources-caption", .title = t.text(openAFolder)};
  if (local) {
    specs << EditorRowSpec{.key = "editor-source-local",
                           .icon = editorIcon(EditorIcon::computer),
                           .title = t.text(localOpenFolder, {{"name", *state.read(localMachineNameProvider)}}),
                           .onTap = [this] { launch(openLocalFolderInEditor(this, ProviderScope::of(this))); }};
    // Recent folders belong to this computer, so they are listed just where local folders can be
    // opened, and their caption appears only when there is at least one.
    const QStringList recents = state.read(editorLocalRecentsProvider)->value();
    if (!recents.isEmpty()) {
      specs << EditorRowSpec{
          .kind = EditorRowSpec::Kind::caption, .key = "editor-recents-caption", .title = t.text(recentFolders)};
    }
    for (const QString& path : recents) {
      const QString name = SftpPaths::baseName(path);
      specs << EditorRowSpec{
          .key = "editor-recent-" + path,
          .icon = editorIcon(EditorIcon::folder),
          .title = name.isEmpty() ? path : name,
          .subtitle = path,
          .onTap = [this, path] { launch(openLocalFolderInEditor(this, ProviderScope::of(this), path)); }};
    }
  }
  const QList<HostItemPtr> hosts = hostsByLabel(vaultHosts(state));
  if (!hosts.isEmpty()) {
    specs << EditorRowSpec{
        .kind = EditorRowSpec::Kind::caption, .key = "editor-hosts-caption", .title = t.text(sidebarServers)};
  }
  for (const HostItemPtr& host : hosts) {
    specs << EditorRowSpec{.key = "editor-source-host-" + host->id(),
                           .icon = editorIcon(EditorIcon::server),
                           .title = host->label(),
                           .subtitle = host->address(),
                           .onTap = [this, host] { launch(openHostInEditor(this, ProviderScope::of(this), host)); }};
  }
  // Stands in only when there is nothing else to offer. Where local folders are supported, the row
  // that opens one is present even with an empty vault.
  if (!local && hosts.isEmpty()) {
    specs << EditorRowSpec{
        .kind = EditorRowSpec::Kind::note, .key = "editor-sources-empty", .title = t.text(noHostInVault)};
  }
  list_->setRows(specs);
}

EditorServersPanel::EditorServersPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("editor-servers-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, editor::kSidebarPadding, 0, 0);
  column->setSpacing(editor::kSidebarGap);
  filter_ = new VoTextField(VoTextFieldOptions{.onChanged =
                                                   [this](const QString& text) {
                                                     // The text is kept in a member, so a refresh caused
                                                     // by the vault or the language applies the same
                                                     // filter as the last keystroke.
                                                     query_ = text;
                                                     refresh();
                                                   },
                                               .dense = true},
                            this);
  filter_->setObjectName(QStringLiteral("editor-servers-filter"));
  followText(filter_, serversFilter, &VoTextField::setHint);
  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(editor::kSidebarPadding, 0, editor::kSidebarPadding, 0);
  filterRow->addWidget(filter_);
  column->addLayout(filterRow);
  list_ = new EditorRowList(this);
  QScrollArea* scroll = sidebarScroll(list_, this);
  scroll->setObjectName(QStringLiteral("editor-servers"));
  column->addWidget(scroll, 1);
  auto changed = [this](const auto&) { refresh(); };
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void EditorServersPanel::refresh() {
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& state = ProviderScope::of(this);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  QList<EditorRowSpec> specs;
  // The row for this computer belongs to no section and is not matched against the filter, so it
  // leaves as soon as something is typed. Spaces alone count as nothing typed.
  if (*state.read(localEditorSupportedProvider) && query_.trimmed().isEmpty()) {
    specs << EditorRowSpec{.key = "editor-servers-local",
                           .icon = editorIcon(EditorIcon::computer),
                           .title = *state.read(localMachineNameProvider),
                           .subtitle = t.text(thisComputer),
                           .onTap = [this] { launch(openLocalFolderInEditor(this, ProviderScope::of(this))); }};
  }
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  // Groups need the vault to be read. Without one both the groups and the hosts handed to
  // serverSections are empty.
  const QList<GroupItemPtr> groups =
      vault ? GroupOps(*vault, *state.read(clockProvider)).sortedGroups() : QList<GroupItemPtr>();
  const VoColors colors = Vo::of(this).colors;
  for (const ServerSection& section : serverSections(vaultHosts(state), groups, query_)) {
    // Hosts without a group get a section too. Its key is the bare prefix, with no id after it,
    // and its title is a translated text in place of a label.
    EditorRowSpec header{.kind = EditorRowSpec::Kind::header,
                         .key = "editor-servers-group-" + (section.group ? section.group->id() : QString()),
                         .title = section.group ? section.group->label() : t.text(noGroup)};
    // The dot is set when the group exists and has a colour; otherwise the header keeps its
    // default.
    if (section.group && section.group->color()) header.dot = groupColorOf(*section.group->color(), colors);
    specs << header;
    for (const HostItemPtr& host : section.hosts) {
      // The host pointer is copied into both callbacks, which keeps the item alive for as long as
      // the row can be tapped, even after the vault has changed.
      specs << EditorRowSpec{.key = "editor-server-" + host->id(),
                             .icon = editorIcon(EditorIcon::server),
                             .title = host->label(),
                             .subtitle = host->address(),
                             .onTap = [this, host] { launch(openHostInEditor(this, ProviderScope::of(this), host)); },
                             .onMenu = [this, host](QPoint at) { ignoringFailure(hostMenu(this, host, at)); }};
    }
  }
  list_->setRows(specs);
}

EditorFavoritesPanel::EditorFavoritesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("editor-favorites"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* body = new Ground(true, this);
  auto* inside = new QVBoxLayout(body);
  inside->setContentsMargins(0, 0, 0, 1);
  inside->setSpacing(0);
  // Placed outside the scroll area, so it stays in sight while the pins scroll. As it is not among
  // the list's rows, it cannot be dragged and does not count in dropIndex.
  auto* caption = new EditorSourceRow(body);
  caption->setObjectName(QStringLiteral("editor-favorites-caption"));
  followLanguage(caption, [caption](const AppLocalizations& t) {
    caption->setSpec(EditorRowSpec{
        .kind = EditorRowSpec::Kind::caption, .key = "editor-favorites-caption", .title = t.text(favourites)});
  });
  inside->addWidget(caption);
  list_ = new EditorRowList(body);
  scroll_ = sidebarScroll(list_, body);
  inside->addWidget(scroll_);
  column->addWidget(body);
  auto changed = [this](const auto&) { refresh(); };
  follow(this, editorFavoritesProvider, changed);
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void EditorFavoritesPanel::refresh() {
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& state = ProviderScope::of(this);
  const QList<EditorPin> pins = state.read(editorFavoritesProvider)->value();
  // With no pins the whole panel goes, caption included, and the explorer below moves up.
  setVisible(!pins.isEmpty());
  const QList<HostItemPtr> hosts = vaultHosts(state);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  QList<EditorRowSpec> specs;
  for (const EditorPin& pin : pins) {
    // Three cases follow. A pin without a host id is a folder of this computer, one whose host is
    // found opens on that host, and one whose host is not found is shown muted.
    const HostItemPtr host = hostOfPin(pin, hosts);
    EditorRowSpec spec{.key = "editor-pin-" + pin.key(),
                       .icon = editorIcon(pin.hostId ? EditorIcon::folder : EditorIcon::computer),
                       .title = pin.name(),
                       .subtitle = pinSubtitle(pin, host),
                       .muted = pin.hostId && !host};
    if (!pin.hostId) {
      // The path is captured by itself, as the pin is a reference into a list that ends with this
      // call.
      spec.onTap = [this, path = pin.path] { launch(openLocalFolderInEditor(this, ProviderScope::of(this), path)); };
    } else if (host) {
      spec.onTap = [this, host, path = pin.path] {
        launch(openHostInEditor(this, ProviderScope::of(this), host, path));
      };
    } else {
      spec.onTap = [] {};  // the host went: nothing to open, yet the row stays reachable for its menu
    }
    spec.onMenu = [this, pin, label = t.text(removeFromFavourites)](QPoint at) {
      // The coroutine gets its values as parameters, which are copied into its frame. Captures
      // would live in the lambda object, a temporary that is gone once the menu makes the
      // coroutine wait.
      ignoringFailure([](QWidget* context, EditorPin pin, QString label, QPoint at) -> QCoro::Task<void> {
        const LifetimeGuard guard = viewGuard(context);
        VoMenuEntries<QString> items;
        items.push_back(VoMenuItem<QString>{QStringLiteral("remove"), label});
        QCoro::Task<std::optional<QString>> choosing = showVoMenu(context, std::move(items), at);
        const std::optional<QString> choice = co_await std::move(choosing);
        // The panel can disappear while the menu is open, so the guard is asked before the context
        // is used to find the provider.
        if (!choice || guard.gone()) co_return;
        // The row is not removed here: this panel follows the favourites provider and builds its
        // list from the value found there.
        QCoro::Task<void> removing = ProviderScope::of(context).read(editorFavoritesProvider)->unpin(pin);
        co_await std::move(removing);
      }(this, pin, label, at));
    };
    specs << spec;
  }
  list_->setRows(specs);
  // Has to follow setRows, which may bring new rows. Qt keeps a filter once per object, so
  // installing it again on a row that stayed does no harm.
  for (EditorSourceRow* row : list_->rows()) row->installEventFilter(this);
  // As high as its pins, up to its bound; beyond, it scrolls.
  scroll_->setFixedHeight(std::min(editor::kFavoritesMaxHeight, list_->sizeHint().height()));
}

// Gives the slot before the first row whose middle lies below y, in the coordinates of list_. With
// rows 30 high from 0, the middles are at 14, 44 and 74: y = 40 gives 1, and y = 80 gives 3, the
// slot after the last. So the result runs from 0 to the number of rows, and an empty list gives 0.
int EditorFavoritesPanel::dropIndex(int y) const {
  const QList<EditorSourceRow*> rows = list_->rows();
  for (int i = 0; i < rows.size(); ++i) {
    if (y < rows[i]->geometry().center().y()) return i;
  }
  return int(rows.size());
}

// A row dragged (pressed, then moved) lands where it is dropped; no long press, no handle.
bool EditorFavoritesPanel::eventFilter(QObject* watched, QEvent* event) {
  auto* row = dynamic_cast<EditorSourceRow*>(watched);
  if (!row) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) break;
      // A press just marks a possible drag. If the row is not in the list, the index is -1, and
      // the moves that follow are then ignored.
      dragFrom_ = int(list_->rows().indexOf(row));
      pressedAt_ = press->globalPosition().toPoint();
      dragging_ = false;
      break;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      // Small jitters of a click must not count as a drag. The distance is the sum of both axes:
      // with a start distance of 10, a move of 6 across and 4 down is enough. Once begun, the drag
      // stays one even if the pointer returns to its start.
      if (dragFrom_ >= 0 &&
          (move->globalPosition().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        row->setCursor(Qt::ClosedHandCursor);
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      // Both values are copied before the members are reset, so that each way out of this case
      // leaves the filter ready for the next press.
      const bool dropped = dragging_;
      const int from = dragFrom_;
      dragFrom_ = -1;
      dragging_ = false;
      // Without a drag this is a plain click, which is left to the row.
      if (!dropped) break;
      row->unsetCursor();
      // The release is reported relative to the row that was pressed, so the global position is
      // mapped to the list, where dropIndex compares it with the rows' geometry.
      const QPoint at = list_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      // The slot is counted with the dragged row still in its old place, and may equal the number
      // of rows when it is dropped below the last one.
      const int to = dropIndex(at.y());
      ignoringFailure(ProviderScope::of(this).read(editorFavoritesProvider)->reorder(from, to));
      break;
    }
    default:
      break;
  }
  // The base class does not consume the event, so the row still receives its own presses, moves
  // and releases, which its tap and menu need.
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorindal
