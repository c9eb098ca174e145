#include "account_fixture.h"

#include "core/no_local_authentication.h"
#include "engine/engine_texts.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

namespace quorindal::test {

AccountTest::~AccountTest() = default;

HostItemPtr AccountDevice_::host(const QString& label) const {
  for (const VaultItemPtr& item : engine->localVault().all(VaultItemType::host)) {
    auto host = std::static_pointer_cast<const HostItem>(item);
    if (host->fields().label == label) return host;
  }
  return nullptr;
}

QStringList AccountDevice_::hostLabels() const {
  QStringList labels;
  for (const VaultItemPtr& item : engine->localVault().all(VaultItemType::host)) {
    labels.append(std::static_pointer_cast<const HostItem>(item)->fields().label);
  }
  labels.sort();
  return labels;
}

std::unique_ptr<AccountDevice_> AccountTest::makeDevice(bool withVault, std::unique_ptr<FakeKeychain> keychain) {
  auto device = std::make_unique<AccountDevice_>();
  EnginePlatform platform;
  platform.clock = &clock;
  if (!keychain) keychain = std::make_unique<FakeKeychain>();
  device->keychain = keychain.get();
  platform.keychain = std::move(keychain);
  auto network = std::make_unique<FakeNetworkMonitor>();
  device->network = network.get();
  platform.networkMonitor = std::move(network);
  platform.localAuth = std::make_unique<NoLocalAuthentication>();
  platform.dataFolder = device->dir.root() + QStringLiteral("/data");
  platform.apiUrlDefine = server.baseUrl();
  device->engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  if (withVault) device->recoveryKey = runTask(device->vault().create(QString::fromLatin1(kAccountPassword)));
  return device;
}

void AccountTest::settle(AccountDevice_& device) {
  // A sync started in the background (sign-in, a change) ends before the test goes on.
  QCoreApplication::processEvents();
  runTask(device.account().syncNow());
}

void AccountTest::registerAndVerify(AccountDevice_& device, const QString& email) {
  runTask(device.account().registerAccount(email, QString::fromLatin1(kAccountPassword)));
  ASSERT_EQ(device.account().status().value(), AccountStatus::awaitingEmailVerification);
  runTask(device.account().verifyEmail(server.codeFor(email)));
  ASSERT_EQ(device.account().status().value(), AccountStatus::signedIn);
  settle(device);
}

void AccountTest::signIn(AccountDevice_& device, const QString& email, const QString& password) {
  runTask(device.account().signIn(email, password));
  settle(device);
}

void AccountTest::sync(AccountDevice_& device) { runTask(device.account().syncNow()); }

HostItemPtr AccountTest::addHost(AccountDevice_& device, const QString& label, const QString& address) {
  auto host = std::make_shared<const HostItem>(device.vault().newId(), Timestamp::epoch(),
                                               HostItem::Fields{.label = label, .address = address});
  runTask(device.vault().upsert(host));
  return device.host(label);
}

void AccountTest::editHost(AccountDevice_& device, const HostItemPtr& host, const QString& label,
                           const QString& address) {
  HostItem::Fields fields = host->fields();
  fields.label = label;
  fields.address = address;
  runTask(device.vault().upsert(std::make_shared<const HostItem>(host->id(), host->updatedAt(), fields)));
}

qsizetype AccountTest::recordsBesideDeviceKey(AccountDevice_& device) const {
  QMap<QString, FakeAccountServer::Row> rows = server.rowsOf(QString::fromLatin1(kAccountEmail));
  if (const auto state = device.account().state(); state && !state->deviceId.isEmpty())
    rows.remove(VaultIds::deviceKey(state->deviceId));
  return rows.size();
}

}  // namespace quorindal::test
