#include "ui/dev/fake_engine.h"

#include "ui/dev/demo_file_server.h"
#include "ui/dev/demo_mode.h"
#include "ui/dev/fake_account_capabilities.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_connection_log.h"
#include "ui/dev/fake_key_installer.h"
#include "ui/dev/fake_session_manager.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/host_item.h"

namespace quorindal::demo {

namespace {

const QString kNotInDemo = QStringLiteral("the demo has no stand-in for this service yet");

// This computer as a host of the demo vault, as sharing it would publish it.
void seedThisComputer(FakeVaultRepository& vault) {
  const QString id = QStringLiteral("host-this-device");
  if (vault.status().value() != VaultStatus::unlocked || vault.VaultRepository::byId<HostItem>(id)) return;
  HostItem::Fields f;
  f.label = QStringLiteral("macbook");
  f.address = QStringLiteral("192.168.0.247");
  f.paths = {HostPath(QStringLiteral("LAN"), QStringLiteral("192.168.0.247"), 22),
             HostPath(QStringLiteral("Tailscale"), QStringLiteral("100.116.201.127"), 22),
             HostPath(QStringLiteral("mDNS"), QStringLiteral("macbook.local"), 22)};
  f.username = QStringLiteral("kestrel");
  f.persistence = SessionPersistence::screen;
  vault.put(std::make_shared<const HostItem>(id, Timestamp::fromDateTime(vault.clock().now()), std::move(f)));
}

}  // namespace

struct FakeEngine::Parts {
  explicit Parts(const FakeEngineOptions& options)
      : clock(options.clock ? *options.clock : Clock::system()),
        vault(clock),
        log(clock),
        sessions(vault, log, options.localTerminal),
        account(vault, DemoMode::email()),
        totp(account, vault),
        recovery(vault, account),
        mcp(clock.now()),
        keys(clock) {}

  Clock& clock;
  FakeVaultRepository vault;
  FakeConnectionLog log;
  FakeSessionManager sessions;
  FakeAccountService account;
  FakeTotpActions totp;
  FakeRecoveryActions recovery;
  FakeMcpRelay mcp;
  FakeKeyInstaller keys;
};

FakeEngine::FakeEngine(FakeEngineOptions options) : parts_(std::make_shared<Parts>(options)) {
  seedThisComputer(parts_->vault);
  auto services = std::make_shared<EngineServices>();
  services->vault = &parts_->vault;
  services->account = &parts_->account;
  services->sessions = &parts_->sessions;
  services->connectionLog = &parts_->log;
  services->totp = &parts_->totp;
  services->recovery = &parts_->recovery;
  services->mcpRelay = &parts_->mcp;
  services->keyInstaller = &parts_->keys;
  Clock* clock = &parts_->clock;
  services->sftpFactory = [clock](TerminalSession& session) { return fakeSftpFor(session, *clock); };
  static const Notifier<std::optional<QString>> noLoadFailure;
  services->vaultLoadFailure = &noLoadFailure;
  for (const char* name : {"sessionLinker", "googleSignIn", "localShare", "remoteAccess", "presenceConfirmer"}) {
    services->absent.append({QString::fromLatin1(name), kNotInDemo});
  }
  services->owner = parts_;
  services_ = std::move(services);
}

FakeEngine::~FakeEngine() = default;

FakeVaultRepository& FakeEngine::vault() const { return parts_->vault; }
FakeAccountService& FakeEngine::account() const { return parts_->account; }
FakeConnectionLog& FakeEngine::log() const { return parts_->log; }
FakeSessionManager& FakeEngine::sessions() const { return parts_->sessions; }

}  // namespace quorindal::demo
