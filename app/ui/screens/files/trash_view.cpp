/*
 * Shows the trash of a files service and carries out what the user asks of it. load() is the one
 * path by which data enters: it clears items_ and error_, awaits the listing, stores one of the
 * two, then has fillRows rebuild the rows and showState pick the face of the stacked layout.
 * Restoring, deleting and emptying await the service, tell the outcome in a toast and, on success,
 * load again instead of editing the list in place. Since the view may end during any wait, these
 * coroutines take a LifetimeGuard first and check it before touching members again.
 */
#include "ui/screens/files/trash_view.h"

#include "l10n/follow_text.h"
#include "ssh/files/failure_text.h"
#include "ui/screens/files/files_icons.h"
#include "ui/screens/files/files_texts.h"
#include "ui/theme/vo.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// The view's width from which rows show their date: at 420 it is there, at 419 it is hidden and
// the name gets the room.
constexpr int kDeletedColumnFrom = 420;

// One item of the trash: kind icon, name over its origin, size, date and its two actions.
class TrashRow : public QWidget {
 public:
  TrashRow(const TrashItem& item, QWidget* parent) : QWidget(parent), id_(item.id) {
    setObjectName("trash-row-" + item.id);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 4, 8, 4);
    line->setSpacing(8);
    const VoIcon icon = item.kind == TrashKind::directory ? files_icons::folder()
                        : item.kind == TrashKind::symlink ? files_icons::link()
                                                          : files_icons::file();
    line->addWidget(new VoIconView(
        icon, 15, [](const Vo& vo) { return vo.colors.inkMuted; }, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new VoText(
        item.name, [](const Vo& vo) { return vo.type.mono(); }, this);
    name->setObjectName(QStringLiteral("trash-name"));
    texts->addWidget(name);
    auto* origin = new VoText(
        item.originalPath.value_or(QString()), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, this);
    // An item without a known origin gets words instead of a path. They follow the language, while
    // a path is set once and stays.
    if (!item.originalPath) followText(origin, files_texts::unknownOrigin, &VoText::setText);
    origin->setObjectName(QStringLiteral("trash-origin"));
    texts->addWidget(origin);
    line->addLayout(texts, 1);
    auto* size = new VoText(
        QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, this);
    // The size is filled in for files alone; for directories and links the text stays empty, but
    // its fixed width still holds the column so that the dates line up.
    if (item.kind == TrashKind::file) {
      followLanguage(size,
                     [size, bytes = item.size](const AppLocalizations& t) { size->setText(humanSize(t, bytes)); });
    }
    size->setObjectName(QStringLiteral("trash-size"));
    size->setAlignment(Qt::AlignRight);
    size->setFixedWidth(72);
    line->addWidget(size);
    date_ = new VoText(
        shortDateTime(item.trashedAt.toLocalTime()), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); },
        this);
    date_->setObjectName(QStringLiteral("trash-date"));
    date_->setFixedWidth(100);
    line->addWidget(date_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    restore_ = followText(new VoIconButton(files_icons::restore(), QString(), {}, this), files_texts::restore,
                          &VoIconButton::setTip);
    restore_->setObjectName("trash-restore-" + item.id);
    forever_ = followText(new VoIconButton(files_icons::trashForever(), QString(), {}, this),
                          files_texts::deletePermanently, &VoIconButton::setTip);
    forever_->setObjectName("trash-forever-" + item.id);
    forever_->setDanger(true);
    for (VoIconButton* button : {restore_, forever_}) {
      button->setSide(26);
      button->setIconSize(15);
      actions->addWidget(button);
    }
    auto* holder = new QWidget(this);
    holder->setFixedWidth(76);
    holder->setLayout(actions);
    actions->setContentsMargins(0, 0, 0, 0);
    // Two buttons of 26 with a gap of 4 take 56 of the holder's 76 pixels; the stretch put in
    // front of them takes up the rest, so they sit at the right edge.
    actions->insertStretch(0, 1);
    line->addWidget(holder);
  }

  QString id() const { return id_; }
  VoIconButton* restoreButton() const { return restore_; }
  VoIconButton* foreverButton() const { return forever_; }
  void setShowDate(bool on) { date_->setVisible(on); }
  void setSelected(bool on) {
    selected_ = on;
    update();
  }
  // Set by fillRows after construction. Both callbacks may be empty, and mousePressEvent checks
  // them before the call.
  std::function<void(Qt::KeyboardModifiers)> onPress;
  std::function<void(QPoint)> onSecondary;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!selected_) return;
    QPainter painter(this);
    painter.fillRect(rect(), Vo::of(this).colors.selection());
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onPress) onPress(event->modifiers());
    if (event->button() == Qt::RightButton && onSecondary) onSecondary(event->globalPosition().toPoint());
    // Accepted whichever button it was, so the press doesn't travel on to the parent widgets.
    event->accept();
  }

 private:
  QString id_;
  VoText* date_ = nullptr;
  VoIconButton* restore_ = nullptr;
  VoIconButton* forever_ = nullptr;
  bool selected_ = false;
};

}  // namespace

TrashView::TrashView(std::shared_ptr<FilesService> browser, std::function<void()> onClose,
                     std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), browser_(std::move(browser)), onClose_(std::move(onClose)), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("trash-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("trash-header"));
  // paintEvent draws the line under the header from the same topBar() value, so the two must
  // change together.
  header->setFixedHeight(Vo::of(this).space.topBar());
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(8, 0, 12, 0);
  bar->setSpacing(8);
  auto* back = followText(new VoIconButton(files_icons::back(), QString(),
                                           [this] {
                                             if (onClose_) onClose_();
                                           }),
                          files_texts::files, &VoIconButton::setTip);
  back->setObjectName(QStringLiteral("trash-back"));
  bar->addWidget(back);
  bar->addWidget(new VoIconView(
      files_icons::trash(), 16, [](const Vo& vo) { return vo.colors.inkMuted; }, header));
  auto* title = followText(new VoText(
                               QString(), [](const Vo& vo) { return vo.type.bodyStrong(); }, header),
                           files_texts::trash, &VoText::setText);
  title->setObjectName(QStringLiteral("trash-title"));
  bar->addWidget(title, 1);
  count_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, header);
  count_->setObjectName(QStringLiteral("trash-count"));
  bar->addWidget(count_);
  empty_ = followText(new VoButton(QString(), {}, VoButtonVariant::secondary, header), files_texts::emptyTrash,
                      &VoButton::setLabel);
  empty_->setObjectName(QStringLiteral("trash-empty"));
  empty_->setSmall(!Vo::of(this).touch());
  bar->addWidget(empty_);
  column->addWidget(header);

  auto* bodyHolder = new QWidget(this);
  body_ = new QStackedLayout(bodyHolder);
  loading_ = followText(new VoSkeletonRows(5, std::nullopt, bodyHolder), files_texts::loading,
                        &VoSkeletonRows::setAccessibleName);
  errorHolder_ = new QWidget(bodyHolder);
  // Left empty here; showState puts a fresh error state into it whenever there is a failure to
  // show.
  new QVBoxLayout(errorHolder_);
  errorHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  auto* emptyState = new VoEmptyState({.title = QString(), .body = QString(), .compact = true}, bodyHolder);
  emptyState_ = emptyState;
  followLanguage(emptyState, [state = emptyState](const AppLocalizations& t) {
    state->setTexts(t.text(files_texts::trashIsEmpty), t.text(files_texts::trashIsEmptyBody));
  });
  emptyState_->setObjectName(QStringLiteral("trash-empty-state"));
  scroll_ = new QScrollArea(bodyHolder);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("trash-list"));
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // The stretch keeps a few rows at the top instead of spreading them over the height. fillRows
  // relies on it being the layout's last item.
  rows_->addStretch(1);
  scroll_->setWidget(list);
  for (QWidget* face : {loading_, errorHolder_, emptyState_, static_cast<QWidget*>(scroll_)}) body_->addWidget(face);
  column->addWidget(bodyHolder, 1);

  // A QCoro task starts at once and runs to its first suspension, so load() already uses the rows
  // layout and the faces here. It must stay after they are made.
  load();
  // The count and a failure say it again in another language.
  followLanguage(this, [this](const AppLocalizations&) { showState(); });
}

// Brings the count, the empty button and the visible face in line with items_ and error_. It
// changes neither of them, so it can run again at any time, as it does when the language changes.
void TrashView::showState() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const bool listed = items_ && !items_->isEmpty();
  count_->setVisible(listed);
  if (listed) count_->setText(t.text(files_texts::inTheTrash, {{"count", QString::number(items_->size())}}));
  // With nothing listed the button gets an empty function, so a press while loading, after a
  // failure or on an empty trash starts nothing.
  empty_->setOnPressed(listed ? std::function<void()>([this] { empty(); }) : std::function<void()>());
  // The failure is tested first because items_ is unset after a failed listing as well; tested the
  // other way round, a failure would look like loading.
  if (error_) {
    QLayout* holder = errorHolder_->layout();
    // The error state holds finished text, so the former one is deleted and a new one made in the
    // present language.
    while (QLayoutItem* item = holder->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    auto* state = new VoErrorState(
        t.text(files_texts::error), *error_, t.text(files_texts::retry), [this] { load(); }, errorHolder_);
    state->setObjectName(QStringLiteral("trash-error"));
    holder->addWidget(state);
    body_->setCurrentWidget(errorHolder_);
  } else if (!items_) {
    body_->setCurrentWidget(loading_);
  } else if (items_->isEmpty()) {
    body_->setCurrentWidget(emptyState_);
  } else {
    body_->setCurrentWidget(scroll_);
  }
}

void TrashView::fillRows() {
  // Takes rows from the front until one layout item is left, the stretch added in the constructor.
  while (rows_->count() > 1) {
    QLayoutItem* item = rows_->takeAt(0);
    delete item->widget();
    delete item;
  }
  // The widgets were just deleted, so their pointers must go before select or applyColumns walks
  // the list. This also holds when there are no items and the method ends here.
  rowWidgets_.clear();
  if (!items_) return;
  int index = 0;
  for (const TrashItem& item : *items_) {
    auto* row = new TrashRow(item, scroll_->widget());
    const LifetimeGuard guard = life_.guard();
    // The handlers hold a copy of the item, since a reload resets items_ and a reference into it
    // would dangle.
    row->restoreButton()->setOnPressed([this, guard, item] {
      if (!guard.gone()) restore(item);
    });
    row->foreverButton()->setOnPressed([this, guard, item] {
      if (!guard.gone()) deleteForever(item);
    });
    row->onPress = [this, guard, id = item.id](Qt::KeyboardModifiers modifiers) {
      if (!guard.gone()) select(id, modifiers);
    };
    row->onSecondary = [this, guard, item](QPoint position) {
      if (guard.gone()) return;
      // A right click on an unselected row selects that row alone before the menu opens; on a
      // selected one it leaves the selection as it is.
      if (!selection_.contains(item.id)) select(item.id, {});
      menu(item, position);
    };
    row->setSelected(selection_.contains(item.id));
    // Inserting at a rising index keeps the order of items_ and leaves the stretch behind the last
    // row.
    rows_->insertWidget(index++, row);
    rowWidgets_.append(row);
  }
  // New rows show their date by default, so the present width has to be applied to them without
  // waiting for a resize.
  applyColumns();
}

void TrashView::applyColumns() {
  for (QWidget* row : rowWidgets_) static_cast<TrashRow*>(row)->setShowDate(width() >= kDeletedColumnFrom);
}

void TrashView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyColumns();
}

void TrashView::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  const int line = vo.space.topBar();
  painter.fillRect(QRect(0, line - 1, width(), 1), vo.colors.line);
}

// Works out the selection from a click and repaints the rows. Control or Meta toggles one item,
// Shift takes a range from the anchor, and a plain click selects one item. Toggling and plain
// clicks move the anchor while Shift leaves it: with items a to e and the anchor on b, Shift on d
// selects b, c, d, and a further Shift on a selects a, b.
void TrashView::select(const QString& id, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
    // remove returns false when the id wasn't selected, and then it is inserted.
    if (!selection_.remove(id)) selection_.insert(id);
    anchor_ = id;
  } else if ((modifiers & Qt::ShiftModifier) && anchor_ && items_) {
    // The anchor is kept as an id, not an index, so both ends are looked up in the present list.
    // If either isn't found, the selection stays unchanged.
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < items_->size(); ++i) {
      if ((*items_)[i].id == *anchor_) from = i;
      if ((*items_)[i].id == id) to = i;
    }
    if (from >= 0 && to >= 0) {
      // The range replaces the earlier selection. min and max let the click lie above the anchor
      // as well as below it.
      selection_.clear();
      for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i) selection_.insert((*items_)[i].id);
    }
  } else {
    selection_ = {id};
    anchor_ = id;
  }
  for (QWidget* widget : rowWidgets_) {
    auto* row = static_cast<TrashRow*>(widget);
    row->setSelected(selection_.contains(row->id()));
  }
}

// Lists the trash anew. Both members are cleared first, which empties the rows and shows the
// loading face during the wait.
QCoro::Task<void> TrashView::load() {
  const LifetimeGuard guard = life_.guard();
  items_.reset();
  error_.reset();
  fillRows();
  showState();
  // The outcome waits in locals, as the members may no longer exist when the listing ends; they
  // are written after the guard check.
  std::optional<QList<TrashItem>> listed;
  std::optional<QString> failure;
  try {
    QCoro::Task<QList<TrashItem>> listing = browser_->listTrash();
    listed = co_await std::move(listing);
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  if (guard.gone()) co_return;
  items_ = listed;
  error_ = failure;
  // Drops selected ids that are no longer listed: with a and b selected and b and c listed, b
  // stays. A failed listing counts as empty and so clears the selection.
  QSet<QString> present;
  for (const TrashItem& item : items_.value_or(QList<TrashItem>())) present.insert(item.id);
  selection_.intersect(present);
  fillRows();
  showState();
}

// The item comes by value and lives in the coroutine's frame, so it outlasts the row and the list
// it was taken from. A failure ends in a toast and leaves the list as it stands.
QCoro::Task<void> TrashView::restore(TrashItem item) {
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<QString> restoring = browser_->restore(item.id);
    const QString path = co_await std::move(restoring);
    if (guard.gone()) co_return;
    const AppLocalizations& t = AppLocalizations::inEffect(this);
    VoToasts::show(this, item.originalPath ? t.text(files_texts::restoredTo, {{"path", path}})
                                           : t.text(files_texts::unknownOrigin));
  } catch (...) {
    if (!guard.gone()) VoToasts::show(this, failureText(std::current_exception()));
    co_return;
  }
  // The callback runs code of the owner, which may end this view, so the guard is asked once more
  // before the reload.
  if (onChanged_) onChanged_();
  if (guard.gone()) co_return;
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

// Asks first, then deletes. The question is a function of the language with the name copied into
// it, so it doesn't depend on the row while the dialog is open.
QCoro::Task<void> TrashView::deleteForever(TrashItem item) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<bool> asking = confirmVo(this, {wordsOf(files_texts::cancel), wordsOf(files_texts::deletePermanently),
                                              [name = item.name](const AppLocalizations& now) {
                                                return now.text(files_texts::deleteOneQuestion, {{"name", name}});
                                              }});
  const bool confirmed = co_await std::move(asking);
  // The wait for an answer can be long, so a yes counts only if the view is still there.
  if (!confirmed || guard.gone()) co_return;
  try {
    QCoro::Task<void> deleting = browser_->deleteFromTrash(item.id);
    co_await std::move(deleting);
    if (guard.gone()) co_return;
    VoToasts::show(this, AppLocalizations::inEffect(this).text(files_texts::deletedPermanently, {{"name", item.name}}));
  } catch (...) {
    if (!guard.gone()) VoToasts::show(this, failureText(std::current_exception()));
    co_return;
  }
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

// Empties the whole trash, whatever is selected, after a question that names the number of items
// and their total size.
QCoro::Task<void> TrashView::empty() {
  const LifetimeGuard guard = life_.guard();
  if (!items_ || items_->isEmpty()) co_return;
  // Count and total are taken before the dialog opens and copied into its text, since items_ may
  // be reset while it waits. Two items of 100 and 250 bytes are announced as 2 items and 350
  // bytes.
  qint64 total = 0;
  for (const TrashItem& item : *items_) total += item.size;
  QCoro::Task<bool> asking = confirmVo(
      this, {wordsOf(files_texts::cancel), wordsOf(files_texts::emptyTrash), wordsOf(files_texts::emptyTrash),
             [count = QString::number(items_->size()), total](const AppLocalizations& now) {
               return now.text(files_texts::emptyTrashBody, {{"count", count}, {"size", humanSize(now, total)}});
             }});
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  try {
    QCoro::Task<int> emptying = browser_->emptyTrash();
    // The toast gives the number the service reports, which can differ from the count in the
    // question if the trash changed meanwhile.
    const int removed = co_await std::move(emptying);
    if (guard.gone()) co_return;
    VoToasts::show(
        this, AppLocalizations::inEffect(this).text(files_texts::trashEmptied, {{"count", QString::number(removed)}}));
  } catch (...) {
    if (!guard.gone()) VoToasts::show(this, failureText(std::current_exception()));
    co_return;
  }
  if (onChanged_) onChanged_();
  if (guard.gone()) co_return;
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

// Opens the menu for one item and runs the chosen action on that item, not on the whole selection.
QCoro::Task<void> TrashView::menu(TrashItem item, QPoint globalPos) {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  VoMenuEntries<QString> entries;
  entries.push_back(
      VoMenuItem<QString>{QStringLiteral("restore"), t.text(files_texts::restore), files_icons::restore()});
  entries.push_back(std::nullopt);
  VoMenuItem<QString> forever{QStringLiteral("forever"), t.text(files_texts::deletePermanently),
                              files_icons::trashForever()};
  forever.danger = true;
  entries.push_back(forever);
  QCoro::Task<std::optional<QString>> choosing = showVoMenu<QString>(this, entries, globalPos);
  const std::optional<QString> choice = co_await std::move(choosing);
  // Closing the menu without a choice gives no value, and nothing is done.
  if (!choice || guard.gone()) co_return;
  // The strings must match the values of the entries above. All but "restore" lead to deletion, so
  // a further entry needs a branch of its own.
  if (*choice == QLatin1String("restore")) {
    QCoro::Task<void> restoring = restore(item);
    co_await std::move(restoring);
  } else {
    QCoro::Task<void> deleting = deleteForever(item);
    co_await std::move(deleting);
  }
}

}  // namespace quorindal
