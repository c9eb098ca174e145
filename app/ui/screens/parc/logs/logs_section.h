#pragma once

// The connection-log section: the newest entries of this device's log with a tone per event,
// searchable, one entry at a time in the inspector, and clearing the whole log. It never
// writes entries itself.

#include "core/lifetime.h"
#include "core/log_entry.h"
#include "ui/screens/parc/parc_section_view.h"

namespace quorindal {

class AppLocalizations;
class ParcListFrame;
class ParcToolbar;
class VoButton;
class VoEmptyState;
template <typename T>
class VoDenseList;

class LogsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit LogsSection(InspectorHost host, QWidget* parent = nullptr);

  ParcToolbar* toolbar() const;
  VoDenseList<LogEntry>* list() const { return list_; }
  VoEmptyState* emptyState() const;
  VoButton* clearButton() const { return clear_; }

  // Shows one entry in the inspector, as it is now.
  void open(const LogEntry& entry);

 private:
  void retranslate(const AppLocalizations& t);
  void refresh();
  void confirmClear();

  QList<LogEntry> recent_;
  QList<LogEntry> shown_;
  VoButton* clear_;
  VoDenseList<LogEntry>* list_;
  ParcListFrame* frame_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
