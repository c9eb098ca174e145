#pragma once

// The connection-log section: the newest entries of this device's log with a tone per event,
// searchable, one entry at a time in the inspector, and clearing the whole log. It never
// writes entries itself.

#include "core/log_entry.h"
#include "ui/screens/parc/parc_section_view.h"

#include <QSet>

class QStackedWidget;

namespace quorindal {

class AppLocalizations;
class ParcToolbar;
class VoButton;
class VoEmptyState;
template <typename T>
class VoDenseList;

class LogsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit LogsSection(InspectorHost host, QWidget* parent = nullptr);

  ParcToolbar* toolbar() const { return toolbar_; }
  VoDenseList<LogEntry>* list() const { return list_; }
  VoEmptyState* emptyState() const { return empty_; }
  VoButton* clearButton() const { return clear_; }

  // Shows one entry in the inspector, as it is now.
  void open(const LogEntry& entry);

 private:
  void retranslate(const AppLocalizations& t);
  void refresh();
  void select(const QSet<QString>& ids);
  void confirmClear();

  QString query_;
  QSet<QString> selected_;
  QList<LogEntry> recent_;
  QList<LogEntry> shown_;
  ParcToolbar* toolbar_;
  VoButton* clear_;
  QStackedWidget* stack_;
  VoDenseList<LogEntry>* list_;
  VoEmptyState* empty_ = nullptr;
};

}  // namespace quorindal
