/*
 * Shows the connection log under a toolbar, in a stack that holds the list and the empty state.
 * The section keeps the query and the selected ids itself, so both survive each refill of the
 * list. refresh() is the common path: a new query, a new log revision and a new language all end
 * there, and it reads, filters and shows the entries. A selection of one row leads through
 * select() to open(), which hands an inspector to the InspectorHost. Work that may finish after
 * the section has gone holds it through a QPointer.
 */
#include "ui/screens/parc/logs_section.h"

#include "core/connection_log.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/log_entry_inspector.h"
#include "ui/screens/parc/log_texts.h"
#include "ui/screens/parc/logs_model.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/theme/vo.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace log_texts;

namespace {

// 112 pixels of text plus the gap the list leaves after every cell.
constexpr int kDateColumn = 112 + 12;
constexpr int kEventColumn = 140;
constexpr int kDetailColumnFrom = 700;
constexpr qreal kToneBarWidth = 8;
constexpr qreal kToneBarHeight = 2;
constexpr qreal kToneBarGap = 8;

}  // namespace

LogsSection::LogsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("logs-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Created without label or handler; retranslate() gives it the words and refresh() the action.
  clear_ = new VoButton(QString(), {}, VoButtonVariant::secondary);
  clear_->setObjectName(QStringLiteral("logs-clear"));
  clear_->setSmall(!Vo::of(this).touch());
  toolbar_ = new ParcToolbar({.onQuery =
                                  [this](const QString& text) {
                                    // The text is stored first, since refresh() filters by query_
                                    // and not by an argument.
                                    query_ = text;
                                    refresh();
                                  },
                              .actions = {clear_}});
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget;
  list_ = new VoDenseList<LogEntry>;
  list_->setObjectName(QStringLiteral("logs-list"));
  list_->setIdOf([](const LogEntry& e) { return logRowId(e); });
  list_->setOnSelectionChanged([this](const QSet<QString>& ids) { select(ids); });
  list_->setOnOpen([this](const LogEntry& e) { open(e); });
  stack_->addWidget(list_);
  column->addWidget(stack_, 1);

  // Registered last, because the callbacks touch the toolbar, the stack and the list.
  followLanguage(this, [this](const AppLocalizations& t) { retranslate(t); });
  follow(this, logRevisionProvider, [this](int) { refresh(); });
}

void LogsSection::retranslate(const AppLocalizations& t) {
  clear_->setLabel(t.text(log_texts::clear));
  // Captured by the column callbacks, which run long after this method returns; the object it
  // points to must outlive the columns.
  const AppLocalizations* words = &t;
  VoColumn<LogEntry> dateColumn{QStringLiteral("date"), t.text(log_texts::date), [](const LogEntry& e) {
                                  return VoCellText{logDateCell(e), true, true};
                                }};
  dateColumn.width = kDateColumn;
  VoColumn<LogEntry> eventColumn{QStringLiteral("event"), t.text(log_texts::event),
                                 [words](const LogEntry& e) { return VoCellText{logEventLabel(*words, e.event)}; }};
  eventColumn.width = kEventColumn;
  eventColumn.paint = [words](QPainter& painter, const QRectF& rect, const LogEntry& e, const Vo& vo) {
    // Half the bar's height is taken off the row's centre, so a centre of 20 puts the bar between
    // 19 and 21.
    const QRectF bar(rect.left(), rect.center().y() - kToneBarHeight / 2, kToneBarWidth, kToneBarHeight);
    painter.fillRect(bar, toneColor(toneOf(e.event), vo.colors));
    // Shifts the text's left edge by 8 + 8 = 16 pixels, clear of the bar; the right edge stays.
    voDrawLine(painter, rect.adjusted(kToneBarWidth + kToneBarGap, 0, 0, 0), logEventLabel(*words, e.event),
               vo.type.ui(vo.type.sizeBase()));
  };
  VoColumn<LogEntry> endpointColumn{QStringLiteral("endpoint"), t.text(address), [](const LogEntry& e) {
                                      return VoCellText{e.endpoint, true};
                                    }};
  endpointColumn.flex = 3;
  VoColumn<LogEntry> detailColumn{QStringLiteral("detail"), t.text(detail), [](const LogEntry& e) {
                                    return VoCellText{e.detail.value_or(QString()), true, true};
                                  }};
  detailColumn.flex = 4;
  detailColumn.minWidth = kDetailColumnFrom;
  list_->setColumns({dateColumn, eventColumn, endpointColumn, detailColumn});
  // The empty state takes its texts when it is made, so a new language needs a new one.
  // removeWidget() does not delete the old widget, hence deleteLater(), which waits for the event
  // loop.
  if (empty_) {
    stack_->removeWidget(empty_);
    empty_->deleteLater();
  }
  empty_ = new VoEmptyState({.title = t.text(emptyTitle), .body = t.text(emptyBody)});
  empty_->setObjectName(QStringLiteral("logs-empty"));
  stack_->addWidget(empty_);
  // Also puts the right page in front again, as the stack has just lost and gained one.
  refresh();
}

void LogsSection::refresh() {
  const ProviderScope* scope = ProviderScope::nearest(this);
  ProviderContainer* state = scope ? scope->container() : nullptr;
  // Nothing can be shown before the section sits under a scope with a container and has its empty
  // state; a later call does the work.
  if (!state || !empty_) return;
  recent_ = state->read(connectionLogProvider)->recent();
  toolbar_->setSummary(AppLocalizations::inEffect(this).count(itemCount, recent_.size()));
  // An empty log leaves the button without a handler, so the question is asked only when there are
  // entries.
  clear_->setOnPressed(recent_.isEmpty() ? std::function<void()>() : [this] { confirmClear(); });
  // Chosen by the unfiltered log: a search without matches shows a list with no rows, not the
  // empty state. The casts give both branches the one type that the conditional operator needs.
  stack_->setCurrentWidget(recent_.isEmpty() ? static_cast<QWidget*>(empty_) : static_cast<QWidget*>(list_));
  shown_ = filterLogEntries(recent_, query_);
  list_->setGroups({{QStringLiteral("all"), QString(), std::vector<LogEntry>(shown_.begin(), shown_.end())}});
  // setGroups() has replaced the rows, so the stored selection is applied again.
  list_->setSelected(selected_);
}

// Stores the ids before anything else, so that a later refresh() restores them, and opens an entry
// only when exactly one is selected. Selecting none or several leaves the inspector as it is.
void LogsSection::select(const QSet<QString>& ids) {
  selected_ = ids;
  list_->setSelected(ids);
  if (ids.size() != 1) return;
  for (const LogEntry& e : shown_) {
    // Ids are made from time and endpoint, so entries that share both match alike and the first in
    // the list is opened.
    if (logRowId(e) == *ids.begin()) {
      open(e);
      return;
    }
  }
}

void LogsSection::open(const LogEntry& entry) {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  HostItemPtr host;
  // A locked vault or an entry without a host id leaves the host null, and the inspector is built
  // from the entry alone.
  if (entry.hostId && vault->status().value() == VaultStatus::unlocked) host = vault->byId<HostItem>(*entry.hostId);
  // The inspector's close action can be called after the section is destroyed; the pointer is null
  // by then and the action does nothing.
  QPointer<LogsSection> self(this);
  auto* inspector = new LogEntryInspector(
      entry, host,
      [self] {
        if (self) self->inspectorHost().close(self);
      },
      this);
  // Takes the inspector out of the section's children before the host shows it, so the two no
  // longer share a lifetime.
  inspector->setParent(nullptr);
  inspectorHost().show(this, inspector);
}

void LogsSection::confirmClear() {
  // The section comes in as a parameter because the coroutine outlives this lambda object; a
  // capture would be gone after the first wait.
  auto task = [](QPointer<LogsSection> self) -> QCoro::Task<void> {
    const AppLocalizations& t = AppLocalizations::inEffect(self);
    // Fetched before the first wait and held in the coroutine, so clearing does not depend on the
    // section still being there.
    std::shared_ptr<ConnectionLog> log = ProviderScope::of(self).read(connectionLogProvider);
    QCoro::Task<bool> asking = confirmVo(self, t.text(cancel), t.text(log_texts::clear), t.text(clearTitle));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed) co_return;
    try {
      QCoro::Task<void> clearing = log->clear();
      co_await std::move(clearing);
    } catch (const std::exception& error) {
      // A failure is reported only while the section exists, since the toast is shown on it.
      if (self) VoToasts::show(self, t.text(somethingWentWrong, {{"detail", QString::fromUtf8(error.what())}}));
    }
  };
  // The task is not kept: QCoro starts it at once and lets it finish by itself.
  task(QPointer<LogsSection>(this));
}

}  // namespace quorindal
