/*
 * Shows the vault's groups in a sheet or full page where they can be reordered, and runs the popup
 * menus for groups. The vault is the source: each revision calls refresh(), which reads the sorted
 * groups and the host counts and reuses or remakes the rows. A drop goes to reorder(), which holds
 * the dropped order in pending_ while it is being stored, so a refresh in between keeps showing
 * it. Row callbacks keep only the group's id and look it up in shown_ when they run. The menu
 * coroutines wait for a choice, then check that their view still exists before they act on it.
 */
#include "ui/screens/parc/hosts/groups_manager.h"

#include "core/lifetime.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/hosts/group_editor.h"
#include "ui/screens/parc/hosts/groups_texts.h"
#include "ui/screens/parc/inspector_host.h"
#include "ui/screens/parc/parc_icons.h"
#include "ui/screens/parc/parc_metrics.h"
#include "ui/screens/parc/reorder_column.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/group_dot.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "vault/group_ops.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

using namespace groups_texts;

namespace {

// Resolves the text once, for the language in effect at the widget. That is enough for menu
// entries, which are built anew each time a menu opens.
QString groupsManagerText(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// The button's bottom left corner in global coordinates: for a height of 32 it maps the local
// point (0, 32), so a menu placed there starts right under the button.
QPoint belowLeftOfButton(const QWidget* widget) { return widget->mapToGlobal(QPoint(0, widget->height())); }

// The marker of a row: the group's dot, or an empty circle.
QWidget* markerOf(std::optional<GroupColor> color) {
  if (color) return new GroupDot(color, 8);
  return new VoIconView(parcIcon(ParcIcon::circle), 8, [](const Vo& vo) { return vo.colors.inkMuted; });
}

// One row of the manager, or the fixed "Ungrouped" row when `group` is null.
class GroupRow : public VoInteractive {
 public:
  // A null `group` leaves out the handle, the menu button, the tap and the semantic label, so
  // `onTap` and `onMenu` may be empty in that case. The name and count are fixed when the row is
  // made; refresh() makes another row when either changes.
  GroupRow(GroupItemPtr group, int count, std::function<void()> onTap, std::function<void(QPoint)> onMenu) {
    auto* row = new QHBoxLayout(this);
    // The one pixel at the bottom is kept free for the line that paintContent() draws. Without a
    // handle the left margin grows from 8 to 16.
    row->setContentsMargins(group ? 8 : 16, 0, 8, 1);
    row->setSpacing(8);
    if (group) {
      setObjectName(QStringLiteral("group-row-") + group->id());
      handle_ = new VoIconView(parcIcon(ParcIcon::dragHandle), 16, [](const Vo& vo) { return vo.colors.inkMuted; });
      handle_->setObjectName(QStringLiteral("group-handle-") + group->id());
      followText(handle_, reorder, &QWidget::setToolTip);
      handle_->setFixedSize(20, 24);
      row->addWidget(handle_);
    }
    row->addWidget(markerOf(group ? group->color() : std::nullopt));
    auto* label = new VoText(group ? group->label() : QString(),
                             [muted = !group](const Vo& vo) { return muted ? vo.type.bodyMuted() : vo.type.body(); });
    if (!group) followText(label, ungrouped, &VoText::setText);
    // Ignored keeps the length of the name out of the row's width, so a long name does not push
    // the count and the menu button aside; the stretch of 1 gives the label whatever space is
    // left.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    auto* countView = followWords(
        new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }),
        [count](const AppLocalizations& t) { return t.count(hostCount, count); }, &VoText::setText);
    countView->setObjectName(group ? QStringLiteral("group-count-") + group->id()
                                   : QStringLiteral("groups-ungrouped-count"));
    row->addWidget(countView);
    if (group) {
      auto* more = followText(new VoIconButton(VoGlyph::more), groupOptions, &VoIconButton::setTip);
      more->setObjectName(QStringLiteral("group-row-menu-") + group->id());
      more->setSide(32);
      // The position is worked out at the press, not when the row is made, because the row may
      // have been scrolled or moved since.
      more->setOnPressed([more, onMenu] { onMenu(belowLeftOfButton(more)); });
      row->addWidget(more);
      setOnTap(std::move(onTap));
      // Gives the row one spoken text that joins name and count: "Web" with 2 hosts becomes "Web,
      // 2 hosts" in English.
      followWords(
          this,
          [label = group->label(), count](const AppLocalizations& t) {
            return t.count(rowLabel, count, {{"label", label}});
          },
          &GroupRow::setSemanticLabel);
    } else {
      setObjectName(QStringLiteral("groups-ungrouped"));
    }
    voWatch(this, [this] { setFixedHeight(parc::groupRowHeight(Vo::of(this))); });
  }
  // Null for the "Ungrouped" row, which cannot be dragged; refresh() attaches handles of group
  // rows only.
  QWidget* handle() const { return handle_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    if (state.hovered && isInteractive()) painter.fillRect(rect(), vo.colors.hover());
    // Drawn after the hover fill so that the line stays visible on a hovered row. In a row 40
    // pixels high it covers y = 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
  }

 private:
  QWidget* handle_ = nullptr;
};

// The menu of one group: in the hosts list with "New connection here" and "Manage groups…", in
// the manager without them.
QCoro::Task<void> showGroupActions(QWidget* context, GroupItemPtr group, QPoint position, bool full,
                                   std::function<void(GroupItemPtr)> newHost) {
  // Taken before the first wait: the menu can stay open for any length of time, and `context` may
  // be destroyed meanwhile.
  const LifetimeGuard guard = viewGuard(context);
  VoMenuItem<GroupMenuAction> marker{GroupMenuAction::color, groupsManagerText(context, groups_texts::marker),
                                     parcIcon(ParcIcon::circle)};
  // A group without a colour leaves dotColor unset, and the entry has just its circle icon.
  if (group->color()) marker.dotColor = groupColorOf(*group->color(), Vo::of(context).colors);
  VoMenuEntries<GroupMenuAction> items{
      VoMenuItem<GroupMenuAction>{GroupMenuAction::rename, groupsManagerText(context, rename),
                                  shellIcon(ShellIcon::pencil)},
      marker};
  if (full) {
    items.push_back(
        VoMenuItem<GroupMenuAction>{GroupMenuAction::newHost, groupsManagerText(context, newHostHere), VoGlyph::plus});
    items.push_back(VoMenuItem<GroupMenuAction>{GroupMenuAction::manage, groupsManagerText(context, manageGroups),
                                                parcIcon(ParcIcon::tune)});
  }
  items.push_back(std::nullopt);
  VoMenuItem<GroupMenuAction> remove{GroupMenuAction::delete_, groupsManagerText(context, deleteGroup),
                                     shellIcon(ShellIcon::bin)};
  remove.danger = true;
  items.push_back(remove);
  QCoro::Task<std::optional<GroupMenuAction>> choosing = showVoMenu(context, std::move(items), position);
  const std::optional<GroupMenuAction> choice = co_await std::move(choosing);
  // Ends when the menu was closed without a choice or the view is gone. The check must come before
  // the switch, whose branches use `context` again.
  if (!choice || guard.gone()) co_return;
  switch (*choice) {
    // Both entries open the same editor, since it holds the name and the marker together.
    case GroupMenuAction::rename:
    case GroupMenuAction::color: {
      QCoro::Task<GroupItemPtr> editing = showGroupEditor(context, group);
      co_await std::move(editing);
      break;
    }
    case GroupMenuAction::newHost:
      // `newHost` is empty when the manager's own menu() calls, which does not offer this entry;
      // the check also covers a caller of showGroupMenu() that passes no function.
      if (newHost) newHost(group);
      break;
    case GroupMenuAction::manage: {
      QCoro::Task<void> managing = showGroupsManager(context);
      co_await std::move(managing);
      break;
    }
    // Choosing the entry deletes nothing yet, as confirmDeleteGroup() asks first.
    case GroupMenuAction::delete_: {
      QCoro::Task<bool> deleting = confirmDeleteGroup(context, group);
      co_await std::move(deleting);
      break;
    }
  }
}

}  // namespace

// `to` is the position in the finished list, because the group is taken out before it is inserted:
// moving 0 to 2 in A, B, C, D leaves B, C, D and then gives B, C, A, D. An index out of range
// returns the list unchanged. The list is passed by value, so the caller's own stays as it was.
QList<GroupItemPtr> movedGroup(QList<GroupItemPtr> groups, int from, int to) {
  if (from < 0 || from >= groups.size() || to < 0 || to >= groups.size()) return groups;
  const GroupItemPtr moving = groups.takeAt(from);
  groups.insert(to, moving);
  return groups;
}

// Lays out the header box, the scrolling list, the "Ungrouped" box and the bottom button. The
// header and "Ungrouped" boxes start empty and are filled by refresh(), so they have to exist
// before the vault is followed at the end.
GroupsManager::GroupsManager(std::function<void()> close, QWidget* parent) : QWidget(parent), close_(std::move(close)) {
  setObjectName(QStringLiteral("groups-manager"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new QWidget;
  auto* headerLayout = new QVBoxLayout(header_);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(header_);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("groups-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  auto* innerLayout = new QVBoxLayout(inner);
  innerLayout->setContentsMargins(0, 0, 0, 0);
  innerLayout->setSpacing(0);
  // Title and body are passed empty because the language callback below supplies them, and renews
  // the button's label along with them.
  auto* empty = new VoEmptyState(VoEmptyState::Options{QString(), QString(), groupsManagerText(this, newGroup),
                                                       [this] { showGroupEditor(this); }});
  followLanguage(empty, [empty](const AppLocalizations& t) {
    empty->setTexts(t.text(noGroups), t.text(noGroupsBody));
    empty->primaryButton()->setLabel(t.text(newGroup));
  });
  empty_ = empty;
  innerLayout->addWidget(empty_);
  // The indexes of a drop are positions in shown_, since refresh() passes the column one row for
  // each shown group, in the same order.
  list_ = new ReorderColumn([this](int from, int to) { reorder(from, to); });
  innerLayout->addWidget(list_);
  // Takes up the spare height, so that a few rows stay at the top instead of spreading over the
  // resized widget.
  innerLayout->addStretch();
  scroll->setWidget(inner);
  // The sheet's own surface shows through the list, whatever the platform's palette.
  voClearScrollBackground(scroll);
  column->addWidget(scroll, 1);

  auto* ungroupedBox = new QWidget;
  auto* ungroupedLayout = new QVBoxLayout(ungroupedBox);
  ungroupedLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(ungroupedBox);
  auto* bottom = new QWidget;
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(16, 12, 16, 16);
  auto* add = followText(new VoButton(QString(), [this] { showGroupEditor(this); }), newGroup, &VoButton::setLabel);
  add->setObjectName(QStringLiteral("groups-new-bottom"));
  add->setIcon(VoGlyph::plus);
  add->setExpand(true);
  bottomLayout->addWidget(add);
  column->addWidget(bottom);
  // refresh() finds the box again through this property. It reads the value as a QObject*, so it
  // has to be stored as exactly that type.
  setProperty("ungrouped-box", QVariant::fromValue(static_cast<QObject*>(ungroupedBox)));

  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  // The header exists only after the first refresh(). The stored groupsCounted_ lets a language
  // change rewrite the subtitle without reading the vault.
  followLanguage(this, [this](const AppLocalizations& t) {
    if (!headerView_) return;
    headerView_->setTitle(t.text(title));
    headerView_->setSubtitle(t.count(groupCount, groupsCounted_));
  });
}

// Brings the whole view up to date and may run at any time, including while a dropped order is
// being stored. Hosts are counted against the stored groups even then, as their order makes no
// difference to the counts.
void GroupsManager::refresh() {
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(this).read(vaultProvider);
  const QList<GroupItemPtr> sorted = GroupOps(*vault, *ProviderScope::of(this).read(clockProvider)).sortedGroups();
  // A pending order wins over the stored one; otherwise a revision arriving during the write would
  // make the rows jump back. Other changes to the groups show once reorder() has cleared it.
  shown_ = pending_ ? *pending_ : sorted;
  const GroupHostCounts counts = countHostsByGroup(vault->allOf<HostItem>(), sorted);

  // The header is made once; its subtitle counts the groups.
  groupsCounted_ = int(sorted.size());
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  if (!headerView_) {
    auto* newButton =
        followText(new VoIconButton(parcIcon(ParcIcon::folderPlus), QString(), [this] { showGroupEditor(this); }),
                   newGroup, &VoIconButton::setTip);
    newButton->setObjectName(QStringLiteral("groups-new"));
    headerView_ = new VoSheetHeader(t.text(title), QString(), close_, {newButton});
    header_->layout()->addWidget(headerView_);
  }
  headerView_->setSubtitle(t.count(groupCount, groupsCounted_));

  empty_->setVisible(shown_.isEmpty());
  // A row that shows the same as before stays, with its focus; the others are made anew.
  QList<QWidget*> rows;
  QHash<QString, QWidget*> kept;
  for (const GroupItemPtr& group : shown_) {
    const int count = counts.byGroup.value(group->id());
    // Holds everything a row displays, so an equal key means an identical row. The null character
    // keeps the parts apart: without it the name "a1" with 2 hosts and the name "a" with 12 would
    // both end in "a12". No colour gives an empty part, which differs from the "0" of a colour
    // numbered 0.
    const QString key =
        QStringList{group->id(), group->label(), group->color() ? QString::number(int(*group->color())) : QString(),
                    QString::number(count)}
            .join(QChar(0));
    QWidget* row = rowsByKey_.value(key);
    if (!row) {
      // A kept row acts on the group as it is now, not as it was when the row was made.
      const QString id = group->id();
      auto* made = new GroupRow(
          group, count,
          [this, id] {
            // The check matters, because showGroupEditor() without a group opens the form for a
            // new one; a tap on a group that is gone does nothing instead.
            if (GroupItemPtr now = shownGroup(id)) showGroupEditor(this, now);
          },
          [this, id](QPoint position) {
            if (GroupItemPtr now = shownGroup(id)) menu(now, position);
          });
      // Needed for new rows only; a kept row had its handle attached when it was made.
      list_->attachHandle(made->handle(), made);
      row = made;
    }
    kept.insert(key, row);
    rows << row;
  }
  list_->setRows(rows);
  // Replacing the whole map drops the keys of rows no longer shown, so a later refresh cannot pick
  // up one of those widgets.
  rowsByKey_ = kept;

  // ungroupedShown_ has no value at first, so the first refresh makes the row even for a count of
  // 0. After that it is remade only when the count changes.
  if (ungroupedShown_ != counts.ungrouped) {
    ungroupedShown_ = counts.ungrouped;
    auto* box = qobject_cast<QWidget*>(property("ungrouped-box").value<QObject*>());
    for (QWidget* old : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) discardWidget(old);
    auto* ungroupedRow = new GroupRow(nullptr, counts.ungrouped, {}, {});
    box->layout()->addWidget(ungroupedRow);
    // Looked up again because the earlier pointer belonged to the row just discarded.
    ungroupedCount_ = ungroupedRow->findChild<VoText*>(QStringLiteral("groups-ungrouped-count"));
  }
}

GroupItemPtr GroupsManager::shownGroup(const QString& id) const {
  for (const GroupItemPtr& group : shown_) {
    if (group->id() == id) return group;
  }
  return nullptr;
}

// Shows the dropped order at once, stores it, then returns to what the vault holds.
QCoro::Task<void> GroupsManager::reorder(int from, int to) {
  const LifetimeGuard guard = viewGuard(this);
  const QList<GroupItemPtr> order = movedGroup(shown_, from, to);
  pending_ = order;
  refresh();
  ProviderContainer& state = ProviderScope::of(this);
  // A local of the coroutine, so it stays alive while reorderGroups() is awaited.
  GroupOps ops(*state.read(vaultProvider), *state.read(clockProvider));
  QCoro::Task<void> storing = ops.reorderGroups(order);
  co_await std::move(storing);
  // The manager may have been closed during the write; its members must not be touched then.
  if (guard.gone()) co_return;
  // Cleared before the refresh, which would otherwise show the pending order again.
  pending_.reset();
  refresh();
}

QCoro::Task<void> GroupsManager::menu(GroupItemPtr group, QPoint position) {
  QCoro::Task<void> showing = showGroupActions(this, group, position, false, {});
  co_await std::move(showing);
}

// Finishes only when the manager is closed, so a caller can wait for that. Without a context it
// returns at once.
QCoro::Task<void> showGroupsManager(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) co_return;
  const auto build = [](VoModalRoute& route) { return new GroupsManager([&route] { route.dismiss(); }); };
  VoModalRoute* route = nullptr;
  // The sheet starts at exactly 600 pixels; a window of 599 gets the page.
  if (window->width() >= 600) {
    route = openVoSheet(context, build, VoSheetOptions{VoSheetSide::right, 440});
  } else {
    // The route needs its page when it is constructed, and the manager needs the route for its
    // close action. So the page is made empty, the route is built around it, and the manager is
    // added before opening.
    auto* page = new FullPage(nullptr);
    VoModalRoute::Options options;
    options.barrier = Qt::transparent;
    options.dismissible = false;
    options.durationMs = Vo::of(context).motion.duration(180);
    // The page fills the window: a size of 500 by 800 gives the rectangle from (0, 0) with that
    // same size.
    options.place = [](QSize size, QWidget*) { return QRect(QPoint(0, 0), size); };
    route = new VoModalRoute(window, page, options);
    page->layout()->addWidget(build(*route));
    route->open();
  }
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

QCoro::Task<void> showGroupMenu(QWidget* context, GroupItemPtr group, QPoint position,
                                std::function<void(GroupItemPtr)> newHost) {
  QCoro::Task<void> showing = showGroupActions(context, group, position, true, std::move(newHost));
  co_await std::move(showing);
}

QCoro::Task<void> showGroupsShortcutMenu(QWidget* context, QPoint position) {
  const LifetimeGuard guard = viewGuard(context);
  VoMenuEntries<QString> items{VoMenuItem<QString>{QStringLiteral("new"), groupsManagerText(context, newGroupEllipsis),
                                                   parcIcon(ParcIcon::folderPlus)},
                               VoMenuItem<QString>{QStringLiteral("manage"), groupsManagerText(context, manageGroups),
                                                   parcIcon(ParcIcon::tune)}};
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(context, std::move(items), position);
  const std::optional<QString> choice = co_await std::move(choosing);
  if (!choice || guard.gone()) co_return;
  // There are just two entries, so a choice other than "new" means "manage".
  if (*choice == QLatin1String("new")) {
    QCoro::Task<GroupItemPtr> editing = showGroupEditor(context);
    co_await std::move(editing);
  } else {
    QCoro::Task<void> managing = showGroupsManager(context);
    co_await std::move(managing);
  }
}

}  // namespace quorindal
