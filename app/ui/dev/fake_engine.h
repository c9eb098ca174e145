#pragma once

// The demo's engine: one fake for every engine service, all sharing one vault and one connection
// log, wired into an EngineServices bundle that the screens use as they use the real one.

#include "core/clock.h"
#include "engine/engine_services.h"

#include <memory>
#include <optional>

namespace quorindal::demo {

class FakeAccountService;
class FakeConnectionLog;
class FakeGoogleSignInActions;
class FakeLocalShareActions;
class FakeSessionLinker;
class FakeSessionManager;
class FakeVaultRepository;

struct FakeEngineOptions {
  std::optional<bool> localTerminal;  // none or true: this computer's terminal opens
  bool localShared = false;           // this computer starts shared
  Clock* clock = nullptr;             // the system clock without one
};

class FakeEngine {
 public:
  explicit FakeEngine(FakeEngineOptions options = {});
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  // Keeps every fake alive while it is held (through its owner).
  const std::shared_ptr<EngineServices>& services() const { return services_; }
  FakeVaultRepository& vault() const;
  FakeAccountService& account() const;
  FakeConnectionLog& log() const;
  FakeSessionManager& sessions() const;
  FakeSessionLinker& linker() const;
  FakeLocalShareActions& localShare() const;
  FakeGoogleSignInActions& google() const;

 private:
  struct Parts;
  std::shared_ptr<Parts> parts_;
  std::shared_ptr<EngineServices> services_;
};

}  // namespace quorindal::demo
