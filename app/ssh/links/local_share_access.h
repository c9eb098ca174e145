#pragma once

// What the local host publisher needs of this computer besides its programs (LocalPrograms):
// its name and addresses, its SSH server, and the user's authorized_keys.

#include "ssh/links/local_device_access.h"
#include "ssh/local/local_programs.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorindal {

class LocalShareAccess : public LocalPrograms {
 public:
  // The computer's name without a trailing ".local"; "this-device" when it has none.
  virtual QString hostname() const = 0;
  // IPv4 addresses without loopback and link-local ones, Tailscale ones last; empty on failure.
  virtual QCoro::Task<QStringList> ipv4Addresses() = 0;
  virtual QCoro::Task<std::optional<LocalSshdInfo>> probeSshd() = 0;
  // "" when the file is missing or unreadable.
  virtual QCoro::Task<QString> readAuthorizedKeys() = 0;
  // As LocalDeviceAccess::addAuthorizedKey.
  virtual QCoro::Task<void> appendAuthorizedKey(QString line) = 0;
  virtual QCoro::Task<void> removeAuthorizedLines(std::function<bool(const QString&)> select) = 0;
  // In one read and one rewrite: drops the lines `select` picks, then adds each of `lines` whose
  // key is not left in the file; nothing is written when nothing changes. A bad line refuses the
  // whole change (InvalidArgumentError "not an authorized_keys line").
  virtual QCoro::Task<void> replaceAuthorizedLines(std::function<bool(const QString&)> select, QStringList lines) = 0;
  // This build installs nothing: always false.
  virtual QCoro::Task<bool> installTmux() = 0;
};

}  // namespace quorindal
