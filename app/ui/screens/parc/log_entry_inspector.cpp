/*
 * Shows one log entry as label and value rows inside an inspector panel. Everything happens in the
 * constructor, in the language in effect at that moment: the rows are built first, then wrapped in
 * the panel with the close callback. Only the panel and the row labels are kept.
 */
#include "ui/screens/parc/log_entry_inspector.h"

#include "l10n/app_localizations.h"
#include "ui/screens/parc/log_texts.h"
#include "ui/screens/parc/logs_model.h"
#include "ui/theme/vo.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_text.h"

#include <QVBoxLayout>

namespace quorindal {

using namespace log_texts;

LogEntryInspector::LogEntryInspector(const LogEntry& entry, HostItemPtr host, std::function<void()> close,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("log-entry-inspector"));
  // With a parent given, the language is looked up from the parent rather than from this new
  // widget.
  const AppLocalizations& t = AppLocalizations::inEffect(parent ? parent : this);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto add = [&](const Text& key, const QString& value, bool mono, bool selectable = false) {
    auto* row = new VoKeyValue(t.text(key), value, mono, selectable);
    // Names the row after the last part of the text key: a key ending in ".date" gives
    // "log-row-date", whatever the language.
    row->setObjectName(QStringLiteral("log-row-") + QString::fromLatin1(key.key).section(QLatin1Char('.'), -1));
    keys_ << t.text(key);
    column->addWidget(row);
  };
  add(log_texts::date, logFullDate(entry), true);
  add(log_texts::event, logEventLabel(t, entry.event), false);
  add(address, entry.endpoint, true);
  // An entry without a host, or with a missing or empty detail, simply gets no such row.
  if (host) add(log_texts::host, host->label(), false);
  if (entry.detail && !entry.detail->isEmpty()) add(detail, *entry.detail, true, true);
  column->addWidget(new VoSectionTitle(t.text(logs)));
  auto* note = new VoText(t.text(localNote), [](const Vo& v) { return v.type.smallMuted(); });
  column->addWidget(voWrapping(note));

  inspector_ = new VoInspector(logEventLabel(t, entry.event), entry.endpoint, body, std::move(close));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(inspector_);
}

// The translated labels in display order, not the text keys.
QStringList LogEntryInspector::rowKeys() const { return keys_; }

}  // namespace quorindal
