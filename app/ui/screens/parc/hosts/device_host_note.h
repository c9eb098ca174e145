#pragma once

// Under a host that stands for another of the user's devices: why a terminal cannot be opened
// on it now (offline), or why only the direct connection works (no relay path yet).

#include "vault/device_presence_item.h"
#include "vault/host_item.h"

#include <QWidget>

#include <optional>

namespace quorindal {

class AppLocalizations;
class VoText;

enum class DeviceHostNoteKind { offline, noRelay };
// None when no other device stands behind the host, or when it is reachable through the relay.
std::optional<DeviceHostNoteKind> deviceHostNoteOf(const DevicePresenceItemPtr& presence, const HostItem& host,
                                                   Timestamp now);
QString deviceHostNoteText(const AppLocalizations& l10n, DeviceHostNoteKind kind, const QString& label);

class DeviceHostNote : public QWidget {
  Q_OBJECT

 public:
  explicit DeviceHostNote(HostItemPtr host, QWidget* parent = nullptr);
  std::optional<DeviceHostNoteKind> kind() const { return kind_; }
  const QString& hostId() const { return host_->id(); }
  QString text() const;

 private:
  void refresh();

  HostItemPtr host_;
  std::optional<DeviceHostNoteKind> kind_;
  QWidget* body_;
  VoText* text_;
};

}  // namespace quorindal
