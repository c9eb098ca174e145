#pragma once

// Real engines (each with its own support folder and keychain) talking to one fake account
// server, on one manual clock. Time only moves when a test says so; HTTP runs for real on
// 127.0.0.1.

#include "api/account_service_impl.h"
#include "api/api_client.h"
#include "engine/engine.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/host_item.h"
#include "vault/local_vault.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {

inline constexpr const char* kAccountPassword = "correct horse battery staple";
inline constexpr const char* kAccountEmail = "ada@example.com";

struct AccountDevice_ {
  TempSupportDir dir;
  FakeKeychain* keychain = nullptr;
  FakeNetworkMonitor* network = nullptr;
  std::unique_ptr<Engine> engine;
  QString recoveryKey;

  AccountServiceImpl& account() { return *engine->accountImpl(); }
  LocalVault& vault() { return engine->localVault(); }
  // The host with this label, or null.
  HostItemPtr host(const QString& label) const;
  QStringList hostLabels() const;
};

class AccountTest : public ::testing::Test {
 protected:
  ~AccountTest() override;

  // A device with its own keychain, or with `keychain` when given (say, one holding a kept state).
  std::unique_ptr<AccountDevice_> makeDevice(bool withVault = true, std::unique_ptr<FakeKeychain> keychain = nullptr);
  // Registers the device's vault and enters the e-mailed code: signed in and synced.
  void registerAndVerify(AccountDevice_& device, const QString& email = QString::fromLatin1(kAccountEmail));
  void signIn(AccountDevice_& device, const QString& email = QString::fromLatin1(kAccountEmail),
              const QString& password = QString::fromLatin1(kAccountPassword));
  void sync(AccountDevice_& device);
  HostItemPtr addHost(AccountDevice_& device, const QString& label,
                      const QString& address = QStringLiteral("10.0.0.5"));
  void editHost(AccountDevice_& device, const HostItemPtr& host, const QString& label, const QString& address);
  // The account's records on the server, beside the key the device publishes for itself.
  qsizetype recordsBesideDeviceKey(AccountDevice_& device) const;
  // Spins the event loop until nothing is in flight on the device's account.
  void settle(AccountDevice_& device);
  // The AccountException code the task threw (fails the test when none).
  template <class T>
  QString accountError(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
    } catch (const AccountException& error) {
      return error.code();
    }
    ADD_FAILURE() << "no AccountException";
    return {};
  }

  FakeAccountServer server;
  ManualClock clock;
};

}  // namespace quorindal::test
