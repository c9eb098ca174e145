#pragma once

// One connection-log entry in the inspector, as it was when opened; made again in another
// language.

#include "core/log_entry.h"
#include "vault/host_item.h"

#include <QWidget>

#include <functional>

namespace quorindal {

class AppLocalizations;
class VoInspector;

class LogEntryInspector : public QWidget {
  Q_OBJECT

 public:
  // `host` is the entry's host when the vault still has it.
  LogEntryInspector(const LogEntry& entry, HostItemPtr host, std::function<void()> close, QWidget* parent = nullptr);

  VoInspector* inspector() const { return inspector_; }
  // The keys of the rows shown, in order.
  QStringList rowKeys() const;

 private:
  void build(const AppLocalizations& t);

  LogEntry entry_;
  HostItemPtr host_;
  std::function<void()> close_;
  VoInspector* inspector_ = nullptr;
  QStringList keys_;
};

}  // namespace quorindal
