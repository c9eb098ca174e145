#include "ssh/local/local_terminal.h"
#include "support/run_task.h"
#include "support/test_pty_spawner.h"
#include "ui/screens/session/compose_history.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// A shell on a real pseudo-terminal of this computer: whether what is typed is a secret is read
// from the terminal's echo, whatever the prompt says.
TEST(ComposeSecretPtyTest, ALocalTerminalWithItsEchoOffTakesASecret) {
  TestPtySpawner spawner(LocalShell{
      QStringLiteral("/bin/sh"),
      {},
      std::nullopt,
      {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}, {QStringLiteral("PS1"), QStringLiteral("$ ")}}});
  auto session = std::make_shared<LocalTerminalSessionImpl>(
      LocalTerminalSessionImpl::Options{.spawner = spawner, .defaultTitle = QStringLiteral("pty")});
  auto starting = session->start();
  ASSERT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }));
  ASSERT_TRUE(waitUntil([&] { return session->echoesInput() == true; }));
  EXPECT_FALSE(composeInputIsSecret(*session));

  // A prompt without the word, echo off: a secret all the same.
  session->sendText(QStringLiteral("stty -echo; printf 'PIN? '; read x; stty echo\n"));
  ASSERT_TRUE(waitUntil([&] { return session->echoesInput() == false; }));
  EXPECT_TRUE(composeInputIsSecret(*session));
  session->sendText(QStringLiteral("1234\n"));
  EXPECT_TRUE(waitUntil([&] { return session->echoesInput() == true; }));
  EXPECT_FALSE(composeInputIsSecret(*session));
  runTask(session->close());
}

}  // namespace
}  // namespace quorindal::test
