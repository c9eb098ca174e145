/*
 * Shows the shortcut list: a note with a reset button, then a heading for each group and a
 * clickable row for each action. The constructor builds the widgets once; refresh() later
 * recomputes the rows from the key map and pushes texts, key chips, badges and clashes into the
 * widgets already there. It runs when the key map or the language changes. A click goes to edit(),
 * which records a combination and stores it through the device settings without touching the row
 * itself.
 */
#include "ui/screens/settings/shortcuts_section.h"

#include "core/lifetime.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/device_settings.h"
#include "ui/app/keymap_state.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/settings/key_record_dialog.h"
#include "ui/screens/settings/settings_icons.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/screens/settings/shortcut_labels.h"
#include "ui/screens/settings/shortcut_rows.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {
namespace {
// The slot receives the clashing action names already joined, so one text serves one clash or
// several.
const Text kSameAs{"shortcuts.sameAs", "Same combination as: {actions}", "Même combinaison que : {actions}"};

const Text kNote{"shortcuts.note", "Click a shortcut to change it: press the new combination. Specific to this device.",
                 "Cliquez un raccourci pour le changer : appuyez sur la nouvelle combinaison. Propre à cet appareil."};
const Text kResetAll{"shortcuts.resetAll", "Reset all to defaults", "Tout remettre par défaut"};
const Text kCustom{"shortcuts.custom", "custom", "personnalisé"};
const Text kNone{"shortcuts.none", "None", "Aucun"};

}  // namespace

// One action: its label, the actions it clashes with, the "custom" badge and its combination.
class ShortcutRowView : public VoInteractive {
 public:
  // Builds an empty row; the texts and chips arrive with the first showRow(). The children are
  // created without a parent and get this row as theirs when their layouts are attached to it.
  explicit ShortcutRowView(AppAction action) {
    setObjectName(QStringLiteral("shortcut-") + infoOf(action).id);
    setFocusRingRadius(VoRadius::control);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(settings::kShortcutRowInset, settings::kShortcutRowInset, settings::kShortcutRowInset,
                            settings::kShortcutRowInset);
    row->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    label_ = new VoText({}, [](const Vo& vo) { return vo.type.ui(vo.type.sizeBase()); });
    conflicts_ =
        new VoText({}, [](const Vo& vo) { return vo.type.ui(settings::kShortcutConflictSize, vo.colors.warning); });
    conflicts_->setObjectName(QStringLiteral("shortcut-conflicts"));
    voWrapping(conflicts_);
    texts->addWidget(label_);
    texts->addWidget(conflicts_);
    row->addLayout(texts, 1);
    badge_ = new QWidget;
    auto* badgeRow = new QHBoxLayout(badge_);
    // The gap lies inside the badge's own widget, so hiding the badge removes the gap as well.
    badgeRow->setContentsMargins(0, 0, settings::kShortcutBadgeGap, 0);
    row->addWidget(badge_);
    chips_ = new QWidget;
    auto* chipRow = new QHBoxLayout(chips_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(settings::kShortcutChipGap);
    row->addWidget(chips_);
    none_ = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
    row->addWidget(none_);
    row->addSpacing(settings::kShortcutRowInset);
    row->addWidget(
        new VoIconView(editIcon(), settings::kShortcutEditIcon, [](const Vo& vo) { return vo.colors.inkMuted; }));
    // One lambda serves both the first height and the later ones set through voWatch, so the two
    // cannot drift apart.
    const auto height = [this] { setMinimumHeight(settings::shortcutRowHeight(Vo::of(this))); };
    height();
    voWatch(this, height);
  }

  // Brings the row up to date and can be called any number of times. Plain texts are set each
  // time, while the badge and the chips are rebuilt only when their content differs from what was
  // last shown.
  void showRow(const ShortcutRow& row, const QString& label, const QStringList& conflicts, const QString& custom,
               const QString& none) {
    label_->setText(label);
    setSemanticLabel(label);
    conflicts_->setText(conflicts.join(QStringLiteral(", ")));
    conflicts_->setVisible(!conflicts.isEmpty());
    // customText_ starts empty, so the first call with "custom" builds the badge, and later calls
    // skip this until the language changes the word. On that first call findChild returns null,
    // which delete accepts.
    if (custom != customText_) {
      delete badge_->findChild<VoBadge*>();
      badge_->layout()->addWidget(new VoBadge(custom));
      customText_ = custom;
    }
    badge_->setVisible(row.overridden);
    if (row.keys != keys_) {
      // takeAt only detaches the item from the layout, and deleting the item leaves its widget
      // alive, so both are deleted. The loop ends when takeAt returns null on the empty layout.
      while (QLayoutItem* item = chips_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
      }
      for (const QString& key : row.keys) chips_->layout()->addWidget(new VoKeyHint(key));
      keys_ = row.keys;
    }
    chips_->setVisible(!row.keys.isEmpty());
    none_->setText(none);
    // Opposite of the chips' condition, so a row shows either its keys or the "None" text.
    none_->setVisible(row.keys.isEmpty());
  }

  // isVisibleTo asks whether the text would show if this row did, so the answer holds even while
  // the whole screen is hidden, when isVisible would be false.
  QString conflictText() const { return conflicts_->isVisibleTo(this) ? conflicts_->text() : QString(); }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.hovered) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(vo.colors.hover());
      painter.drawRoundedRect(QRectF(rect()), VoRadius::control, VoRadius::control);
    }
    // The separator is the bottom pixel row, drawn after the hover fill so that it stays visible:
    // at a height of 40 it covers y = 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
  }

 private:
  VoText* label_;
  VoText* conflicts_;
  QWidget* badge_;
  QWidget* chips_;
  VoText* none_;
  QString customText_;
  QStringList keys_;
};

ShortcutsSection::ShortcutsSection(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  note_ = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
  voWrapping(note_);
  header->addWidget(note_, 1);
  resetAll_ = new VoButton({}, {}, VoButtonVariant::secondary);
  resetAll_->setObjectName(QStringLiteral("shortcuts-reset-all"));
  resetAll_->setSmall(true);
  resetAll_->setOnPressed([this] { ProviderScope::of(this).read(deviceSettingsProvider)->resetShortcuts(); });
  header->addWidget(resetAll_, 0, Qt::AlignTop);
  column->addLayout(header);

  // Same groups as in shortcutSections(). refresh() looks up a heading and a row for whatever that
  // function returns and uses them without a null check, so a group added there has to be added
  // here too.
  for (const ShortcutGroup group : {ShortcutGroup::general, ShortcutGroup::sessions, ShortcutGroup::terminal,
                                    ShortcutGroup::editor, ShortcutGroup::data, ShortcutGroup::browser}) {
    auto* heading = new VoText({}, [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
    headings_.insert(group, heading);
    column->addSpacing(12);
    column->addWidget(heading);
    column->addSpacing(4);
    for (const AppActionInfo& info : appActions()) {
      if (info.group != group) continue;
      auto* row = new ShortcutRowView(info.action);
      // The returned task is dropped: a QCoro coroutine starts at once and keeps running without
      // its Task object.
      row->setOnTap([this, action = info.action] { edit(action); });
      rows_.insert(info.action, row);
      column->addWidget(row);
    }
  }

  follow(this, keymapProvider, [this](const std::shared_ptr<KeymapState>& keymap) {
    // The signal reports only later changes, hence the direct refresh() right after. With this as
    // context, Qt drops the connection when the section is destroyed.
    connect(keymap.get(), &KeymapState::changed, this, [this] { refresh(); });
    refresh();
  });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void ShortcutsSection::refresh() {
  // Without a provider scope above the widget there is no key map to read, so the texts stay as
  // they are until a later call.
  if (!ProviderScope::nearest(this)) return;
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  const std::shared_ptr<KeymapState> keymap = ProviderScope::of(this).read(keymapProvider);
  note_->setText(l10n.text(kNote));
  resetAll_->setLabel(l10n.text(kResetAll));
  const QString custom = l10n.text(kCustom);
  const QString none = l10n.text(kNone);
  bool anyOverride = false;
  for (const ShortcutSection& section : shortcutSections(keymap->keymap(), isApplePlatform(this))) {
    headings_.value(section.group)->setText(shortcutGroupLabel(l10n, section.group));
    for (const ShortcutRow& row : section.rows) {
      QStringList conflicts;
      for (const AppAction other : row.conflicts) conflicts << shortcutActionLabel(l10n, other);
      QStringList shown;
      // Clashes with "Run" and "Reload" give "Same combination as: Run, Reload". With no clash,
      // shown stays empty and the row hides its warning line.
      if (!conflicts.isEmpty()) shown << l10n.text(kSameAs, {{"actions", conflicts.join(QStringLiteral(", "))}});
      rows_.value(row.action)->showRow(row, shortcutActionLabel(l10n, row.action), shown, custom, none);
      anyOverride = anyOverride || row.overridden;
    }
  }
  // One overridden row is enough to offer the reset; with none there is nothing to reset and the
  // button is hidden.
  resetAll_->setVisible(anyOverride);
}

QCoro::Task<void> ShortcutsSection::edit(AppAction action) {
  // Fetched before the first suspension and held by shared pointer. After the recording, the code
  // uses only locals and the by-value action, not the section, which may be gone by then.
  const std::shared_ptr<DeviceSettingsController> device = ProviderScope::of(this).read(deviceSettingsProvider);
  QCoro::Task<std::optional<RecordResult>> recording =
      recordShortcut(this, [action](const AppLocalizations& t) { return shortcutActionLabel(t, action); });
  const std::optional<RecordResult> result = co_await std::move(recording);
  // No result means nothing is stored and the current shortcut stays.
  if (!result) co_return;
  QCoro::Task<void> saving = device->setShortcut(infoOf(action).id, overrideTextOf(*result));
  co_await std::move(saving);
}

}  // namespace quorindal
