// Reconciling the device lines of an authorized_keys file of 1,000 lines, 50 of them the
// account's devices: each round half the devices have new keys, so 25 lines go and 25 come.
// Beside it, `sed -i` rewriting the same file once, in the same run.
#include "bench_support.h"
#include "ssh/links/computer_authorization.h"
#include "ssh/local/system_local_share.h"
#include "support/fake_quick_unlock_store.h"
#include "vault/device_key_item.h"
#include "vault/file_vault_store.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/local_vault.h"
#include "vault/vault_ids.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorindal {
namespace {

constexpr int kLines = 1000;
constexpr int kDevices = 50;

struct OwnKey : DeviceKeyKeeper {
  SshKeyItemPtr key;
  QString id;
  SshKeyItemPtr current() const override { return key; }
  std::optional<QString> deviceId() const override { return id; }
  QCoro::Task<SshKeyItemPtr> ensure() override { co_return SshKeyItemPtr(key); }
};

QString deviceId(int n) { return QStringLiteral("0b7f8a52-45a3-4c8e-9f5e-%1").arg(n, 12, 10, QLatin1Char('0')); }

QString newKey() { return bench::run(SshKeychain::generate(SshKeyAlgorithm::ed25519, QString())).publicKey(); }

struct Setup {
  QTemporaryDir home;
  test::FakeQuickUnlockStore quickUnlock;
  std::unique_ptr<FileVaultStore> store;
  std::unique_ptr<LocalVault> vault;
  std::unique_ptr<SystemLocalShare> share;
  OwnKey keeper;
  Notifier<bool> signedIn{true};
  std::unique_ptr<ComputerAuthorization> authorization;
  QSet<QString> ids;
  QStringList keys;  // two per device: the rounds alternate between them

  Setup() {
    bench::ensureApplication();
    store = std::make_unique<FileVaultStore>(home.path() + "/support");
    QDir().mkpath(home.path() + "/support");
    vault = std::make_unique<LocalVault>("bench", quickUnlock, "unlock", *store, Clock::system());
    bench::run(vault->init());
    bench::run(vault->create("reconcile bench"));
    share = std::make_unique<SystemLocalShare>(SystemLocalDevice::Options{.home = home.path(), .username = "ana"});
    for (int n = 0; n < kDevices; ++n) {
      ids.insert(deviceId(n));
      keys << newKey() << newKey();
    }
    keeper.id = deviceId(0);
    keeper.key = std::make_shared<const SshKeyItem>("device-key:" + keeper.id, Timestamp::now(),
                                                    SshKeyItem::Fields{.publicKey = keys[0]});
    authorization = std::make_unique<ComputerAuthorization>(ComputerAuthorization::Services{
        .share = share.get(),
        .vault = vault.get(),
        .deviceKeys = &keeper,
        .accountSignedIn = &signedIn,
        .listActiveDevices = []() -> QCoro::Task<QStringList> { co_return QStringList{}; },
        .deviceName = [] { return QStringLiteral("bench"); },
        .localHostId = [] { return VaultIds::derived("local-host/bench/ana"); }});
    // 950 lines of the user's own, then the devices' lines of the first round.
    QDir().mkpath(home.path() + "/.ssh");
    QFile file(home.path() + "/.ssh/authorized_keys");
    file.open(QIODevice::WriteOnly);
    const QString blob = keys[1].section(' ', 1, 1);
    for (int n = 0; n < kLines - kDevices; ++n) {
      file.write(QStringLiteral("ssh-ed25519 %1%2 user%2@laptop\n").arg(blob.left(60)).arg(n).toUtf8());
    }
    file.close();
    publish(0);
    bench::run(authorization->reconcile(ids));
  }

  // Device n of the odd devices gets its other key in odd rounds.
  void publish(int round) {
    for (int n = 0; n < kDevices; ++n) {
      const int which = (n % 2 == 1 && round % 2 == 1) ? 1 : 0;
      bench::run(vault->upsert(std::make_shared<const DeviceKeyItem>(
          VaultIds::deviceKey(deviceId(n)), Timestamp::now(),
          DeviceKeyItem::Fields{.deviceId = deviceId(n), .deviceName = "device", .publicKey = keys[2 * n + which]})));
    }
  }
  QString file() const { return home.path() + "/.ssh/authorized_keys"; }
};

Setup& setup() {
  static Setup* shared = new Setup();
  return *shared;
}

void BM_ReconcileFiftyDeviceLinesInAThousandLineFile(benchmark::State& state) {
  Setup& s = setup();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.publish(++round);
    state.ResumeTiming();
    bench::run(s.authorization->reconcile(s.ids));
  }
  QFile file(s.file());
  file.open(QIODevice::ReadOnly);
  state.counters["lines"] = double(file.readAll().count('\n'));
}
BENCHMARK(BM_ReconcileFiftyDeviceLinesInAThousandLineFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SedRewritingTheSameFile(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    QProcess::execute("sed", {"-i", "s/@laptop$/@laptop/", s.file()});
  }
}
BENCHMARK(BM_SedRewritingTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorindal
