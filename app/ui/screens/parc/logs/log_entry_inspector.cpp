/*
 * Shows one log entry as label and value rows and builds the panel again when the language
 * changes. The entry, host and close callback are members because every build needs them. The
 * constructor prepares only the outer layout and leaves the content to build(), which it reaches
 * through followLanguage().
 */
#include "ui/screens/parc/logs/log_entry_inspector.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/parc/logs/log_texts.h"
#include "ui/screens/parc/logs/logs_model.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_text.h"

#include <QVBoxLayout>

namespace quorindal {

using namespace log_texts;

LogEntryInspector::LogEntryInspector(const LogEntry& entry, HostItemPtr host, std::function<void()> close,
                                     QWidget* parent)
    : QWidget(parent), entry_(entry), host_(std::move(host)), close_(std::move(close)) {
  setObjectName(QStringLiteral("log-entry-inspector"));
  // Must precede followLanguage(), since build() adds the panel through layout().
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  followLanguage(this, [this](const AppLocalizations& t) { build(t); });
}

void LogEntryInspector::build(const AppLocalizations& t) {
  // Without this, a rebuild would append a second set of labels and rowKeys() would list the rows
  // twice.
  keys_.clear();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto add = [&](const Text& key, const QString& value, bool mono, bool selectable = false) {
    auto* row = new VoKeyValue(t.text(key), value, mono, selectable);
    row->setObjectName(QStringLiteral("log-row-") + QString::fromLatin1(key.key).section(QLatin1Char('.'), -1));
    keys_ << t.text(key);
    column->addWidget(row);
  };
  add(log_texts::date, logFullDate(entry_), true);
  add(log_texts::event, logEventLabel(t, entry_.event), false);
  add(address, entry_.endpoint, true);
  if (host_) add(log_texts::host, host_->label(), false);
  // The detail is optional, and an empty one is treated like none.
  if (entry_.detail && !entry_.detail->isEmpty()) add(detail, *entry_.detail, true, true);
  column->addWidget(new VoSectionTitle(t.text(logs)));
  auto* note = new VoText(t.text(localNote), [](const Vo& v) { return v.type.smallMuted(); });
  column->addWidget(voWrapping(note));

  if (inspector_) discardWidget(inspector_);
  // Calls the member instead of moving it into the panel, since a moved callback would be lost to
  // the next build.
  inspector_ = new VoInspector(logEventLabel(t, entry_.event), entry_.endpoint, body, [this] {
    if (close_) close_();
  });
  layout()->addWidget(inspector_);
}

// Labels in the language of the latest build, in display order.
QStringList LogEntryInspector::rowKeys() const { return keys_; }

}  // namespace quorindal
