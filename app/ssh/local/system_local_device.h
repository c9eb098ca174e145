#pragma once

#include "ssh/links/local_device_access.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

// This computer's own account as the link code acts on it: its SSH server, its authorized_keys.
class SystemLocalDevice final : public LocalDeviceAccess {
 public:
  struct Options {
    std::optional<QString> home;      // else systemHome()
    std::optional<QString> username;  // else USER, LOGNAME, USERNAME, or the password entry
    int sshPort = 22;
    QStringList hostKeyPaths = defaultHostKeyPaths();
  };

  SystemLocalDevice() : SystemLocalDevice(Options{}) {}
  explicit SystemLocalDevice(Options options);

  // HOME, else USERPROFILE, else ""; cut before "/Library/Containers/" when that occurs after
  // the first character, so a sandboxed process still reports the real home.
  static QString systemHome();
  static QStringList defaultHostKeyPaths();

  QString localUsername() const override { return username_; }
  QString realHome() const override { return home_; }
  int sshPort() const override { return port_; }

  QCoro::Task<std::optional<LocalSshdInfo>> probe() override;
  QCoro::Task<void> addAuthorizedKey(QString line) override;
  QCoro::Task<int> removeAuthorizedLines(std::function<bool(const QString&)> select) override;
  // In one read and one rewrite (a new file renamed over the old one): drops the non-blank
  // lines `select` picks, then adds each of `lines` whose key is not left in the file. Nothing is
  // written when nothing changes. Every line is checked before anything is written:
  // InvalidArgumentError "not an authorized_keys line"; VaultException "local_write_denied".
  QCoro::Task<void> replaceAuthorizedLines(std::function<bool(const QString&)> select, QStringList lines);

  static constexpr std::chrono::milliseconds kProbeTimeout{2000};

 private:
  QString home_;
  QString username_;
  int port_;
  QStringList hostKeyPaths_;
};

}  // namespace quorindal
