/*
 * Shows the device's connection log as a searchable list inside a ParcListFrame, which holds the
 * query and the selection. A change of the log's revision or of the query leads to refresh(),
 * which reads the recent entries again, filters them and fills the list. A change of language goes
 * through retranslate(), which rebuilds the columns and the empty state and then refreshes.
 * Picking a single row opens that entry in the inspector, and the clear button asks before it
 * empties the log. Callbacks that may run after the section has gone check a guard taken from
 * life_.
 */
#include "ui/screens/parc/logs/logs_section.h"

#include "core/connection_log.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/logs/log_entry_inspector.h"
#include "ui/screens/parc/logs/log_texts.h"
#include "ui/screens/parc/logs/logs_model.h"
#include "ui/screens/parc/parc_list_frame.h"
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
  // The label and the handler start empty: retranslate() sets the first and refresh() the second.
  clear_ = new VoButton(QString(), {}, VoButtonVariant::secondary);
  clear_->setObjectName(QStringLiteral("logs-clear"));
  clear_->setSmall(!Vo::of(this).touch());
  list_ = new VoDenseList<LogEntry>;
  list_->setObjectName(QStringLiteral("logs-list"));
  list_->setIdOf([](const LogEntry& e) { return logRowId(e); });
  list_->setOnOpen([this](const LogEntry& e) { open(e); });
  frame_ = new ParcListFrame(this, list_,
                             {.actions = {clear_},
                              .onQuery = [this] { refresh(); },
                              .onPickOne =
                                  [this](const QString& id) {
                                    // The frame gives only an id, so the entry is looked up among
                                    // the rows shown. Where two entries share an id, the first one
                                    // opens; an id that the search has filtered out opens nothing.
                                    for (const LogEntry& e : shown_) {
                                      if (logRowId(e) == id) {
                                        open(e);
                                        return;
                                      }
                                    }
                                  }});

  // Both callbacks end in refresh(), which uses the frame, the list and the button, so they are
  // registered after those exist.
  followLanguage(this, [this](const AppLocalizations& t) { retranslate(t); });
  follow(this, logRevisionProvider, [this](int) { refresh(); });
}

ParcToolbar* LogsSection::toolbar() const { return frame_->toolbar(); }

VoEmptyState* LogsSection::emptyState() const { return frame_->emptyState(); }

void LogsSection::retranslate(const AppLocalizations& t) {
  clear_->setLabel(t.text(log_texts::clear));
  // The column callbacks keep this pointer and use it whenever a cell is read or painted, so the
  // localizations object must live as long as these columns do.
  const AppLocalizations* words = &t;
  VoColumn<LogEntry> dateColumn{QStringLiteral("date"), t.text(log_texts::date), [](const LogEntry& e) {
                                  return VoCellText{logDateCell(e), true, true};
                                }};
  dateColumn.width = kDateColumn;
  VoColumn<LogEntry> eventColumn{QStringLiteral("event"), t.text(log_texts::event),
                                 [words](const LogEntry& e) { return VoCellText{logEventLabel(*words, e.event)}; }};
  eventColumn.width = kEventColumn;
  eventColumn.paint = [words](QPainter& painter, const QRectF& rect, const LogEntry& e, const Vo& vo) {
    // The bar is centred on the row's height: in a row from 0 to 30 the centre is 15, so the bar
    // runs from 14 to 16.
    const QRectF bar(rect.left(), rect.center().y() - kToneBarHeight / 2, kToneBarWidth, kToneBarHeight);
    painter.fillRect(bar, toneColor(toneOf(e.event), vo.colors));
    // The label starts 16 pixels from the cell's left edge, 8 for the bar and 8 for the gap.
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
  // Must come before refresh(), which returns early while the frame has no empty state.
  frame_->setEmptyState({.title = t.text(emptyTitle), .body = t.text(emptyBody)}, QStringLiteral("logs-empty"));
  refresh();
}

void LogsSection::refresh() {
  if (!frame_->ready()) return;
  recent_ = ProviderScope::of(this).read(connectionLogProvider)->recent();
  // With nothing to clear the button gets an empty function, so a press cannot open the dialog.
  clear_->setOnPressed(recent_.isEmpty() ? std::function<void()>() : [this] { confirmClear(); });
  // The count and the empty state follow the whole log, not the search: with 40 entries and a
  // query that matches none, the summary still counts 40 and the list stays in view without rows.
  frame_->showRecords(AppLocalizations::inEffect(this).count(itemCount, recent_.size()), recent_.isEmpty());
  shown_ = filterLogEntries(recent_, frame_->query());
  list_->setGroups({{QStringLiteral("all"), QString(), std::vector<LogEntry>(shown_.begin(), shown_.end())}});
  // The rows have just been replaced, so the list is given the frame's selection again.
  frame_->reselect();
}

void LogsSection::open(const LogEntry& entry) {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  HostItemPtr host;
  // The host is looked up only when the entry names one and the vault is unlocked; otherwise the
  // inspector gets a null host.
  if (entry.hostId && vault->status().value() == VaultStatus::unlocked) host = vault->byId<HostItem>(*entry.hostId);
  auto* inspector = new LogEntryInspector(
      entry, host,
      [this, guard = life_.guard()] {
        // The inspector is no child of the section and may outlive it, so the guard is asked
        // before `this` is used.
        if (!guard.gone()) inspectorHost().close(this);
      },
      this);
  // The section is the parent during construction only. Once detached, the inspector is not
  // deleted along with the section's children.
  inspector->setParent(nullptr);
  inspectorHost().show(this, inspector);
}

void LogsSection::confirmClear() {
  // The lambda captures nothing and takes its state as parameters: those are copied into the
  // coroutine's frame, while captures would go with the lambda when confirmClear() returns.
  auto task = [](LogsSection* self, LifetimeGuard guard) -> QCoro::Task<void> {
    const AppLocalizations& t = AppLocalizations::inEffect(self);
    // This shared pointer keeps the log alive through both waits, even if the section goes
    // meanwhile.
    std::shared_ptr<ConnectionLog> log = ProviderScope::of(self).read(connectionLogProvider);
    QCoro::Task<bool> asking = confirmVo(self, {wordsOf(cancel), wordsOf(log_texts::clear), wordsOf(clearTitle)});
    const bool confirmed = co_await std::move(asking);
    if (!confirmed) co_return;
    try {
      QCoro::Task<void> clearing = log->clear();
      co_await std::move(clearing);
    } catch (const std::exception& error) {
      // Only the toast needs the section; a confirmed clearing runs on without it. The list is not
      // refreshed here but by the follower of logRevisionProvider.
      if (!guard.gone())
        VoToasts::show(self, t.text(somethingWentWrong, {{"detail", QString::fromUtf8(error.what())}}));
    }
  };
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  task(this, life_.guard());
}

}  // namespace quorindal
