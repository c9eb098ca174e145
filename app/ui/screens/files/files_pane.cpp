/*
 * Shows one session's remote files and passes what the user does to a FilesPaneController. Control
 * goes one way round: widgets call the controller, its state changes, and apply() brings the
 * widgets in line with the new state. The pane is also the controller's UI, so the controller asks
 * it for dialogs, toasts and the editor. Until a service exists, faces_ shows a plain message;
 * build() then adds the main face, and applyTrash() adds a trash face on demand. Full screen is
 * held by the nav state and comes back through setFullscreen(). Menus are coroutines that check
 * life_ after waiting.
 */
#include "ui/screens/files/files_pane.h"

#include "core/ignoring_failure.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_texts.h"

#include "core/file_name_text.h"
#include "l10n/follow_text.h"
#include "ssh/files/file_kinds.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/files/drop_confirm_dialog.h"
#include "ui/screens/files/entry_name_dialog.h"
#include "ui/screens/files/files_columns.h"
#include "ui/screens/files/files_crumbs.h"
#include "ui/screens/files/files_drop_area.h"
#include "ui/screens/files/files_icons.h"
#include "ui/screens/files/files_list.h"
#include "ui/screens/files/files_metrics.h"
#include "ui/screens/files/files_texts.h"
#include "ui/screens/files/move_dialog.h"
#include "ui/screens/files/permissions_dialog.h"
#include "ui/screens/files/transfers_footer.h"
#include "ui/screens/files/trash_view.h"
#include "ui/theme/brand_mark.h"
#include "ui/theme/file_glyphs.h"
#include "ui/theme/file_kind_icon.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorindal {

namespace {

VoTextStyle mutedMono(const Vo& vo) { return vo.type.mono(12, vo.colors.inkMuted); }

// The tip stays empty here because buildHeader() binds it to a text that follows the language, or
// applyHeader() sets it from the state.
VoIconButton* headerButton(const VoIcon& icon, const QString& name, std::function<void()> action, QWidget* parent) {
  auto* button = new VoIconButton(icon, QString(), std::move(action), parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

FilesPane::FilesPane(std::shared_ptr<TerminalSession> session, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("files-pane"));
  setFocusPolicy(Qt::StrongFocus);
  faces_ = new QStackedLayout(this);
  unavailable_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.bodyMuted(); }, this);
  unavailable_->setAlignment(Qt::AlignCenter);
  faces_->addWidget(unavailable_);
  followLanguage(this,
                 [this](const AppLocalizations& t) { unavailable_->setText(t.text(files_texts::noFileBrowsing)); });
  follow(this, sftpFactoryProvider, [this](const std::shared_ptr<SftpFactory>& factory) {
    // Made once, when the pane first reaches the engine; a rebuilt engine does not replace it.
    if (controller_ || !factory || !*factory) return;
    std::shared_ptr<FilesService> service;
    try {
      service = (*factory)(*session_);
    } catch (const std::exception&) {
      // A session the factory does not serve (a local terminal): the pane says so.
    }
    // After an exception the service is null and build() returns at once, so controller_ stays
    // null. The message face remains, and a later factory gets another try.
    build(std::move(service));
  });
}

// Ending life_ first makes the guards held by waiting menus and trash callbacks report that the
// pane is gone. The trash view and the controller go next, while the pane's widgets still exist.
// Nulling controller_ lets callbacks that test it stop early while the child widgets are
// destroyed.
FilesPane::~FilesPane() {
  life_.end();
  delete trash_;
  delete controller_;
  controller_ = nullptr;
}

void FilesPane::applyColumns() { list_->setColumns(filesColumns(texts(), Vo::of(list_))); }

// Runs to its end at most once, since the constructor's follower stops when controller_ is set.
// The controller comes first because the footer takes its service and the handlers call it; list_
// must exist before the columns, the drop actions and the crumbs, which take its drag origin.
// start() comes last.
void FilesPane::build(std::shared_ptr<FilesService> service) {
  if (!service) return;
  controller_ = new FilesPaneController(std::move(service), *this);
  main_ = new QWidget(this);
  main_->setObjectName(QStringLiteral("files-main"));
  auto* column = new QVBoxLayout(main_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  column->addWidget(buildPathBar());

  listFace_ = new QStackedWidget;
  errorHolder_ = new QWidget;
  new QVBoxLayout(errorHolder_);
  errorHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  loading_ = followText(new VoSkeletonRows(8), files_texts::loading, &QWidget::setAccessibleName);
  loading_->setObjectName(QStringLiteral("files-loading"));
  list_ = new FilesList;
  list_->setObjectName(QStringLiteral("files-list"));
  emptyHolder_ = new QWidget;
  new QVBoxLayout(emptyHolder_);
  emptyHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  // The empty face covers the list, so it offers a menu of its own for creating and uploading.
  emptyHolder_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(emptyHolder_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { emptySpaceMenu(emptyHolder_->mapToGlobal(at)); });
  for (QWidget* face : {errorHolder_, loading_, static_cast<QWidget*>(list_), emptyHolder_}) listFace_->addWidget(face);
  // Wraps the whole stack and not just the list, so desktop files can also be dropped while the
  // empty, loading or error face is shown.
  dropArea_ = new FilesDropArea(listFace_);
  column->addWidget(dropArea_, 1);
  column->addWidget(buildSelectionBar());
  column->addWidget(new TransfersFooter(controller_->sharedService(), main_));
  faces_->addWidget(main_);
  faces_->setCurrentWidget(main_);

  // The list.
  applyColumns();
  // The columns are made from the theme as well as from the texts, so they are set again when
  // either changes.
  voWatch(list_, [this] { applyColumns(); });
  // The path is the row's identity: selection, drag payload, highlight and rowRect() all use it to
  // find a row.
  list_->setIdOf([](const FileItem& e) { return e.path; });
  list_->setMultiSelect(true);
  list_->setLeading([](QPainter& painter, const QRectF& rect, const FileItem& e, const Vo& vo) {
    const FileKindInfo info = FileKinds::classify(e.name, e.isDir, e.isLink, e.modeText);
    // Centres a 15 pixel box in the cell: in a cell 24 wide it starts 4.5 from the left, and 7.5
    // is half its height.
    const QRectF box(rect.left() + (rect.width() - 15) / 2, rect.center().y() - 7.5, 15, 15);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The true combines the glyph's scaling with the translation above; without it the icon would
    // be drawn at the painter's origin.
    painter.setTransform(brandMarkTransform(box.size()), true);
    painter.fillPath(fileGlyphPath(fileKindGlyph(info.kind, false, false)), fileKindColor(info, vo.colors));
    painter.restore();
  });
  // The list reports the user's selection to the controller, and applyList() writes the
  // controller's selection back. The controller's copy is the one that counts.
  list_->setOnSelectionChanged([this](const QSet<QString>& selection) { controller_->setSelection(selection); });
  list_->setOnSort([this](const QString& column, bool ascending) { controller_->setSort(column, ascending); });
  list_->setOnOpen([this](const FileItem& entry) { controller_->activate(entry); });
  list_->setOnContextMenu([this](const FileItem& entry, QPoint at) { contextMenu(entry, at); });
  list_->setOnLongPress([this](const FileItem& entry, QPoint at) {
    if (Vo::of(this).touch()) contextMenu(entry, at);
  });

  // Drag and drop.
  FilesDropArea::Actions actions;
  actions.folderUnder = [this](QPoint at) -> std::optional<QString> {
    // The other faces have no rows, but the hidden list still holds its old ones and could answer
    // with a folder the user can't see.
    if (listFace_->currentWidget() != list_) return std::nullopt;
    const FileItem* under = list_->itemAt(list_->mapFrom(dropArea_, at));
    // A file row counts as no folder, so desktop files dropped on it go to onDesktopDrop without a
    // target folder.
    return under && under->isDir ? std::optional<QString>(under->path) : std::nullopt;
  };
  actions.accepts = [](const QStringList& payload, const QString& folder) {
    return FilesPaneController::acceptsDrop(payload, folder, true);
  };
  actions.onMove = [this](QStringList payload, QString folder) { controller_->moveInto(payload, folder); };
  actions.onDesktopDrop = [this](QList<DesktopDropItem> items, std::optional<QString> folder) {
    controller_->dropped(items, folder);
  };
  actions.onHighlight = [this](std::optional<QString> folder) { list_->setHighlighted(folder); };
  // The drop area and the crumbs get the origin of this list, so they take drags that started in
  // this pane and refuse those of another pane.
  actions.dragOrigin = list_->dragOrigin();
  dropArea_->setActions(std::move(actions));

  follow(this, navProvider, &NavController::state, [this](const NavState& state) {
    // The header button and Escape write to the nav state, and this is where the change arrives.
    // The pane never switches itself directly.
    setFullscreen(state.filesFullscreen);
    // The serial names the request to take. The controller reveals it only if takeFilesReveal()
    // agrees, so a request still present in the state is not blindly carried out at each change.
    if (state.filesReveal && ProviderScope::of(this).read(navProvider)->takeFilesReveal(state.filesReveal->serial))
      controller_->reveal(*state.filesReveal);
  });
  // The texts made from the state (columns, count, hints, empty and error states) are made
  // again in the new language; the rows, the selection, the scroll and what was typed stay.
  followLanguage(main_, [this](const AppLocalizations&) {
    // The error face is rebuilt only when its message differs from errorShown_. Clearing it forces
    // a rebuild, so the title and the retry button get the new words.
    errorShown_.clear();
    applyColumns();
    apply();
  });
  // Subscribed before start(), so the changes made by the first load reach apply().
  follow(this, controller_->state(), [this](const FilesPaneState&) { apply(); });
  controller_->start();
}

QWidget* FilesPane::buildHeader() {
  const Vo vo = Vo::of(this);
  auto* header = new QWidget(main_);
  header->setObjectName(QStringLiteral("files-header"));
  header->setFixedHeight(vo.space.topBar());
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(files::kHeaderLeft, 0, files::kHeaderRight, 0);
  row->setSpacing(files::kHeaderGap);
  auto* title = followText(new VoText(
                               QString(), [](const Vo& v) { return v.type.bodyStrong(); }, header),
                           files_texts::files, &VoText::setText);
  // The title keeps its width; the endpoint gives way on a narrow sheet.
  title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(title);
  row->addSpacing(files::kTitleGap);
  auto* endpoint = new VoText(session_->endpoint(), mutedMono, header);
  endpoint->setObjectName(QStringLiteral("files-endpoint"));
  endpoint->setMinimumWidth(0);
  endpoint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(endpoint, 1);
  const int side = files::headerButtonSide(vo);
  // The order counts twice: it is the order on screen, and the tips below address the first three
  // buttons by index.
  QList<VoIconButton*> buttons{
      headerButton(
          files_icons::upload(), "files-upload", [this] { controller_->uploadHere(); }, header),
      headerButton(
          files_icons::newFolder(), "files-new-folder", [this] { controller_->newFolder(); }, header),
      headerButton(
          files_icons::newFile(), "files-new-file", [this] { controller_->newFile(); }, header),
  };
  followText(buttons[0], files_texts::upload, &VoIconButton::setTip);
  followText(buttons[1], files_texts::newFolder, &VoIconButton::setTip);
  followText(buttons[2], files_texts::newFile, &VoIconButton::setTip);
  // The new value is worked out from the controller's state at the click, not from how the button
  // looks. applyHeader() then updates the icon.
  hidden_ = headerButton(
      VoGlyph::eyeOff, "files-hidden", [this] { controller_->setShowHidden(!controller_->current().showHidden); },
      header);
  followText(hidden_, files_texts::hiddenFiles, &VoIconButton::setTip);
  trashButton_ = headerButton(
      files_icons::trash(), "files-trash", [this] { controller_->setTrashView(true); }, header);
  followText(trashButton_, files_texts::trash, &VoIconButton::setTip);
  // A hidden placeholder that gives applyHeader() a badge to hide or replace on its first run.
  trashBadge_ = new VoBadge(QStringLiteral("0"), true, trashButton_);
  trashBadge_->setObjectName(QStringLiteral("files-trash-count"));
  trashBadge_->hide();
  auto* refresh = headerButton(
      files_icons::refresh(), "files-refresh", [this] { controller_->load(); }, header);
  followText(refresh, files_texts::refresh, &VoIconButton::setTip);
  fullscreenButton_ = headerButton(
      files_icons::fullScreen(), "files-fullscreen",
      [this] {
        // Asks the nav state for the opposite of the present mode. Without a scope or a container
        // the click does nothing.
        if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
          scope->container()->read(navProvider)->setFilesFullscreen(!fullscreen_);
      },
      header);
  // Hidden on touch, and also when setFullscreenOffered() was called with false before the header
  // was built.
  fullscreenButton_->setVisible(!vo.touch() && fullscreenOffered_);
  auto* close = headerButton(
      VoGlyph::close, "files-close",
      [this] {
        if (onClose_) onClose_();
      },
      header);
  followText(close, files_texts::close, &VoIconButton::setTip);
  buttons << hidden_ << trashButton_ << refresh << fullscreenButton_ << close;
  for (VoIconButton* button : buttons) {
    button->setSide(side);
    row->addWidget(button);
  }
  return header;
}

QWidget* FilesPane::buildPathBar() {
  const Vo vo = Vo::of(this);
  auto* bar = new QWidget(main_);
  bar->setObjectName(QStringLiteral("files-path-bar"));
  bar->setFixedHeight(files::pathBarHeight(vo));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(files::kPathBarSide, 0, files::kPathBarSide, 0);
  row->setSpacing(files::kPathBarGap);
  // Created without an action; applyCrumbs() sets one that depends on the path.
  up_ = followText(new VoIconButton(VoGlyph::arrowUp, QString(), {}, bar), files_texts::parentFolder,
                   &VoIconButton::setTip);
  up_->setObjectName(QStringLiteral("files-up"));
  up_->setSide(vo.space.controlSmall());
  row->addWidget(up_);

  // Holds the crumbs and the path field as two faces of one place. applyCrumbs() picks the face
  // from editingPath.
  pathFace_ = new QStackedWidget(bar);
  crumbScroll_ = new QScrollArea(pathFace_);
  crumbScroll_->setObjectName(QStringLiteral("files-path"));
  crumbScroll_->setFrameShape(QFrame::NoFrame);
  crumbScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  crumbScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  crumbScroll_->setWidgetResizable(true);
  crumbs_ = new QWidget;
  auto* crumbRow = new QHBoxLayout(crumbs_);
  crumbRow->setContentsMargins(0, 0, 0, 0);
  crumbRow->setSpacing(0);
  crumbScroll_->setWidget(crumbs_);
  // The bar's own background shows through the crumbs.
  voClearScrollBackground(crumbScroll_);
  // Scrolled to the end whenever the crumbs change, so the current folder stays in view.
  connect(crumbScroll_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int max) { crumbScroll_->horizontalScrollBar()->setValue(max); });
  pathFace_->addWidget(crumbScroll_);
  VoTextFieldOptions pathOptions;
  pathOptions.mono = true;
  pathOptions.dense = true;
  pathOptions.onSubmitted = [this](const QString& text) {
    const QString wanted = text.trimmed();
    // Emptied before submitting, so that applyCrumbs() fills in the pane's path if the field is
    // still open. Blank input is passed on as an empty string and leaves the field alone.
    if (!wanted.isEmpty()) pathField_->setText(QString());
    controller_->submitPath(wanted);
  };
  pathField_ = followText(new VoTextField(pathOptions, pathFace_), files_texts::pathHint, &VoTextField::setHint);
  pathField_->setObjectName(QStringLiteral("files-path-field"));
  pathFace_->addWidget(pathField_);
  row->addWidget(pathFace_, 1);

  pathEdit_ = followText(new VoIconButton(
                             files_icons::pencil(), QString(),
                             [this] { controller_->setEditingPath(!controller_->current().editingPath); }, bar),
                         files_texts::goToPath, &VoIconButton::setTip);
  pathEdit_->setObjectName(QStringLiteral("files-path-edit"));
  pathEdit_->setSide(vo.space.controlSmall());
  row->addWidget(pathEdit_);

  VoTextFieldOptions filterOptions;
  filterOptions.dense = true;
  filterOptions.onChanged = [this](const QString& text) { controller_->setFilter(text); };
  // An icon inside the filter field. It has no action yet, as applyCrumbs() turns it into a clear
  // button while a filter is set.
  filterClear_ = new VoIconButton(files_icons::filter(), QString(), {});
  filterClear_->setObjectName(QStringLiteral("files-filter-clear"));
  filterClear_->setSide(files::kFilterClearSide);
  filterClear_->setIconSize(files::kFilterClearIcon);
  filterOptions.suffix = filterClear_;
  filter_ = followText(new VoTextField(filterOptions, bar), files_texts::filter, &VoTextField::setHint);
  filter_->setObjectName(QStringLiteral("files-filter"));
  filter_->setFixedWidth(files::kFilterWidth);
  row->addWidget(filter_);
  return bar;
}

QWidget* FilesPane::buildSelectionBar() {
  selectionBar_ = new QWidget(main_);
  selectionBar_->setObjectName(QStringLiteral("files-selection"));
  auto* row = new QHBoxLayout(selectionBar_);
  row->setContentsMargins(files::kSelectionBarLeft, files::kSelectionBarVertical, files::kSelectionBarRight,
                          files::kSelectionBarVertical);
  row->setSpacing(files::kSelectionBarGap);
  selectedCount_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.small(); }, selectionBar_);
  selectedCount_->setObjectName(QStringLiteral("files-selected-count"));
  row->addWidget(selectedCount_, 1);
  // Gets its action in applySelectionBar(), because it depends on whether the selection holds a
  // file.
  downloadSelected_ = new VoIconButton(files_icons::download(), QString(), {}, selectionBar_);
  downloadSelected_->setObjectName(QStringLiteral("files-selection-download"));
  auto* move = new VoIconButton(
      files_icons::move(), QString(),
      [this] {
        // The paths are collected at the click, so they match the selection of that moment and not
        // the one at build time.
        QStringList paths;
        for (const FileItem& entry : controller_->selectedEntries()) paths.append(entry.path);
        controller_->moveTo(paths);
      },
      selectionBar_);
  move->setObjectName(QStringLiteral("files-selection-move"));
  auto* trash = new VoIconButton(
      files_icons::trash(), QString(), [this] { controller_->toTrash(controller_->selectedEntries()); }, selectionBar_);
  trash->setObjectName(QStringLiteral("files-selection-trash"));
  auto* forever = new VoIconButton(
      files_icons::trashForever(), QString(), [this] { controller_->deleteForever(controller_->selectedEntries()); },
      selectionBar_);
  forever->setObjectName(QStringLiteral("files-selection-forever"));
  forever->setDanger(true);
  auto* clear = new VoIconButton(
      VoGlyph::close, QString(), [this] { controller_->setSelection({}); }, selectionBar_);
  clear->setObjectName(QStringLiteral("files-selection-clear"));
  // Pairs each button with its tip, and the order of the pairs is the order in the bar. A new
  // button has to be added here to get its tip, its size and its place.
  const std::pair<VoIconButton*, const Text&> tips[] = {{downloadSelected_, files_texts::download},
                                                        {move, files_texts::moveTo},
                                                        {trash, files_texts::moveToTrash},
                                                        {forever, files_texts::deletePermanently},
                                                        {clear, files_texts::clearSelection}};
  for (const auto& [button, tip] : tips) {
    followText(button, tip, &VoIconButton::setTip);
    button->setSide(files::kSelectionButtonSide);
    row->addWidget(button);
  }
  return selectionBar_;
}

// --- Showing the controller's state

void FilesPane::apply() {
  // Brings the widgets in line with the state. It runs after each state change, so the steps
  // compare with what is shown before they do costly work or disturb what the user is typing.
  if (!controller_) return;
  applyTrash();
  applyHeader();
  applyCrumbs();
  applyList();
  applySelectionBar();
}

void FilesPane::applyHeader() {
  const bool on = controller_->current().showHidden;
  hidden_->setActive(on);
  hidden_->setIcon(on ? VoGlyph::eye : VoGlyph::eyeOff);
  const int count = controller_->current().trashCount;
  trashBadge_->setVisible(count > 0);
  if (count > 0) {
    // The number is given at construction, so a new count means a new badge. With a count of 0 the
    // old one is just hidden.
    delete trashBadge_;
    trashBadge_ = new VoBadge(QString::number(count), true, trashButton_);
    trashBadge_->setObjectName(QStringLiteral("files-trash-count"));
    trashBadge_->setProperty("count", count);
    const QSize size = trashBadge_->sizeHint();
    // For a button 28 wide and a badge 16 wide, x is 28 - 16 + 4 = 16: the badge ends 4 pixels
    // past the button's right edge and starts 2 above its top.
    trashBadge_->setGeometry(trashButton_->width() - size.width() + 4, -2, size.width(), size.height());
    trashBadge_->show();
  }
  fullscreenButton_->setActive(fullscreen_);
  fullscreenButton_->setIcon(fullscreen_ ? files_icons::exitFullScreen() : files_icons::fullScreen());
  // Set here and not bound with followText(), since the text depends on the mode. A language
  // change runs apply() and so reaches this line too.
  fullscreenButton_->setTip(texts().text(fullscreen_ ? files_texts::exitFullScreen : files_texts::fullScreen));
}

void FilesPane::applyCrumbs() {
  const QString path = controller_->current().path;
  // The root has no parent, so there the button gets an empty action.
  up_->setOnPressed(path == QLatin1String("/") ? std::function<void()>()
                                               : std::function<void()>([this] { controller_->up(); }));
  const bool editing = controller_->current().editingPath;
  // Done only on the switch to the field. Later runs of apply() must not overwrite what is being
  // typed, select it again or take the focus.
  if (editing && pathFace_->currentWidget() != pathField_) {
    pathFace_->setCurrentWidget(pathField_);
    pathField_->setText(path);
    pathField_->editor()->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(pathField_->editor())) line->selectAll();
  } else if (!editing && pathFace_->currentWidget() != crumbScroll_) {
    pathFace_->setCurrentWidget(crumbScroll_);
  }
  // Fills the field again after onSubmitted has emptied it. With /var submitted and editing still
  // on, the field then shows the path the pane is really at.
  if (editing && pathField_->text().isEmpty()) pathField_->setText(path);
  pathEdit_->setIcon(editing ? VoIcon(VoGlyph::close) : files_icons::pencil());

  const bool filtering = !controller_->current().filter.isEmpty();
  filterClear_->setIcon(filtering ? VoIcon(VoGlyph::close) : files_icons::filter());
  filterClear_->setTip(filtering ? texts().text(files_texts::cancel) : QString());
  // An empty action while nothing is filtered, when the icon is a mere sign. Clearing tells the
  // controller directly, so it does not depend on the field reporting a change made by setText().
  filterClear_->setOnPressed(filtering ? std::function<void()>([this] {
    filter_->setText(QString());
    controller_->setFilter(QString());
  })
                                       : std::function<void()>());

  // State changes such as a new selection keep the path, and then the crumbs stay as they are. A
  // count of 0 means they have not been built yet.
  if (crumbsFor_ == path && crumbs_->layout()->count() > 0) return;
  crumbsFor_ = path;
  QLayout* row = crumbs_->layout();
  // takeAt() hands over the layout item, and deleting that does not delete its widget, so both are
  // deleted.
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The root is put first and skipped in the loop, so it appears once whether or not ancestors()
  // returns it. If that returns /, /var and /var/log, the crumbs are /, var and log.
  QStringList folders{QStringLiteral("/")};
  for (const QString& folder : SftpPaths::ancestors(path)) {
    if (folder != QLatin1String("/")) folders.append(folder);
  }
  for (const QString& folder : folders) {
    // A chevron precedes each crumb but the root, so there is none at either end.
    if (folder != QLatin1String("/")) row->addWidget(new FilesCrumbChevron(crumbs_));
    const bool current = folder == SftpPaths::normalize(path);
    auto* crumb = new FilesCrumb(
        folder, folder == QLatin1String("/") ? folder : shownFileName(SftpPaths::baseName(folder)), current, crumbs_);
    // The crumb of the shown folder leads nowhere and gets no tap. The folder is captured by value
    // because the loop's variable is gone when the tap comes.
    if (!current) crumb->setOnTap([this, folder] { controller_->go(folder); });
    crumb->accepts = [folder](const QStringList& payload) {
      // The same test as for the folder rows, but with false as its last argument where build()
      // passes true.
      return FilesPaneController::acceptsDrop(payload, folder, false);
    };
    crumb->onMove = [this, folder](QStringList payload) { controller_->moveInto(payload, folder); };
    crumb->dragOrigin = list_->dragOrigin();
    row->addWidget(crumb);
  }
  // Takes up the spare width, so short paths stay at the left. The cast holds because
  // buildPathBar() made this layout a QHBoxLayout.
  static_cast<QHBoxLayout*>(row)->addStretch(1);
}

void FilesPane::applyList() {
  const AppLocalizations& t = texts();
  dropArea_->setHintPath(t.text(files_texts::dropHint, {{"path", controller_->current().path}}));
  // An error wins over entries that may still be there from an earlier load, and missing entries
  // mean loading. Only after both tests is the list filled.
  if (controller_->current().error) {
    // Keeps the same error widget across unrelated state changes, so its retry button is not
    // replaced while someone is using it.
    if (errorShown_ != *controller_->current().error || listFace_->currentWidget() != errorHolder_) {
      errorShown_ = *controller_->current().error;
      QLayout* holder = errorHolder_->layout();
      while (QLayoutItem* item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
      }
      auto* state = new VoErrorState(t.text(files_texts::error), errorShown_, t.text(files_texts::retry),
                                     [this] { controller_->load(); });
      state->setObjectName(QStringLiteral("files-error"));
      holder->addWidget(state);
    }
    listFace_->setCurrentWidget(errorHolder_);
    return;
  }
  errorShown_.clear();
  // No value means not loaded yet; an empty list is a loaded folder without entries and is handled
  // further down.
  if (!controller_->current().entries) {
    listFace_->setCurrentWidget(loading_);
    return;
  }
  // The list holds every loaded entry, sorted once per listing and sort; the filter and the
  // hidden-files switch only hide rows, so a keystroke never sorts ten thousand rows again.
  const bool newListing = listedSerial_ != controller_->current().listing;
  if (newListing) {
    listedSerial_ = controller_->current().listing;
    const QList<FileItem>& loaded = *controller_->current().entries;
    list_->setGroups({VoListGroup<FileItem>{QStringLiteral("entries"), QString(),
                                            std::vector<FileItem>(loaded.begin(), loaded.end())}});
  }
  const std::pair<QString, bool> filter{controller_->current().filter, controller_->current().showHidden};
  // New rows need the test applied even if the filter is the same as before. Otherwise it is set
  // again only when the text or the hidden-files switch changed.
  if (newListing || filter != filteredBy_) {
    filteredBy_ = filter;
    list_->setRowFilter(controller_->visibleTest());
  }
  // Compared first, because a sort chosen in the list comes back here through the controller and
  // must not be done a second time.
  if (list_->sortColumnId() != controller_->current().sortColumn ||
      list_->sortIsAscending() != controller_->current().sortAscending)
    list_->setSort(controller_->current().sortColumn, controller_->current().sortAscending);
  list_->setSelected(controller_->current().selection);
  // Counts what is left after the filter. Without a filter text the folder is called empty; with
  // one, the message says that nothing matched.
  if (list_->entries().empty()) {
    const QString title =
        t.text(controller_->current().filter.isEmpty() ? files_texts::emptyFolder : files_texts::noResult);
    if (emptyShown_ != title) {
      emptyShown_ = title;
      QLayout* holder = emptyHolder_->layout();
      while (QLayoutItem* item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
      }
      auto* state = new VoEmptyState({.title = title});
      state->setObjectName(QStringLiteral("files-empty"));
      // Lets a right click pass through to emptyHolder_, which has the context menu.
      state->setAttribute(Qt::WA_TransparentForMouseEvents);
      holder->addWidget(state);
    }
    listFace_->setCurrentWidget(emptyHolder_);
    return;
  }
  emptyShown_.clear();
  // On touch the list gets no payload, which keeps mousePressEvent() from remembering a row and so
  // prevents drags.
  list_->setPayload(Vo::of(this).touch() ? std::function<QStringList(const QString&)>()
                                         : [this](const QString& row) { return controller_->dragPayload(row); });
  listFace_->setCurrentWidget(list_);
}

void FilesPane::applySelectionBar() {
  const QList<FileItem> selected = controller_->selectedEntries();
  selectionBar_->setVisible(!selected.isEmpty());
  if (selected.isEmpty()) return;
  selectedCount_->setText(texts().text(files_texts::selected, {{"count", QString::number(selected.size())}}));
  // One file is enough. With two files and a folder selected, all three are passed to download();
  // with folders alone the button has no action.
  const bool anyFile = std::any_of(selected.begin(), selected.end(), [](const FileItem& e) { return !e.isDir; });
  downloadSelected_->setOnPressed(
      anyFile ? std::function<void()>([this] { controller_->download(controller_->selectedEntries()); })
              : std::function<void()>());
}

void FilesPane::applyTrash() {
  if (controller_->current().trashView && !trash_) {
    // The callbacks are held by the trash view and may run late. They ask the guard first, since
    // reading controller_ of a destroyed pane would already be an error.
    const LifetimeGuard guard = life_.guard();
    trash_ = new TrashView(
        controller_->sharedService(),
        [this, guard] {
          if (!guard.gone() && controller_) controller_->setTrashView(false);
        },
        [this, guard] {
          if (!guard.gone() && controller_) controller_->load();
        },
        this);
    faces_->addWidget(trash_);
    faces_->setCurrentWidget(trash_);
  } else if (!controller_->current().trashView && trash_) {
    faces_->setCurrentWidget(main_);
    // Dropped after the current event: the back button that asked for it is still on the stack.
    trash_->hide();
    trash_->deleteLater();
    // Nulled at once although the view still exists for a moment: the next apply() can then make a
    // new view, and the destructor does not delete the old one a second time.
    trash_ = nullptr;
  }
}

void FilesPane::setFullscreenOffered(bool offered) {
  fullscreenOffered_ = offered;
  // May be called before build() has made the button; buildHeader() then reads the stored flag.
  if (fullscreenButton_) fullscreenButton_->setVisible(!Vo::of(this).touch() && offered);
  // Withdrawing the offer ends full screen. Offering it again does not bring it back, as
  // fullscreen_ is false by then and a new request is needed.
  setFullscreen(fullscreen_);
}

void FilesPane::setFullscreen(bool on) {
  fullscreen_ = on && fullscreenOffered_;
  // The pane needs the keyboard focus for Escape to reach keyPressEvent(). A hidden pane takes it
  // later, in showEvent().
  if (on && isVisible()) setFocus();
  if (controller_) applyHeader();
}

// --- Menus

QCoro::Task<void> FilesPane::contextMenu(FileItem entry, QPoint globalPos) {
  // Made before the wait, because the pane may be destroyed while the menu is open. The entry is a
  // parameter by value, so the coroutine keeps its own copy when the list reloads.
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = texts();
  struct Item {
    const Text* label;
    VoIcon icon;
    bool danger = false;
  };
  // Gives each id its label and icon, while the controller decides which ids appear and in what
  // order.
  const QHash<QString, Item> items{
      {"open", {&files_texts::open, files_icons::folder()}},
      {"edit_folder", {&editor_texts::openFolderInEditorItem, files_icons::folder()}},
      {"edit", {&editor_texts::openFile, files_icons::file()}},
      {"edit_with_folder", {&editor_texts::openWithFolder, files_icons::file()}},
      {"download", {&files_texts::download, files_icons::download()}},
      {"rename", {&files_texts::rename, files_icons::rename()}},
      {"move", {&files_texts::moveTo, files_icons::move()}},
      {"duplicate", {&files_texts::duplicate, VoGlyph::copy}},
      {"copy_path", {&files_texts::copyPath, files_icons::link()}},
      {"perm", {&files_texts::permissionsItem, files_icons::padlock()}},
      {"owner", {&files_texts::ownerItem, files_icons::person()}},
      {"trash", {&files_texts::moveToTrash, files_icons::trash()}},
      {"forever", {&files_texts::deletePermanently, files_icons::trashForever(), true}},
  };
  VoMenuEntries<QString> entries;
  for (const std::optional<QString>& id : controller_->entryMenuIds(entry)) {
    if (!id) {
      entries.push_back(std::nullopt);
      continue;
    }
    // The label is dereferenced on the next line, so each id that entryMenuIds() can return needs
    // a row in the table above. An unknown id would give a default item with a null label.
    const Item& item = items[*id];
    VoMenuItem<QString> row{*id, t.text(*item.label), item.icon};
    row.danger = item.danger;
    entries.push_back(row);
  }
  QCoro::Task<std::optional<QString>> choosing = showVoMenu<QString>(this, entries, globalPos);
  const std::optional<QString> choice = co_await std::move(choosing);
  // The order matters: no choice ends it at once, and the guard must be asked before controller_,
  // which is a member of a pane that may be gone.
  if (!choice || guard.gone() || !controller_) co_return;
  QCoro::Task<void> running = controller_->runEntryMenu(*choice, entry);
  co_await std::move(running);
}

QCoro::Task<void> FilesPane::emptySpaceMenu(QPoint globalPos) {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = texts();
  VoMenuEntries<QString> entries;
  entries.push_back(VoMenuItem<QString>{"folder", t.text(files_texts::newFolder), files_icons::newFolder()});
  entries.push_back(VoMenuItem<QString>{"file", t.text(files_texts::newFile), files_icons::newFile()});
  entries.push_back(VoMenuItem<QString>{"upload", t.text(files_texts::upload), files_icons::upload()});
  // An entry without a value separates the creating actions from refresh, as in contextMenu().
  entries.push_back(std::nullopt);
  entries.push_back(VoMenuItem<QString>{"refresh", t.text(files_texts::refresh), files_icons::refresh()});
  QCoro::Task<std::optional<QString>> choosing = showVoMenu<QString>(this, entries, globalPos);
  const std::optional<QString> choice = co_await std::move(choosing);
  // The pane may have been destroyed while the menu was open, so the guard comes before the member
  // here as well.
  if (!choice || guard.gone() || !controller_) co_return;
  if (*choice == QLatin1String("folder")) controller_->newFolder();
  if (*choice == QLatin1String("file")) controller_->newFile();
  if (*choice == QLatin1String("upload")) controller_->uploadHere();
  if (*choice == QLatin1String("refresh")) controller_->load();
}

// --- FilesPaneUi

const AppLocalizations& FilesPane::texts() const { return AppLocalizations::inEffect(this); }

QCoro::Task<std::optional<QString>> FilesPane::askEntryName(const Text& title, QString initial) {
  // The namespace is needed: inside the class the plain name finds this method, not the free
  // function. The same holds for askFileName() and openInEditor().
  return quorindal::askEntryName(this, title, std::move(initial));
}

QCoro::Task<std::optional<QString>> FilesPane::askFileName(const Text& title) {
  return quorindal::askFileName(this, title);
}

QCoro::Task<std::optional<QString>> FilesPane::askMoveFolder(int count, QSet<QString> sources, QString start) {
  // The dialog shares the controller's service and so browses the same host as the pane.
  return showMoveDialog(this, controller_->sharedService(), count, std::move(sources), std::move(start));
}

QCoro::Task<std::optional<PermissionsChoice>> FilesPane::askPermissions(FileItem item) {
  return showPermissionsDialog(this, std::move(item));
}

QCoro::Task<std::optional<OwnerChoice>> FilesPane::askOwner(FileItem item) {
  return showOwnerDialog(this, std::move(item));
}

QCoro::Task<bool> FilesPane::confirm(Words title, std::optional<Words> body, Words confirmLabel) {
  // The cancel label is fixed here, while the caller supplies the other words. They are passed as
  // Words and not as finished strings.
  return confirmVo(this, {wordsOf(files_texts::cancel), std::move(confirmLabel), std::move(title), std::move(body)},
                   true);
}

QCoro::Task<std::optional<DropChoice>> FilesPane::askDrop(QString destination, QSet<QString> existingNames,
                                                          QList<DropFileSummary> files) {
  return showDropConfirmDialog(this, std::move(destination), std::move(existingNames), std::move(files));
}

void FilesPane::toast(const QString& message) { VoToasts::show(this, message); }

void FilesPane::copyText(const QString& text) { voCopyText(text); }

void FilesPane::openInEditor(const QString& path, EditorOpening how) {
  ProviderContainer& state = ProviderScope::of(this);
  if (how == EditorOpening::folder) {
    ignoringFailure(openFolderInEditor(this, state, path, session_));
    return;
  }
  // Wraps the task in one without a result, so the returned editor session is dropped here. The
  // task is a parameter, not a capture: parameters live in the coroutine's frame, while captures
  // would vanish with the temporary lambda at its first suspension.
  ignoringFailure([](QCoro::Task<EditorSessionPtr> opening) -> QCoro::Task<void> {
    co_await std::move(opening);
  }(quorindal::openInEditor(this, state, session_, path, std::nullopt, how == EditorOpening::file)));
}

// --- Events

void FilesPane::keyPressEvent(QKeyEvent* event) {
  // Escape leaves full screen, and only there.
  if (fullscreen_ && event->key() == Qt::Key_Escape) {
    // Changes the nav state, and the pane leaves full screen when that change comes back to
    // setFullscreen().
    if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
      scope->container()->read(navProvider)->setFilesFullscreen(false);
    // Accepted so that the same Escape does not travel on to a parent widget.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FilesPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Vo vo = Vo::of(this);
  painter.fillRect(rect(), vo.colors.surface);
  // The message and trash faces have no header or path bar, so they get just the background.
  if (!main_ || faces_->currentWidget() != main_) return;
  // Lines under the header and the path bar.
  const int header = vo.space.topBar();
  const int pathBar = files::pathBarHeight(vo);
  // The positions follow from the fixed heights set in buildHeader() and buildPathBar(). With 48
  // and 38 the lines lie at y 47 and 85, the last pixel row of each bar.
  painter.fillRect(QRect(0, header - 1, width(), 1), vo.colors.line);
  painter.fillRect(QRect(0, header + pathBar - 1, width(), 1), vo.colors.line);
  if (selectionBar_ && selectionBar_->isVisible()) {
    // The selection bar's place depends on the layout below the list, so its top edge is mapped
    // from the widget and not calculated.
    painter.fillRect(QRect(0, selectionBar_->mapTo(this, QPoint(0, 0)).y(), width(), 1), vo.colors.line);
  }
}

void FilesPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Makes up for the focus that setFullscreen() does not take while the pane is hidden.
  if (fullscreen_) setFocus();
}

}  // namespace quorindal
