#pragma once

// The real engine over the test sshd, the application's state in a shown window: what the
// snippets, forwards and logs sections do reaches a real host.

#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "ui/app/nav_controller.h"
#include "ui/app/providers.h"
#include "ui/shell/shell_window.h"
#include "vault/vault_items.h"

namespace quorindal::test {

class ParcSectionsEngineTest : public EngineWindowTest<ShellWindow> {
 protected:
  ParcSectionsEngineTest() {
    trustServerKey();
    hostId = addServerHost();
  }

  // Opens a session to the host and waits until it is connected.
  TerminalSessionPtr openSession() { return openConnected(hostId); }

  QString hostId;
};

}  // namespace quorindal::test
