#pragma once

// The small dialogs that edit a value of the page: a name and a value (attributes, storage),
// and a longer text (an element's HTML or text). Each answers nothing when dismissed.

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace quorindal {

struct NameValueRequest {
  QString keyPrefix = QStringLiteral("devtools-entry");
  std::optional<QString> name;  // given: shown read-only, the value takes the focus
  std::optional<QString> nameLabel;
  std::optional<QString> value;
  std::optional<QString> valueLabel;
};

// The name comes back trimmed and never empty; the value as typed.
QCoro::Task<std::optional<std::pair<QString, QString>>> showNameValueDialog(QWidget* context, NameValueRequest request);
// The text as typed, possibly empty.
QCoro::Task<std::optional<QString>> showTextDialog(QWidget* context, QString keyPrefix, QString initial, QString title,
                                                   bool mono = true);

}  // namespace quorindal
