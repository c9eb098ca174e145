/*
 * Asks the user for a new table row and turns what was typed into the values to insert. The dialog
 * builds one text field per column and keeps them by column name; saving reads them all and hands
 * them to newRowValues, which decides what is sent as text, what becomes NULL and what is left
 * out. The values leave through the modal route that the awaiting caller opened, while cancelling
 * dismisses that route without a value.
 */
#include "ui/screens/data/new_row_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QVBoxLayout>

namespace quorindal {

bool isAutoIncrement(const DbColumnInfo& column) {
  return column.extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
}

// With the columns `id` (auto_increment), `name` (not null) and `note` (nullable, no default),
// typing only "Ada" for the name gives name = "Ada" and note = NULL, and `id` is missing from the
// list.
std::vector<DbColumnValue> newRowValues(const std::vector<DbColumnInfo>& columns,
                                        const std::map<QString, QString>& typed) {
  std::vector<DbColumnValue> values;
  for (const DbColumnInfo& column : columns) {
    // A column that is absent from the map counts as empty, just like one with an empty string.
    const auto found = typed.find(column.name);
    const QString text = found == typed.end() ? QString() : found->second;
    if (!text.isEmpty()) {
      values.push_back({column.name, text});
    } else if (column.nullable && !column.defaultValue && !isAutoIncrement(column)) {
      values.push_back({column.name, std::nullopt});
    }
  }
  return values;
}

namespace {

QString columnLine(const DbColumnInfo& column) {
  // A nullable column with default 0 reads "int · NULL · 0"; a part that does not apply is skipped
  // together with its separator.
  QString line = column.type;
  if (column.nullable) line += QStringLiteral(" · NULL");
  if (column.defaultValue) line += QStringLiteral(" · ") + *column.defaultValue;
  if (!column.extra.isEmpty()) line += QStringLiteral(" · ") + column.extra;
  return line;
}

}  // namespace

NewRowDialog::NewRowDialog(std::vector<DbColumnInfo> columns, VoModalRoute& route, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)), route_(route) {
  setObjectName(QStringLiteral("data-new-row"));
  auto* column = new QVBoxLayout(this);
  const int pad = 2 * data::kGap;
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(data::kGap);
  auto* title = followText(new VoText(QString(), [](const Vo& v) { return v.type.title(); }), data_texts::addRow,
                           &VoText::setText);
  column->addWidget(title);
  for (const DbColumnInfo& info : columns_) {
    VoTextFieldOptions options;
    options.label = info.name;
    options.help = columnLine(info);
    options.mono = true;
    // Nothing can be typed into a disabled field, so its text stays empty and newRowValues leaves
    // the column out.
    options.enabled = !isAutoIncrement(info);
    auto* field = new VoTextField(options);
    field->setObjectName(QStringLiteral("data-new-") + info.name);
    fields_[info.name] = field;
    column->addWidget(field);
  }
  auto* buttons = new VoFlowLayout(nullptr, data::kGap, Qt::AlignRight);
  auto* cancel = followText(new VoButton(
                                QString(), [this] { route_.dismiss(); }, VoButtonVariant::secondary),
                            data_texts::cancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("data-new-row-cancel"));
  auto* save = followText(new VoButton(QString(), [this] { this->save(); }), data_texts::save, &VoButton::setLabel);
  save->setObjectName(QStringLiteral("data-new-row-save"));
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
}

VoTextField* NewRowDialog::field(const QString& column) const {
  const auto found = fields_.find(column);
  return found == fields_.end() ? nullptr : found->second;
}

void NewRowDialog::save() {
  std::map<QString, QString> typed;
  // The map is sorted by name, but that order does not reach the result: newRowValues walks
  // columns_.
  for (const auto& [name, field] : fields_) typed[name] = field->text();
  route_.pop(newRowValues(columns_, typed));
}

QCoro::Task<std::optional<std::vector<DbColumnValue>>> showNewRowDialog(QWidget* context,
                                                                        std::vector<DbColumnInfo> columns) {
  VoDialogOptions options;
  options.maxWidth = data::kNewRowDialogWidth;
  // The captured columns are const inside the lambda, so the dialog gets a copy of its own and the
  // capture stays intact.
  return showVoDialog<std::vector<DbColumnValue>>(
      context, [columns = std::move(columns)](VoModalRoute& route) { return new NewRowDialog(columns, route); },
      options);
}

}  // namespace quorindal
