#include "ui/dev/fake_engine.h"

#include "ui/dev/demo_file_server.h"
#include "ui/dev/demo_mode.h"
#include "ui/dev/fake_account_capabilities.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_connection_log.h"
#include "ui/dev/fake_google_sign_in_actions.h"
#include "ui/dev/fake_key_installer.h"
#include "ui/dev/fake_local_share_actions.h"
#include "ui/dev/fake_remote_access_actions.h"
#include "ui/dev/fake_session_linker.h"
#include "ui/dev/fake_session_manager.h"
#include "ui/dev/fake_vault_repository.h"

namespace quorindal::demo {

struct FakeEngine::Parts {
  explicit Parts(const FakeEngineOptions& options)
      : clock(options.clock ? *options.clock : Clock::system()),
        vault(clock),
        log(clock),
        linker(vault, log),
        share(vault, options.localShared),
        sessions(vault, log, options.localTerminal),
        account(vault, DemoMode::email()),
        totp(account, vault),
        recovery(vault, account),
        google(account, vault),
        mcp(clock.now()),
        keys(clock) {}

  Clock& clock;
  FakeVaultRepository vault;
  FakeConnectionLog log;
  // Before the sessions, which call on them until they are gone.
  FakeSessionLinker linker;
  FakeLocalShareActions share;
  FakeSessionManager sessions;
  FakeAccountService account;
  FakeTotpActions totp;
  FakeRecoveryActions recovery;
  FakeGoogleSignInActions google;
  FakeMcpRelay mcp;
  FakeRemoteAccessActions remote;
  FakeKeyInstaller keys;
};

FakeEngine::FakeEngine(FakeEngineOptions options) : parts_(std::make_shared<Parts>(options)) {
  Parts& p = *parts_;
  // Closing a session revokes its links; local terminals take this computer's multiplexer.
  p.sessions.setLinkRevoker([linker = &p.linker](TerminalSession& session) { return linker->revokeAllOf(session); });
  p.share.seedHost();
  p.sessions.setLocalMultiplexer([share = &p.share] { return share->info().value().multiplexer; });
  auto services = std::make_shared<EngineServices>();
  services->vault = &parts_->vault;
  services->account = &parts_->account;
  services->sessions = &parts_->sessions;
  services->connectionLog = &parts_->log;
  services->sessionLinker = &parts_->linker;
  services->totp = &parts_->totp;
  services->recovery = &parts_->recovery;
  services->mcpRelay = &parts_->mcp;
  services->keyInstaller = &parts_->keys;
  services->googleSignIn = &parts_->google;
  services->localShare = &parts_->share;
  services->remoteAccess = &parts_->remote;
  Clock* clock = &parts_->clock;
  services->sftpFactory = [clock](TerminalSession& session) { return fakeSftpFor(session, *clock); };
  static const Notifier<std::optional<QString>> noLoadFailure;
  services->vaultLoadFailure = &noLoadFailure;
  // The demo never asks for presence.
  services->absent.append({QStringLiteral("presenceConfirmer"), QStringLiteral("the demo asks for no presence")});
  services->owner = parts_;
  services_ = std::move(services);
}

FakeEngine::~FakeEngine() = default;

FakeVaultRepository& FakeEngine::vault() const { return parts_->vault; }
FakeAccountService& FakeEngine::account() const { return parts_->account; }
FakeConnectionLog& FakeEngine::log() const { return parts_->log; }
FakeSessionManager& FakeEngine::sessions() const { return parts_->sessions; }
FakeSessionLinker& FakeEngine::linker() const { return parts_->linker; }
FakeLocalShareActions& FakeEngine::localShare() const { return parts_->share; }
FakeGoogleSignInActions& FakeEngine::google() const { return parts_->google; }

}  // namespace quorindal::demo
