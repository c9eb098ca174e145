/*
 * Keeps the column in two layers: a frame of header, fixed entries and footer that buildFrame
 * makes anew as a whole, and a scrolling list that refreshList patches in place. Provider changes
 * lead to refresh, which gathers sessions, hosts, groups and stored records into model_ and then
 * updates the list, the fixed entries and the selection, in that order. List widgets live in
 * items_ under a string key: an unchanged key keeps its widget, a changed one yields a new widget.
 * order_ holds the widgets of the latest pass from top to bottom, and the selection walks it.
 * Until the first buildFrame content_ is null, and refresh and refreshSelection return at once.
 */
#include "ui/shell/session_rail.h"

#include "ui/screens/session/session_context_menu.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/account_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/editor_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/remembered_sessions.h"
#include "ui/app/reopen_remembered_session.h"
#include "ui/app/wall_minute.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/shell/handoff_actions.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/rail_editor_entry.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/rail_kept_entry.h"
#include "ui/shell/rail_other_device_entry.h"
#include "ui/shell/rail_remembered_entry.h"
#include "ui/shell/rail_session_entry.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/shell/shell_navigation.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/shell/workspace_screens.h"
#include "ui/theme/group_colors.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_text.h"
#include "vault/group_ops.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVariantAnimation>

namespace quorindal {

using namespace shell;

namespace {

// The rail builds its frame before it is placed under the root: the platform's language until then.
const AppLocalizations& railL10n(const QWidget* widget) { return AppLocalizations::inEffect(widget); }

QString pick(const QWidget* widget, const Text& text) { return railL10n(widget).text(text); }

// A one-pixel line in the line colour, inset at both sides.
class RailDivider : public QWidget {
 public:
  RailDivider(int inset, QWidget* parent = nullptr) : QWidget(parent), inset_(inset) {
    setFixedHeight(1);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The inset is taken off twice, once for each side: in a width of 100 with an inset of 10 the
    // line is 80 pixels long and starts at x = 10.
    painter.fillRect(QRect(inset_, 0, width() - 2 * inset_, 1), Vo::of(this).colors.line);
  }

 private:
  int inset_;
};

// "quorindal" over the signal mark.
class Wordmark : public QWidget {
 public:
  explicit Wordmark(QWidget* parent = nullptr) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTileDotGap);
    auto* word = new VoText(QStringLiteral("quorindal"), [](const Vo& vo) {
      VoTextStyle style = vo.type.ui(vo.type.sizeBase(), std::nullopt, 600, 1.1);
      style.letterSpacing = -0.2;
      return style;
    });
    column->addWidget(word);
    column->addWidget(new SignalMark(kWordmarkSignalWidth), 0, Qt::AlignLeft);
  }
};

// A group's header in the expanded list: its marker dot and its label.
class GroupHeader : public QWidget {
 public:
  GroupHeader(const QString& label, std::optional<GroupColor> color, QWidget* parent = nullptr)
      : QWidget(parent), color_(color) {
    auto* row = new QHBoxLayout(this);
    // The list's layout already insets its widgets by kRailEntrySide, while the frame's dividers
    // sit directly in the column. Subtracting it makes the header start at the same x as those
    // dividers.
    const int side = kRailDividerInsetExpanded - kRailEntrySide;
    // With a colour the label moves right by the dot and a gap. paintEvent draws the dot into that
    // free room, so both places have to use the same `side`.
    row->setContentsMargins(color ? side + kGroupDot + kGap : side, kGroupHeaderAbove, side, kRailGap);
    auto* text = new VoText(label, [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm(), vo.type.muted, 500); });
    row->addWidget(text);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!color_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(groupColorOf(*color_, Vo::of(this).colors));
    const int side = kRailDividerInsetExpanded - kRailEntrySide;
    // Centres the dot on the label rather than on the whole widget, whose upper and lower margins
    // differ. A header 40 high with 12 above and 4 below gives 12 + 24 / 2 = 24, not 20.
    const qreal middle = kGroupHeaderAbove + (height() - kGroupHeaderAbove - kRailGap) / 2.0;
    painter.drawEllipse(QRectF(side, middle - kGroupDot / 2.0, kGroupDot, kGroupDot));
  }

 private:
  std::optional<GroupColor> color_;
};

// A section's label in the expanded list ("Previous sessions", "Kept sessions").
QWidget* sectionLabel(const QString& text) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  const int side = kRailDividerInsetExpanded - kRailEntrySide;
  row->setContentsMargins(side, kSectionLabelAbove, side, kRailGap);
  row->addWidget(new VoText(text, [](const Vo& vo) { return vo.type.label(); }));
  return box;
}

// The two reserved keys are tested before the group's own record. A key that comes without a
// record is shown as it is, so the header still says something.
QString groupLabel(const QWidget* view, const RailGroup& group) {
  if (!group.key) return pick(view, shell_texts::railUngrouped);
  if (*group.key == kDirectGroupKey) return pick(view, shell_texts::railDirectHosts);
  if (*group.key == kLocalGroupKey) return pick(view, shell_texts::railLocal);
  return group.group ? group.group->label() : *group.key;
}

// The hosts of the sessions listed, the only ones the rail reads: the rail refreshes often, and a
// copy of every host of a large vault each time is not free.
QList<HostItemPtr> sessionHosts(const VaultRepository& vault, const TerminalSessions& sessions,
                                const QList<EditorSessionPtr>& editors) {
  QList<HostItemPtr> hosts;
  const auto add = [&](const TerminalSession& session) {
    if (const std::optional<QString> id = session.hostId()) {
      // A host id that the vault does not hold is skipped. A host with two open sessions is
      // appended twice, as nothing here removes duplicates.
      if (HostItemPtr host = vault.byId<HostItem>(*id)) hosts << host;
    }
  };
  for (const TerminalSessionPtr& session : sessions) add(*session);
  for (const EditorSessionPtr& editor : editors) {
    // An editor adds a host through its terminal; one without a terminal adds nothing.
    if (editor->terminal()) add(*editor->terminal());
  }
  return hosts;
}

}  // namespace

SessionRail::SessionRail(bool collapsed, bool collapsible, QWidget* parent)
    : QWidget(parent), collapsed_(collapsed), collapsible_(collapsible) {
  setObjectName(QStringLiteral("session-rail"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setFixedWidth(targetWidth());
  widthAnimation_ = new QVariantAnimation(this);
  widthAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  // The animation drives the fixed width itself, so the layout around the rail follows at each
  // step.
  connect(widthAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setFixedWidth(value.toInt()); });
  // The frame holds texts: it is built once the rail is under the root, and again in another language.
  followLanguage(this, [this](const AppLocalizations&) {
    buildFrame();
    // refresh reads its data through the provider scope, so it has to wait until there is one
    // above the rail. buildFrame leaves the list empty, hence the refresh right after it.
    if (ProviderScope::nearest(this)) refresh();
  });
  voWatch(this);

  // The new value is ignored: whichever provider changed, refresh reads them all again and builds
  // the model from scratch. The generic parameter lets one lambda serve providers of different
  // types.
  const auto changed = [this](const auto&) { refresh(); };
  follow(this, sessionsProvider, changed);
  follow(this, editorSessionsProvider, changed);
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  follow(this, rememberedSessionListProvider, changed);
  follow(this, localTerminalSupportedProvider, changed);
  // The Account entry follows the account's status and its sync.
  follow(this, accountStatusProvider, changed);
  follow(this, syncStatusProvider, changed);
  follow(this, syncErrorCodeProvider, changed);
  follow(this, wallMinuteProvider, [this](const Timestamp&) { refreshFixedEntries(); });  // "Synced 3 min ago"
  // The editor, data and browser entries follow this device's shortcut setting.
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, changed);
  // Navigation alters the marks on existing entries and not which entries exist, so the list is
  // left as it is.
  follow(this, navProvider, &NavController::state, [this](const NavState&) { refreshSelection(); });
}

int SessionRail::targetWidth() const {
  const Vo vo = Vo::of(this);
  return collapsed_ ? vo.space.railCollapsed() : vo.space.railWidth();
}

// Both flags are stored before anything is built, because buildFrame and targetWidth read them.
// The content is rebuilt at its final width first and the rail's own width moves afterwards, so
// the entries do not reflow during the animation.
void SessionRail::setMode(bool collapsed, bool collapsible) {
  if (collapsed == collapsed_ && collapsible == collapsible_) return;
  // Has to be worked out before collapsed_ is overwritten. A change of collapsible alone rebuilds
  // the frame to add or drop the toggle button and leaves the width alone.
  const bool widthChanges = collapsed != collapsed_;
  collapsed_ = collapsed;
  collapsible_ = collapsible;
  if (!content_) {  // not under the root yet: the frame is built there
    setFixedWidth(targetWidth());
    return;
  }
  buildFrame();
  if (ProviderScope::nearest(this)) refresh();
  if (widthChanges) animateWidth();
}

void SessionRail::animateWidth() {
  const int duration = Vo::of(this).motion.duration(kRailAnimationMs);
  // Stopping first keeps a running animation from overwriting the width set below. It also lets a
  // reversal start from where the rail stands: expanding from 56 to 232 and interrupted at 150, it
  // goes back from 150 to 56 without a jump.
  widthAnimation_->stop();
  // A rail not shown yet (the window being built at its width) takes its width at once.
  if (duration == 0 || !isVisible()) {
    setFixedWidth(targetWidth());
    return;
  }
  widthAnimation_->setStartValue(width());
  widthAnimation_->setEndValue(targetWidth());
  widthAnimation_->setDuration(duration);
  widthAnimation_->start();
}

void SessionRail::resizeEvent(QResizeEvent*) {
  // The content is laid out at the new width at once; the animated width clips it.
  if (content_) content_->setGeometry(0, 0, targetWidth(), height());
}

void SessionRail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoColors colors = Vo::of(this).colors;
  painter.fillRect(rect(), colors.surface);
  // Drawn at the rail's current right edge, so the line moves along with the animation. buildFrame
  // keeps a right margin of 1 in the column to leave it uncovered at rest.
  painter.fillRect(QRect(width() - 1, 0, 1, height()), colors.line);
}

// Throws the old frame away and makes a new one for the current form and language. Afterwards the
// list holds nothing but its stretch, and the fixed entries lack their decoration and selection,
// so a refresh has to follow.
void SessionRail::buildFrame() {
  for (const QPointer<QWidget>& widget : items_) {
    discardWidget(widget);
  }
  // The three collections are emptied together with the frame. fixed_ holds raw pointers to
  // children of content_ that would dangle after the delete, and an old key left in items_ would
  // tie a new list to widgets of the former frame.
  items_.clear();
  order_.clear();
  fixed_.clear();
  // On the first build this deletes null, which does nothing. Later it also destroys what list_,
  // scroll_, empty_ and openButton_ point to; they are assigned again further down, and nothing
  // may read them before that.
  delete content_;
  content_ = new QWidget(this);
  // Takes the target width, as resizeEvent does, and not the current one, which may still be on
  // its way there.
  content_->setGeometry(0, 0, targetWidth(), height());
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, kRailTopSpace, 1, kRailBottomSpace);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(collapsed_ ? 0 : kRailHeaderLeft, 0, kRailHeaderRight, kRailHeaderBelow);
  const int buttonSide = Vo::of(this).space.controlSmall() + kRailGap;
  if (collapsed_) {
    header->addWidget(new SignalMark(kCollapsedSignalMarkWidth), 0, Qt::AlignHCenter);
  } else {
    header->addWidget(new Wordmark);
    header->addStretch();
    if (collapsible_) {
      auto* collapse = new VoIconButton(shellIcon(ShellIcon::chevronsLeft), pick(this, shell_texts::railCollapse),
                                        [this] { ProviderScope::of(this).read(navProvider)->toggleRail(); });
      collapse->setObjectName(QStringLiteral("rail-collapse"));
      collapse->setSide(buttonSide);
      header->addWidget(collapse);
    }
  }
  column->addLayout(header);
  // In the collapsed form the toggle stands below the signal mark, in the expanded one beside the
  // wordmark. When collapsible_ is false neither form has a toggle.
  if (collapsed_ && collapsible_) {
    auto* expand = new VoIconButton(shellIcon(ShellIcon::chevronsRight), pick(this, shell_texts::railExpand),
                                    [this] { ProviderScope::of(this).read(navProvider)->toggleRail(); });
    expand->setObjectName(QStringLiteral("rail-expand"));
    expand->setSide(buttonSide);
    column->addWidget(expand, 0, Qt::AlignHCenter);
  }
  column->addSpacing(kRailGap);
  const int inset = collapsed_ ? kRailDividerInsetCollapsed : kRailDividerInsetExpanded;
  const QList<RailFixedEntry*> top = addFixedEntries(RailPlace::top);
  // Without top entries the divider is left out too, so two gaps and a line do not stand there
  // separating nothing.
  if (!top.isEmpty()) {
    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(kRailEntrySide, 0, kRailEntrySide, 0);
    // The expanded list puts one gap above and one below an entry, so neighbours there are two
    // gaps apart. Doubling the spacing gives the fixed entries the same distance.
    entries->setSpacing(kRailEntryGapExpanded * 2);
    for (RailFixedEntry* entry : top) entries->addWidget(entry);
    column->addLayout(entries);
    column->addSpacing(kRailGap);
    column->addWidget(new RailDivider(inset));
    column->addSpacing(kRailGap);
  }

  // Sessions header: the label and the open button.
  openButton_ = new VoIconButton(VoGlyph::plus, pick(this, shell_texts::railOpen), [this] { openMenu(); });
  openButton_->setObjectName(QStringLiteral("rail-open-menu"));
  openButton_->setSide(buttonSide);
  openButton_->setIconSize(kOpenButtonIcon);
  if (collapsed_) {
    column->addWidget(openButton_, 0, Qt::AlignHCenter);
    column->addSpacing(kRailGap);
  } else {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kRailHeaderLeft, 0, kRailEntryPadding, 0);
    row->addWidget(new VoText(pick(this, shell_texts::sessions), [](const Vo& vo) { return vo.type.label(); }), 1);
    row->addWidget(openButton_);
    column->addLayout(row);
  }

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("rail-list"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(kRailEntrySide, 0, kRailEntrySide, 0);
  list_->setSpacing(0);
  // The stretch takes up the spare height and holds the entries at the top. refreshList removes it
  // with everything else and appends it again at the end.
  list_->addStretch();
  scroll_->setWidget(listBox);
  voClearScrollBackground(scroll_);
  column->addWidget(scroll_, 1);

  empty_ = new VoText(pick(this, shell_texts::railNoOpenSession), [](const Vo& vo) { return vo.type.smallMuted(); });
  empty_->setObjectName(QStringLiteral("rail-empty"));
  empty_->setContentsMargins(kRailDividerInsetExpanded, kRailHeaderBelow, 0, 0);
  // Has the same stretch factor as the scroll area. Hidden widgets take no room in a box layout,
  // so whichever of the two is visible fills the middle and keeps the footer at the bottom.
  column->addWidget(empty_, 1, Qt::AlignTop);
  // Stays hidden until refreshList knows whether there is anything to list.
  empty_->hide();

  column->addSpacing(kRailGap);
  column->addWidget(new RailDivider(inset));
  column->addSpacing(kRailGap);

  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(kRailEntrySide, 0, kRailEntrySide, 0);
  footer->setSpacing(kRailEntryGapExpanded * 2);
  for (RailFixedEntry* entry : addFixedEntries(RailPlace::bottom)) footer->addWidget(entry);
  column->addLayout(footer);
  // Qt does not show a child by itself when it is added to a parent that is already visible, which
  // is the case at a rebuild.
  content_->show();
}

// Makes the table's entries for one place and also records them in fixed_, which fixedEntry,
// refreshFixedEntries and refreshSelection walk. buildFrame calls it once for the top and once for
// the bottom after clearing fixed_; a further call for the same place would record its entries
// twice. The entries have no parent until the caller puts them in a layout.
QList<RailFixedEntry*> SessionRail::addFixedEntries(RailPlace place) {
  QList<RailFixedEntry*> made;
  for (const WorkspaceRailEntry& row : workspaceRailEntries()) {
    if (row.entry.place != place) continue;
    auto* entry = new RailFixedEntry;
    entry->setObjectName(row.entry.key);
    entry->setIcon(shellIcon(row.entry.icon));
    entry->setLabel(pick(this, *row.entry.label));
    if (row.entry.hint) entry->setHint(pick(this, *row.entry.hint));
    entry->setCollapsed(collapsed_);
    // The callbacks are copied into the lambda, so a tap does not depend on the table row. openIn
    // goes first when it is set; open is called without a check, so a row without openIn has to
    // provide it.
    entry->setOnTap([this, open = row.entry.open, openIn = row.entry.openIn] {
      if (openIn) {
        openIn(ProviderScope::of(this));
      } else {
        open(*ProviderScope::of(this).read(navProvider));
      }
    });
    fixed_.append({row, entry});
    made.append(entry);
  }
  return made;
}

// Null for an unknown key and before the first frame. The pointer is good until the next
// buildFrame, so a caller should ask again after a change of mode or language instead of keeping
// it.
RailFixedEntry* SessionRail::fixedEntry(const QString& key) const {
  for (const auto& [row, entry] : fixed_) {
    if (row.entry.key == key) return entry;
  }
  return nullptr;
}

// Finds the widget for `key` or makes it, and appends it to the order of the current pass. Being
// named here is what keeps a widget: refreshList drops the ones that no call asked for. The key
// must fix the widget's class, because callers cast the result with static_cast.
QWidget* SessionRail::item(const QString& key, const std::function<QWidget*()>& make) {
  // A reference into the hash, so `make` must not add to items_: a rehash would leave the
  // reference dangling. A new key starts as a null pointer, and a widget destroyed elsewhere has
  // turned null too, so one test covers both cases.
  QPointer<QWidget>& slot = items_[key];
  if (!slot) slot = make();
  order_.append(slot);
  return slot;
}

QList<QWidget*> SessionRail::listItems() const {
  QList<QWidget*> widgets;
  if (!list_) return widgets;
  for (int i = 0; i < list_->count(); ++i) {
    // The closing stretch has no widget and is passed over. The spacers between entries are
    // widgets of their own and do appear in the result.
    if (QWidget* widget = list_->itemAt(i)->widget()) widgets << widget;
  }
  return widgets;
}

void SessionRail::refresh() {
  // A provider can change before the rail has a frame. Nothing is lost by returning, as the
  // refresh after buildFrame reads the current values.
  if (!content_) return;
  ProviderContainer& state = ProviderScope::of(this);
  const TerminalSessions sessions = state.read(sessionsProvider)->value();
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  const bool unlocked = vault->status().value() == VaultStatus::unlocked;
  const RememberedSessionList previous =
      state.read(rememberedSessionsProvider)->previousSessions(*state.read(localTerminalSupportedProvider), *vault);
  QList<KeptSession> kept;
  // While the vault is not unlocked `kept` stays empty, and the section of kept sessions
  // disappears from the list.
  if (unlocked) {
    kept = keptSessionsOf(vault->allOf<LiveSessionItem>(), persistentSessionsOpenHere(sessions),
                          Timestamp::fromDateTime(clock->now()),
                          [&vault](const QString& id) { return vault->byId<HostItem>(id); });
  }
  const QList<EditorSessionPtr> editors = state.read(editorSessionsProvider)->value();
  model_ = buildRailModel(sessions, sessionHosts(*vault, sessions, editors), GroupOps(*vault, *clock).sortedGroups(),
                          previous, kept, editors, otherDeviceSessions(state));
  // The selection comes last because it walks order_, which refreshList has just filled, and
  // because newly made entries have not been marked yet.
  refreshList();
  refreshFixedEntries();
  refreshSelection();
}

// Works in two stages. The first goes through the model and calls item or gap for what should be
// shown, filling order_ and reusing widgets by key. The second empties the layout, discards what
// was not asked for and puts the rest back in the new order. Surviving widgets keep their state,
// such as a hover or a running animation.
void SessionRail::refreshList() {
  order_.clear();
  // Keeps the keys of the two forms apart, since one record can need a different class in each:
  // "c:live:" leads to an OtherDeviceTile and "x:live:" to an OtherDeviceRow.
  const QString mode = collapsed_ ? QStringLiteral("c:") : QStringLiteral("x:");
  // Spacers go into order_ but not into items_, so they are made afresh in each pass and the old
  // ones are thrown away.
  const auto gap = [this](int pixels) {
    auto* spacer = new QWidget;
    spacer->setFixedHeight(pixels);
    order_.append(spacer);
  };
  // Used above and below an entry, so two neighbours are twice this apart: a gap of 2 puts 4
  // pixels between them, and 2 between a header and its first entry.
  const int entryGap = collapsed_ ? kRailEntryGapCollapsed : kRailEntryGapExpanded;

  for (const RailGroup& group : model_.groups) {
    const std::optional<GroupColor> color = group.group ? group.group->color() : std::nullopt;
    if (!collapsed_) {
      const QString label = groupLabel(this, group);
      // A GroupHeader cannot change its label or colour once made, so both are part of the key.
      // Group g1 named Web with colour 2 gives "x:group:g1", "Web" and "2" joined by newlines;
      // renaming it to Db gives another key and with it a new header.
      item(mode + QStringLiteral("group:") + group.key.value_or(QString()) + u'\n' + label + u'\n' +
               (color ? QString::number(int(*color)) : QString()),
           [&] { return new GroupHeader(label, color); });
    }
    for (const TerminalSessionPtr& session : group.sessions) {
      gap(entryGap);
      // The id alone is the key, so an entry lives as long as its session is listed, even when the
      // session moves to another group.
      auto* entry = static_cast<RailSessionEntry*>(item(mode + QStringLiteral("session:") + session->id(), [&] {
        auto* made = new RailSessionEntry(session, collapsed_);
        const QString id = session->id();
        made->setOnOpen([this, id] { ProviderScope::of(this).read(navProvider)->openSession(id); });
        made->setOnClose([session] { session->close(); });  // not awaited: the list follows the manager
        made->setOnSecondaryTap([made, session](QPoint position) { showSessionContextMenu(made, session, position); });
        return made;
      }));
      // Set in each pass and not just when the entry is made, because the colour is not in the
      // key. The expanded form passes none, as the group's header carries the dot there.
      entry->setGroupColor(collapsed_ ? color : std::nullopt);
      gap(entryGap);
    }
    for (const EditorSessionPtr& editor : group.editors) {
      gap(entryGap);
      item(mode + QStringLiteral("editor:") + editor->id(), [&] { return makeEditorEntry(editor); });
      gap(entryGap);
    }
  }

  if (!model_.previous.isEmpty()) {
    if (collapsed_) {
      // Less kRailEntrySide for the same reason as in the headers: the list's own margin already
      // supplies that part of the inset.
      item(mode + QStringLiteral("divider:previous"),
           [] { return new RailDivider(kRailDividerInsetCollapsed - kRailEntrySide); });
    } else {
      item(mode + QStringLiteral("label:previous"),
           [this] { return sectionLabel(pick(this, shell_texts::railPreviousSessions)); });
    }
    const std::shared_ptr<VaultRepository> vault = ProviderScope::of(this).read(vaultProvider);
    for (const RememberedSession& record : model_.previous) {
      // Holds a copy of the record, as the model it came from is replaced at the next refresh. The
      // context is put together at the tap, so it uses the vault and the controllers current at
      // that time.
      const auto reopen = [this, record] {
        ProviderContainer& state = ProviderScope::of(this);
        ReopenContext context{*state.read(sessionManagerProvider),
                              *state.read(vaultProvider),
                              *state.read(navProvider),
                              *state.read(rememberedSessionsProvider),
                              railL10n(this),
                              viewToast(this)};
        reopenRememberedSession(context, record);
      };
      gap(kRailEntryGapCollapsed);
      if (collapsed_) {
        auto* tile = static_cast<PreviousTile*>(
            item(mode + QStringLiteral("tile:") + record.id, [&] { return new PreviousTile(record); }));
        // Assigned outside the factory, so a tile that survived from an earlier pass also gets the
        // handler with the latest record; its key holds just the id. The row below does the same
        // with setOnReopen.
        tile->setOnTap(reopen);
      } else {
        auto* row = static_cast<RememberedSessionRow*>(item(mode + QStringLiteral("remembered:") + record.id, [&] {
          auto* made = new RememberedSessionRow(record, false);
          const QString id = record.id;
          made->setOnForget([this, id] { ProviderScope::of(this).read(rememberedSessionsProvider)->forget(id); });
          return made;
        }));
        row->setOnReopen(reopen);
        // Stays empty when the record is not local and names no host, or names one that the vault
        // does not hold. It is worked out anew in each pass, since renaming a host does not change
        // the row's key.
        QString place;
        if (record.local) {
          place = pick(this, shell_texts::railThisDevice);
        } else if (record.host) {
          if (const HostItemPtr host = vault->byId<HostItem>(*record.host)) {
            // A host without a label is shown by its address.
            place = host->label().isEmpty() ? host->address() : host->label();
          }
        }
        row->setPlace(place);
      }
      gap(kRailEntryGapCollapsed);
    }
  }

  if (!model_.others.isEmpty()) {
    if (collapsed_) {
      item(mode + QStringLiteral("divider:others"),
           [] { return new RailDivider(kRailDividerInsetCollapsed - kRailEntrySide); });
    } else {
      item(mode + QStringLiteral("label:others"),
           [this] { return sectionLabel(pick(this, shell_texts::railOtherDevices)); });
    }
    for (const OtherDeviceSession& other : model_.others) {
      // A new heartbeat, a stale flag or a host that comes or goes changes what the entry shows.
      const QString key = mode + QStringLiteral("live:") + other.record->id() + u'\n' +
                          QString::number(other.record->updatedAt().micros()) + (other.stale ? "s" : "f") +
                          (other.host ? other.endpoint : QStringLiteral("-"));
      const auto resume = [this, other] { resumeLiveSession(sessionActionContext(this), other); };
      gap(kRailEntryGapCollapsed);
      if (collapsed_) {
        item(key, [&] {
          auto* tile = new OtherDeviceTile(other);
          // A tile whose session cannot be resumed gets no tap handler at all.
          if (other.resumable()) tile->setOnTap(resume);
          return tile;
        });
      } else {
        item(key, [&] {
          auto* row = new OtherDeviceRow(other, false);
          row->setOnResume(resume);
          row->setOnRemove([this, other] { removeLiveSession(*ProviderScope::of(this).read(vaultProvider), other); });
          return row;
        });
      }
      gap(kRailEntryGapCollapsed);
    }
  }

  if (!model_.kept.isEmpty()) {
    if (collapsed_) {
      gap(kRailEntryGapCollapsed);
      // However many sessions are kept, the collapsed rail has one tile for them, and a tap on it
      // toggles the rail to reach the full list. The key is constant, so the count is set anew in
      // each pass.
      auto* tile = static_cast<KeptTile*>(item(mode + QStringLiteral("kept-tile"), [this] {
        auto* made = new KeptTile;
        made->setOnTap([this] { ProviderScope::of(this).read(navProvider)->toggleRail(); });
        return made;
      }));
      tile->setCount(int(model_.kept.size()));
      gap(kRailEntryGapCollapsed);
    } else {
      item(mode + QStringLiteral("label:kept"),
           [this] { return sectionLabel(pick(this, shell_texts::railKeptSessions)); });
      for (const KeptSession& kept : model_.kept) {
        // The row works from a copy of the record, as the other devices' rows do. A newer update
        // time, or a host that comes or goes ("+" or "-"), therefore has to lead to a new row.
        const QString key = mode + QStringLiteral("kept:") + kept.record->id() + u'\n' +
                            QString::number(kept.record->updatedAt().micros()) + (kept.host ? "+" : "-");
        item(key, [&] {
          auto* row = new KeptSessionRow(kept, false);
          row->setOnResume([this, kept] { resumeKeptSession(sessionActionContext(this), kept); });
          row->setOnTerminate([this, kept] { terminateKept(kept); });
          return row;
        });
      }
    }
  }

  // Lay the list out in the new order; the previous spacers and the widgets no longer listed go.
  QSet<QWidget*> kept;
  // At this point items_ still includes widgets that are no longer listed. Sparing them in the
  // first loop leaves them to the second, so none is discarded twice; what the first loop does
  // discard are the old spacers.
  for (const QPointer<QWidget>& widget : items_) kept.insert(widget);
  while (QLayoutItem* layoutItem = list_->takeAt(0)) {
    if (QWidget* widget = layoutItem->widget(); widget && !kept.contains(widget)) discardWidget(widget);
    // A layout item does not own its widget, so deleting it leaves the spared widgets alive and
    // ready to be added again.
    delete layoutItem;
  }
  for (auto it = items_.begin(); it != items_.end();) {
    if (order_.contains(*it)) {
      ++it;
      continue;
    }
    discardWidget(*it);
    // erase returns the iterator that follows, the one still valid to go on with.
    it = items_.erase(it);
  }
  for (const QPointer<QWidget>& widget : order_) {
    if (widget) list_->addWidget(widget);
  }
  list_->addStretch();

  const bool shown = model_.listShown();
  scroll_->setVisible(shown);
  // The text about no open session belongs to the expanded form; an empty collapsed rail shows
  // neither the list nor the text.
  empty_->setVisible(!shown && !collapsed_);
}

void SessionRail::refreshSelection() {
  if (!content_ || !ProviderScope::nearest(this)) return;
  const NavState nav = ProviderScope::of(this).read(navProvider)->current();
  // Null when another kind of screen is in front, and then no session entry is selected.
  const auto* target = std::get_if<SessionTarget>(&nav.target);
  for (const QPointer<QWidget>& widget : order_) {
    // order_ also holds headers, spacers, labels and rows. The cast lets through the session
    // entries and skips the others.
    if (auto* entry = qobject_cast<RailSessionEntry*>(widget.data())) {
      const QString id = entry->session()->id();
      entry->setSelectedSession(target && target->id == id);
      // Does not depend on the main target: the session on the second side of a split is marked on
      // its own.
      entry->setSplitPartner(nav.secondarySessionId == id);
    }
  }
  const auto* editor = std::get_if<EditorTarget>(&nav.target);
  for (const QPointer<QWidget>& widget : order_) {
    if (auto* entry = qobject_cast<RailEditorEntry*>(widget.data())) {
      entry->setSelected(editor && editor->id == entry->session()->id());
    }
  }
  // Each fixed entry decides through its row's own predicate, so one entry can stand for several
  // targets.
  for (const auto& [row, entry] : fixed_) entry->setSelected(row.selects(nav.target));
}

QWidget* SessionRail::makeEditorEntry(const EditorSessionPtr& editor) {
  auto* made = new RailEditorEntry(editor, collapsed_);
  const QString id = editor->id();
  made->setOnOpen([this, id] {
    ProviderContainer& state = ProviderScope::of(this);
    state.read(editorSessionsProvider)->setLastId(id);  // the rail's Editor entry comes back to it
    state.read(navProvider)->openEditor(id);
  });
  made->setOnClose([this, editor] { ignoringFailure(closeEditorSession(this, ProviderScope::of(this), editor)); });
  return made;
}

// Also runs on the minute tick, apart from refresh, to keep relative times current without
// touching the list. Both callbacks are optional: a row without `shown` keeps its entry visible.
void SessionRail::refreshFixedEntries() {
  ProviderContainer& state = ProviderScope::of(this);
  for (const auto& [row, entry] : fixed_) {
    if (row.entry.decorate) row.entry.decorate(*entry, railL10n(this), state);
    if (row.entry.shown) entry->setVisible(row.entry.shown(state));
  }
}

QCoro::Task<void> SessionRail::openMenu() {
  // Taken before the first suspension. The rail can be destroyed while the menu is open, and from
  // then on the guard is the one thing that may be looked at before `this`.
  const LifetimeGuard guard = life_.guard();
  const bool local = *ProviderScope::of(this).read(localTerminalSupportedProvider);
  const QString primary = primaryModifierLabel(this);
  VoMenuEntries<QString> items;
  items.push_back(VoMenuItem<QString>{QStringLiteral("connect"), railL10n(this).actionNewConnection(),
                                      shellIcon(ShellIcon::bolt), std::nullopt, false, std::nullopt,
                                      primary + QStringLiteral(" K")});
  if (local) {
    items.push_back(VoMenuItem<QString>{QStringLiteral("local"), railL10n(this).actionLocalTerminal(),
                                        shellIcon(ShellIcon::terminal), std::nullopt, false, std::nullopt,
                                        primary + QStringLiteral(" ⇧ T")});
  }
  items.push_back(VoMenuItem<QString>{QStringLiteral("editor"),
                                      AppLocalizations::of(this).text(editor_texts::newEditorSessionItem),
                                      shellIcon(ShellIcon::code)});
  if (*ProviderScope::of(this).read(localEditorSupportedProvider)) {
    items.push_back(VoMenuItem<QString>{QStringLiteral("editor_local"),
                                        AppLocalizations::of(this).text(editor_texts::openLocalFolderEllipsis),
                                        editorIcon(EditorIcon::folder)});
  }
  const QPoint corner = openButton_->mapToGlobal(QPoint(0, openButton_->height()));
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(this, std::move(items), corner);
  const std::optional<QString> choice = co_await std::move(choosing);
  // The guard is tested ahead of any use of a member. An empty choice means that the menu closed
  // without a pick.
  if (guard.gone() || !choice) co_return;
  if (*choice == QLatin1String("connect")) {
    showCommandPalette(this);
  } else if (*choice == QLatin1String("local")) {
    openLocalTerminal(sessionActionContext(this));
  } else if (*choice == QLatin1String("editor")) {
    newEditorSession(ProviderScope::of(this));
  } else if (*choice == QLatin1String("editor_local")) {
    QCoro::Task<EditorSessionPtr> opening = openLocalFolderInEditor(this, ProviderScope::of(this));
    // Nothing uses `this` after the wait, so no second look at the guard is needed; a line added
    // below would need one.
    co_await std::move(opening);
  }
}

// Takes the record by value, because the coroutine outlives the call: a refresh can discard the
// row, and with it the copy in its handler, while the question is still open.
QCoro::Task<void> SessionRail::terminateKept(KeptSession kept) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<bool> asking =
      confirmVo(this, {wordsOf(shell_texts::cancel), wordsOf(shell_texts::terminate),
                       wordsOf(shell_texts::terminateSessionTitle), wordsOf(shell_texts::terminateSessionBody)});
  const bool confirmed = co_await std::move(asking);
  // The session is ended just when the rail still exists and the answer was yes.
  if (guard.gone() || !confirmed) co_return;
  QCoro::Task<std::optional<KeptTerminateOutcome>> ending =
      terminateKeptSession(sessionActionContext(this), std::move(kept));
  // The outcome is not used here, and no member is touched after the wait.
  co_await std::move(ending);
}

}  // namespace quorindal
