/*
 * Keeps one row of text fields for each path the host editor's controller holds, and passes edits,
 * drags, additions and removals back to it. The controller holds the data; a row has only widgets,
 * and its edits and removal find their path by key, not by the index the row was made with. A
 * change marked as structural makes the rows again, while other changes only refresh the error
 * marks and leave the field being typed in alone. The same rebuild serves a new language and, in
 * the list form, a crossing of the narrow width.
 */
#include "ui/screens/parc/hosts/host_paths_section.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/screens/parc/hosts/host_editor_controller.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/screens/parc/parc_icons.h"
#include "ui/screens/parc/parc_texts.h"
#include "ui/screens/parc/reorder_column.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {

using namespace hosts_texts;

namespace {

constexpr int kLabelsTop = 22;  // where the fields start under their labels

// Reads the text once, for the language in effect now. A widget that outlives a language switch
// needs followText as well, or has to be made again.
QString hostPathsText(const QWidget* widget, const Text& text) { return AppLocalizations::inEffect(widget).text(text); }

}  // namespace

// The heading, the list and the add button are made once; only the rows inside the list are
// replaced later. The controller is kept as a plain pointer and is not owned here, so it has to
// stay alive while the section uses it.
HostPathsSection::HostPathsSection(HostEditorController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("host-paths-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  heading_ = new QWidget;
  auto* heading = new QVBoxLayout(heading_);
  heading->setContentsMargins(0, 0, 0, 8);
  heading->setSpacing(4);
  heading->addWidget(
      followText(new VoText(hostPathsText(this, accessPaths), [](const Vo& vo) { return vo.type.label(); }),
                 accessPaths, &VoText::setText));
  heading->addWidget(voWrapping(followText(
      new VoText(hostPathsText(this, accessPathsExplanation), [](const Vo& vo) { return vo.type.smallMuted(); }),
      accessPathsExplanation, &VoText::setText)));
  column->addWidget(heading_);
  list_ = new ReorderColumn([this](int from, int to) { controller_->reorderPath(from, to); });
  list_->setObjectName(QStringLiteral("host-paths"));
  column->addWidget(list_);
  column->addSpacing(4);
  auto* add = new VoButton(
      hostPathsText(this, addPath), [this] { controller_->addPath(); }, VoButtonVariant::ghost);
  followText(add, addPath, &VoButton::setLabel);
  add->setObjectName(QStringLiteral("host-add-path"));
  add->setIcon(VoGlyph::plus);
  add->setSmall(true);
  column->addWidget(add, 0, Qt::AlignLeft);

  // Rebuilding replaces the fields, and with them the focus and the cursor, so it is kept for
  // structural changes.
  connect(controller_, &HostEditorController::changed, this, [this](bool structure) {
    if (structure) {
      rebuild();
    } else {
      showErrors();
    }
  });
  // Comes after heading_ and list_ are made, since rebuild() uses both.
  rebuild();
  // The rows are made again in another language; what was typed is in the controller.
  followLanguage(this, [this](const AppLocalizations& t) {
    // rebuild() has noted the language it used, so a notice that brings the same one keeps the
    // rows.
    if (t.localeName() != rowsLanguage_) rebuild();
  });
}

// Asks the controller, not rows_, so after a change there the answer can be ahead of the rows on
// screen until rebuild() has run.
bool HostPathsSection::isListForm() const { return controller_->paths().size() > 1; }

// value() gives an empty Row for an index out of range, so these three return null then. A pointer
// is of use only until the next rebuild(), which makes new fields.
VoTextField* HostPathsSection::labelField(int index) const { return rows_.value(index).label; }
VoTextField* HostPathsSection::addressField(int index) const { return rows_.value(index).address; }
VoTextField* HostPathsSection::portField(int index) const { return rows_.value(index).port; }

void HostPathsSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only crossing the limit counts: going from 500 to 441 changes nothing, going on to 439 does. A
  // width of exactly 440 is still wide.
  if ((width() < kNarrowBelow) != narrow_) {
    narrow_ = width() < kNarrowBelow;
    // The single form is laid out alike at both widths, so there the flag alone changes.
    if (isListForm()) rebuild();
  }
}

void HostPathsSection::rebuild() {
  // Read again before any row is made, because makeRow() chooses its layout by this flag.
  narrow_ = width() < kNarrowBelow;
  rowsLanguage_ = AppLocalizations::inEffect(this).localeName();
  heading_->setVisible(isListForm());
  rows_.clear();
  QList<QWidget*> views;
  for (int i = 0; i < int(controller_->paths().size()); ++i) {
    Row row;
    row.view = makeRow(i, row);
    // The row joins rows_ only once it is filled. Were a field to report while its first text is
    // set, report() would find no row with that key and write nothing back.
    rows_ << row;
    views << row.view;
  }
  list_->setRows(views, isListForm() ? 8 : 0);
  // The fields have just been made without errors, so those the controller already holds are put
  // on them.
  showErrors();
}

void HostPathsSection::showErrors() {
  // Bounded by both sizes, because the controller's list can differ in length from the rows until
  // they are rebuilt.
  for (int i = 0; i < rows_.size() && i < int(controller_->paths().size()); ++i) {
    const PathDraft& draft = controller_->paths()[std::size_t(i)];
    rows_[i].address->setError(draft.addressError);
    rows_[i].port->setError(draft.portError);
  }
}

// Fills the field pointers of `row` and returns the widget holding them. The single form returns
// early and leaves row.label null.
QWidget* HostPathsSection::makeRow(int index, Row& row) {
  const PathDraft& draft = controller_->paths()[std::size_t(index)];
  const bool list = isListForm();
  const bool first = index == 0;
  // Captions stand over the first row of the wide list only. The handle, badge and remove button
  // of that row are moved down by kLabelsTop to stay level with its fields.
  const bool labels = list && first && !narrow_;
  const int control = Vo::of(this).space.control();
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("host-path-row-%1").arg(index));

  // Every edit hands the row's three texts to the controller.
  const int key = draft.key;
  // Captures the key and not the index or `draft`, because a path may have moved, and the
  // reference may have become invalid, by the time a field reports.
  auto report = [this, key] {
    for (int i = 0; i < rows_.size(); ++i) {
      if (controller_->paths()[std::size_t(i)].key != key) continue;
      const Row& r = rows_[i];
      // The single form has no label field, so the stored label is handed back as it is; an empty
      // text in its place would erase it.
      controller_->setPathField(i, r.label ? r.label->text() : controller_->paths()[std::size_t(i)].label,
                                r.address->text(), r.port->text());
      return;
    }
  };
  VoTextFieldOptions addressOptions;
  addressOptions.mono = true;
  addressOptions.onChanged = [report](const QString&) { report(); };
  if (!list || labels) {
    addressOptions.label = hostPathsText(this, address);
  } else {
    addressOptions.hint = hostPathsText(this, address);
  }
  row.address = new VoTextField(addressOptions);
  row.address->setObjectName(QStringLiteral("host-path-address-%1").arg(index));
  row.address->setText(draft.address);
  VoTextFieldOptions portOptions;
  portOptions.mono = true;
  portOptions.inputFormatters = digitsOnly();
  portOptions.onChanged = [report](const QString&) { report(); };
  if (!list || labels) portOptions.label = hostPathsText(this, port);
  row.port = new VoTextField(portOptions);
  row.port->setObjectName(QStringLiteral("host-path-port-%1").arg(index));
  row.port->setText(draft.port);
  row.port->setFixedWidth(list ? 80 : 88);

  auto* outer = new QHBoxLayout(view);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  if (!list) {
    outer->addWidget(row.address, 3, Qt::AlignTop);
    outer->addSpacing(8);
    outer->addWidget(row.port, 0, Qt::AlignTop);
    return view;
  }

  auto* handle = new VoIconView(parcIcon(ParcIcon::dragHandle), 18, [](const Vo& vo) { return vo.colors.inkMuted; });
  handle->setObjectName(QStringLiteral("host-path-handle-%1").arg(index));
  handle->setAccessibleName(hostPathsText(this, parc_texts::reorder));
  handle->setFixedHeight(control);
  auto* handleBox = new QVBoxLayout;
  handleBox->setContentsMargins(0, labels ? kLabelsTop : 0, 4, 0);
  handleBox->addWidget(handle);
  handleBox->addStretch();
  outer->addLayout(handleBox);
  list_->attachHandle(handle, view);

  VoTextFieldOptions labelOptions;
  labelOptions.hint = hostPathsText(this, labelHint);
  labelOptions.onChanged = [report](const QString&) { report(); };
  if (labels) labelOptions.label = hostPathsText(this, label);
  row.label = new VoTextField(labelOptions);
  row.label->setObjectName(QStringLiteral("host-path-label-%1").arg(index));
  row.label->setText(draft.label);
  VoBadge* badge = nullptr;
  // The badge belongs to the place and not to the path: after a drag, whichever path is now first
  // is made with it.
  if (first) {
    badge = new VoBadge(hostPathsText(this, primary));
    badge->setObjectName(QStringLiteral("host-path-primary"));
  }

  auto* fields = new QVBoxLayout;
  fields->setSpacing(4);
  fields->setContentsMargins(0, 0, 0, 0);
  // Label and badge go above address and port. `labels` is false in this form, so nothing has to
  // be moved down for captions.
  if (narrow_) {
    auto* top = new QHBoxLayout;
    top->addWidget(row.label, 1);
    if (badge) {
      top->addSpacing(4);
      top->addWidget(badge, 0, Qt::AlignVCenter);
    }
    fields->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(row.address, 1);
    bottom->addSpacing(8);
    bottom->addWidget(row.port);
    fields->addLayout(bottom);
  } else {
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(row.label, 3, Qt::AlignTop);
    if (badge) {
      auto* badgeBox = new QVBoxLayout;
      // Centres a height of 20 on the field: with a control height of 32 the top margin is 6, and
      // 6 + 22 = 28 below captions. The stretch underneath keeps the badge there when the row is
      // taller.
      badgeBox->setContentsMargins(4, (control - 20) / 2 + (labels ? kLabelsTop : 0), 0, 0);
      badgeBox->addWidget(badge);
      badgeBox->addStretch();
      line->addLayout(badgeBox);
    }
    line->addSpacing(8);
    line->addWidget(row.address, 4, Qt::AlignTop);
    line->addSpacing(8);
    line->addWidget(row.port, 0, Qt::AlignTop);
    fields->addLayout(line);
  }
  outer->addLayout(fields, 1);

  // Looks the index up at the press, by key. It returns with the removal, since going on would
  // walk a list that has just changed.
  auto* remove = new VoIconButton(VoGlyph::close, hostPathsText(this, removePath), [this, key] {
    for (int i = 0; i < int(controller_->paths().size()); ++i) {
      if (controller_->paths()[std::size_t(i)].key == key) return controller_->removePath(i);
    }
  });
  remove->setObjectName(QStringLiteral("host-path-remove-%1").arg(index));
  remove->setSide(Vo::of(this).space.controlSmall());
  remove->setIconSize(14);
  auto* removeBox = new QVBoxLayout;
  // Needs setSide() to have run, as side() is read here. With a control height of 32 and a side of
  // 24 the top margin is 4, or 26 below captions.
  removeBox->setContentsMargins(4, (labels ? kLabelsTop : 0) + (control - remove->side()) / 2, 0, 0);
  removeBox->addWidget(remove);
  removeBox->addStretch();
  outer->addLayout(removeBox);
  return view;
}

}  // namespace quorindal
