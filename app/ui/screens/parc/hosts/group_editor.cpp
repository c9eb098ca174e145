/*
 * Lets the user create, rename, recolour and delete host groups. showGroupEditor() opens the form
 * in a sheet or a dialog; the form only collects a draft of label and colour and hands it back
 * through its route, after which applyGroupDraft() turns the draft into vault operations. Deletion
 * has its own path, with a confirmation that states how many hosts are in the group. The
 * operations are coroutines that wait for the user and for storage, so they take what they need
 * from the calling widget before the first wait.
 */
#include "ui/screens/parc/hosts/group_editor.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/hosts/groups_texts.h"
#include "ui/screens/parc/parc_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/group_ops.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

using namespace groups_texts;

namespace {

QString groupEditorText(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// The order is binding: the picker finds a colour by its place here, and swatch() by its enum
// value plus one, so this array must follow the enum's numbering.
constexpr GroupColor kColors[] = {GroupColor::slate, GroupColor::blue,   GroupColor::teal,  GroupColor::violet,
                                  GroupColor::rose,  GroupColor::orange, GroupColor::brown, GroupColor::graphite};

QString colorName(std::optional<GroupColor> color) {
  // Indexed by the enum's numeric value, so the names must stand in the enum's order, and a new
  // colour needs a name here as well as an entry in kColors. The names end up in object names such
  // as "group-color-teal".
  static const char* const names[] = {"slate", "blue", "teal", "violet", "rose", "orange", "brown", "graphite"};
  return color ? QLatin1String(names[int(*color)]) : QStringLiteral("none");
}

// One round swatch of the picker.
class Swatch : public VoInteractive {
 public:
  Swatch(std::optional<GroupColor> color, std::function<void()> onTap) : color_(color) {
    setFixedSize(32, 32);
    setOnTap(std::move(onTap));
    setIsButton(true);
    // The swatch shows no text, so the colour's name is given as its semantic label and renewed
    // when the language changes.
    followLanguage(this, [this, color](const AppLocalizations& t) { setSemanticLabel(groupColorLabel(t, color)); });
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Drawn first, so that the ring and the dot lie on top of the tint. A radius of 15 stays
    // inside the 32-pixel square, whose half is 16.
    if (state.hovered) {
      QColor tint = vo.colors.ink;
      tint.setAlphaF(0.05);
      painter.setPen(Qt::NoPen);
      painter.setBrush(tint);
      painter.drawEllipse(centre, 15, 15);
    }
    if (isSelected()) {
      // The 1.5-wide pen is centred on radius 14.25, so the ring covers 13.5 to 15 and ends
      // exactly at the edge of the hover disc.
      painter.setPen(QPen(vo.colors.ink, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(centre, 14.25, 14.25);
    }
    if (color_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(groupColorOf(*color_, vo.colors));
    } else {
      // No colour is drawn as a hollow muted circle of the same radius as the filled dots.
      painter.setPen(QPen(vo.colors.inkMuted, 1));
      painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(centre, 6, 6);
  }

 private:
  std::optional<GroupColor> color_;
};

}  // namespace

GroupHostCounts countHostsByGroup(const QList<HostItemPtr>& hosts, const QList<GroupItemPtr>& groups) {
  GroupHostCounts counts;
  // Entering each group with 0 makes groups without hosts appear in the result, and lets the loop
  // below recognise the ids that exist.
  for (const GroupItemPtr& group : groups) counts.byGroup.insert(group->id(), 0);
  for (const HostItemPtr& host : hosts) {
    if (host->groupId() && counts.byGroup.contains(*host->groupId())) {
      ++counts.byGroup[*host->groupId()];
    } else {
      // Takes hosts without a group and also those whose group is not in the list. With groups A
      // and B and four hosts in A, A, an unknown group and none, the result is A 2, B 0 and
      // ungrouped 2.
      ++counts.ungrouped;
    }
  }
  return counts;
}

QCoro::Task<GroupItemPtr> applyGroupDraft(GroupOps& ops, GroupItemPtr group, GroupDraft draft) {
  // A null group means create, with both values set in one operation. For an existing group only
  // the fields that differ are written, so an unchanged draft touches nothing and returns the same
  // item.
  if (!group) {
    QCoro::Task<GroupItemPtr> creating = ops.createGroup(draft.label, draft.color);
    co_return co_await std::move(creating);
  }
  GroupItemPtr result = group;
  if (draft.label != group->label()) {
    QCoro::Task<GroupItemPtr> renaming = ops.renameGroup(result, draft.label);
    // The renamed item replaces the old one, so that the recolouring below starts from the new
    // label and not from the earlier version.
    result = co_await std::move(renaming);
  }
  if (draft.color != group->color()) {
    // Runs as a separate operation after the rename; if the rename throws, this one is not
    // reached.
    QCoro::Task<GroupItemPtr> recolouring = ops.recolorGroup(result, draft.color);
    result = co_await std::move(recolouring);
  }
  co_return result;
}

// --- GroupColorPicker

GroupColorPicker::GroupColorPicker(std::optional<GroupColor> selected,
                                   std::function<void(std::optional<GroupColor>)> onChanged, QWidget* parent)
    : QWidget(parent), selected_(selected), onChanged_(std::move(onChanged)) {
  auto* flow = new VoFlowLayout(this, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  // No colour comes first and takes index 0, which shifts the colours by one against kColors.
  // setSelected() and swatch() rely on that shift.
  std::vector<std::optional<GroupColor>> all{std::nullopt};
  for (GroupColor c : kColors) all.push_back(c);
  for (const std::optional<GroupColor>& color : all) {
    // A tap only reports the colour. The highlight does not move until the owner calls
    // setSelected().
    auto* swatch = new Swatch(color, [this, color] {
      if (onChanged_) onChanged_(color);
    });
    swatch->setObjectName(QStringLiteral("group-color-") + colorName(color));
    swatches_ << swatch;
    flow->addWidget(swatch);
  }
  // Has to wait until the swatches exist, as it marks them one by one.
  setSelected(selected);
}

void GroupColorPicker::setSelected(std::optional<GroupColor> selected) {
  selected_ = selected;
  for (int i = 0; i < swatches_.size(); ++i) {
    // Undoes the shift by one: index 3 is kColors[2], teal. An empty selection equals only the
    // entry at index 0.
    const std::optional<GroupColor> color = i == 0 ? std::nullopt : std::optional<GroupColor>(kColors[i - 1]);
    swatches_.at(i)->setSelected(color == selected);
  }
}

VoInteractive* GroupColorPicker::swatch(std::optional<GroupColor> color) const {
  // The reverse lookup: a colour with enum value 2 is at index 3. value() returns null instead of
  // failing when the index is out of range.
  return swatches_.value(color ? int(*color) + 1 : 0);
}

// --- GroupEditorDialog

GroupEditorDialog::GroupEditorDialog(GroupItemPtr group, VoModalRoute& route, QWidget* parent)
    : QWidget(parent), route_(route), color_(group ? group->color() : std::nullopt) {
  // A null group turns the same form into one for a new group, with another title, an empty name
  // and no colour selected.
  setObjectName(QStringLiteral("group-editor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(0);
  column->addWidget(followText(
      new VoText(groupEditorText(this, group ? editGroup : newGroup), [](const Vo& vo) { return vo.type.title(); }),
      group ? editGroup : newGroup, &VoText::setText));
  column->addSpacing(16);
  VoTextFieldOptions options;
  options.label = groupEditorText(this, name);
  options.autofocus = true;
  // Typing clears the message about a missing name. name_ is assigned a few lines below, so this
  // callback must not run before then.
  options.onChanged = [this](const QString&) { name_->setError(std::nullopt); };
  options.onSubmitted = [this](const QString&) { save(); };
  name_ = new VoTextField(options);
  followText(name_, name, &VoTextField::setLabel);
  name_->setObjectName(QStringLiteral("group-label"));
  if (group) name_->setText(group->label());
  column->addWidget(name_);
  column->addSpacing(16);
  column->addWidget(
      followText(new VoText(groupEditorText(this, markerLabel), [](const Vo& vo) { return vo.type.label(); }),
                 markerLabel, &VoText::setText));
  column->addSpacing(6);
  picker_ = new GroupColorPicker(color_, [this](std::optional<GroupColor> color) {
    // The dialog owns the choice: it stores the colour for save() and then tells the picker to
    // move the highlight.
    color_ = color;
    picker_->setSelected(color);
  });
  column->addWidget(picker_);
  column->addSpacing(20);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // Dismissing ends the route without a draft, which showGroupEditor() treats as a cancelled edit.
  auto* cancel = new VoButton(
      groupEditorText(this, parc_texts::cancel), [this] { route_.dismiss(); }, VoButtonVariant::ghost);
  followText(cancel, parc_texts::cancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("group-cancel"));
  buttons->addWidget(cancel);
  buttons->addSpacing(8);
  auto* saveButton = new VoButton(groupEditorText(this, parc_texts::save), [this] { save(); });
  followText(saveButton, parc_texts::save, &VoButton::setLabel);
  saveButton->setObjectName(QStringLiteral("group-save"));
  buttons->addWidget(saveButton);
  column->addLayout(buttons);
}

void GroupEditorDialog::save() {
  // Spaces around the name are dropped, so "  web  " is stored as "web" and a name made of spaces
  // is refused. In that case the form stays open with an error.
  const QString label = name_->text().trimmed();
  if (label.isEmpty()) {
    name_->setError(groupEditorText(this, nameRequired));
    return;
  }
  // Nothing is written here; the draft travels back to the coroutine that opened the form.
  route_.pop(GroupDraft{label, color_});
}

// --- Operations

QCoro::Task<GroupItemPtr> showGroupEditor(QWidget* context, GroupItemPtr group) {
  // Taken before the first wait, since the widget may be destroyed while the form is open. The
  // shared pointers below keep the vault and the clock alive on their own.
  const LifetimeGuard guard = viewGuard(context);
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  const VoRouteBuilder builder = [group](VoModalRoute& route) { return new GroupEditorDialog(group, route); };
  std::optional<GroupDraft> draft;
  // Touch gets a sheet from the bottom edge, other input a dialog; both build the same form and
  // return the same kind of draft.
  if (Vo::of(context).touch()) {
    QCoro::Task<std::optional<GroupDraft>> asking =
        showVoSheet<GroupDraft>(context, builder, VoSheetOptions{VoSheetSide::bottom, 400});
    draft = co_await std::move(asking);
  } else {
    QCoro::Task<std::optional<GroupDraft>> asking =
        showVoDialog<GroupDraft>(context, builder, VoDialogOptions{true, 380});
    draft = co_await std::move(asking);
  }
  // The caller gets a null item when the form was closed without saving.
  if (!draft) co_return GroupItemPtr();
  GroupOps ops(*vault, *clock);
  QCoro::Task<GroupItemPtr> storing = applyGroupDraft(ops, group, *draft);
  GroupItemPtr stored = co_await std::move(storing);
  // Only the message depends on the widget. The group is stored even if the view disappeared while
  // the form was open.
  if (!guard.gone()) VoToasts::show(context, stored->label());
  co_return stored;
}

QCoro::Task<bool> confirmDeleteGroup(QWidget* context, GroupItemPtr group) {
  const LifetimeGuard guard = viewGuard(context);
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  int count = 0;
  // Used for the wording of the question alone. A host without a group never equals the id, so it
  // is not counted.
  for (const HostItemPtr& host : vault->allOf<HostItem>()) count += host->groupId() == group->id() ? 1 : 0;
  QCoro::Task<bool> asking =
      confirmVo(context, {wordsOf(parc_texts::cancel), wordsOf(parc_texts::delete_),
                          [label = group->label()](const AppLocalizations& t) {
                            return t.text(deleteTitle, {{"label", label}});
                          },
                          [count](const AppLocalizations& t) { return t.count(deleteBody, count); }});
  const bool confirmed = co_await std::move(asking);
  // If the view went away during the question, the deletion is dropped even after a yes, whereas
  // showGroupEditor() still stores its draft.
  if (!confirmed || guard.gone()) co_return false;
  GroupOps ops(*vault, *clock);
  QCoro::Task<int> deleting = ops.deleteGroup(group->id());
  // The result is true only after the deletion has finished; the number it returns is not used.
  co_await std::move(deleting);
  co_return true;
}

}  // namespace quorindal
