#pragma once

#include "ssh/links/local_share_access.h"
#include "ssh/local/system_local_device.h"
#include "ssh/local/system_local_programs.h"

#include <QHostAddress>
#include <QList>

namespace quorindal {

// This computer as the local host publisher shares it: the system's host name and addresses,
// its programs (SystemLocalPrograms), and its SSH server and authorized_keys through a
// SystemLocalDevice of its own.
class SystemLocalShare final : public LocalShareAccess {
 public:
  explicit SystemLocalShare(SystemLocalDevice::Options device = {},
                            std::chrono::milliseconds runLimit = LocalPrograms::kRunLimit)
      : device_(std::move(device)), programs_(runLimit) {}

  // The host name as the system gives it, cut and defaulted as hostname() says.
  static QString hostnameFrom(QString systemName);
  // The usable IPv4 addresses of the interfaces (each a list), in their order, the Tailscale
  // ones moved last.
  static QStringList ipv4AddressesOf(const QList<QList<QHostAddress>>& interfaces);

  QString hostname() const override;
  QCoro::Task<QStringList> ipv4Addresses() override;
  QCoro::Task<std::optional<LocalSshdInfo>> probeSshd() override { return device_.probe(); }
  QCoro::Task<LocalRunResult> run(QString program, QStringList args, std::map<QString, QString> environment) override {
    return programs_.run(std::move(program), std::move(args), std::move(environment));
  }
  QCoro::Task<std::optional<QString>> findExecutable(QString name) override {
    return programs_.findExecutable(std::move(name));
  }
  QCoro::Task<std::optional<QString>> versionLine(QString program) override {
    return programs_.versionLine(std::move(program));
  }
  QCoro::Task<QString> readAuthorizedKeys() override;
  QCoro::Task<void> appendAuthorizedKey(QString line) override { return device_.addAuthorizedKey(std::move(line)); }
  QCoro::Task<void> removeAuthorizedLines(std::function<bool(const QString&)> select) override;
  QCoro::Task<void> replaceAuthorizedLines(std::function<bool(const QString&)> select, QStringList lines) override {
    return device_.replaceAuthorizedLines(std::move(select), std::move(lines));
  }
  QCoro::Task<bool> installTmux() override { co_return false; }

  SystemLocalDevice& device() { return device_; }

 private:
  SystemLocalDevice device_;
  SystemLocalPrograms programs_;
};

}  // namespace quorindal
