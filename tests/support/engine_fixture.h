#pragma once

// The real engine on a temporary support folder with a new vault, unlocked, the application's
// state booted over it as the root boots it, and the test sshd beside it; and, for a test, a
// shown window of its own kind under that state. The window goes first, then every session
// closes, so nothing of a test outlives it.
//
//   class MyTest : public EngineWindowTest<ShellWindow> {};
//   TEST_F(MyTest, …) { window->put(new AdaptiveShell); openConnected(addServerHost()); … }

#include "engine/engine.h"
#include "ssh/manager/session_manager.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "ui/app/app_boot.h"
#include "vault/host_item.h"

#include <gtest/gtest.h>

#include <QSize>

#include <memory>

namespace quorindal {
class NavController;
class ProviderContainer;
}  // namespace quorindal

namespace quorindal::test {

class EngineFixture {
 public:
  EngineFixture();
  virtual ~EngineFixture();
  EngineFixture(const EngineFixture&) = delete;
  EngineFixture& operator=(const EngineFixture&) = delete;

  ProviderContainer& state();
  NavController& nav();

  // Pins the sshd's host key in the vault: no prompt stands in the way of a session.
  void trustServerKey();
  // Saves a host that logs in to the sshd (through `address` and `port` when given: a proxy in
  // front of it) and gives its id.
  QString addServerHost(const QString& label = QStringLiteral("loopback"),
                        SessionPersistence persistence = SessionPersistence::none,
                        std::optional<std::pair<QString, quint16>> through = std::nullopt);
  // Opens a session to the host and waits until it is connected (a failed expectation if not).
  TerminalSessionPtr openConnected(const QString& hostId);

  TestSshServer sshd;
  TempSupportDir dir;
  std::shared_ptr<Engine> engine;
  AppBoot boot;
};

// The fixture with a shown window of `Window` (a ShellWindow or one built on it) under the
// state, `size` wide and high.
template <class Window>
class EngineWindowTest : public ::testing::Test, public EngineFixture {
 protected:
  explicit EngineWindowTest(QSize size = {1280, 800}) : window(std::make_unique<Window>(state(), size)) {}
  ~EngineWindowTest() override { window.reset(); }

  std::unique_ptr<Window> window;
};

}  // namespace quorindal::test
