/*
 * Exercises the public key install routine and the engine's wrapper around it against an in-memory
 * session, with no server involved. Each case fills a fake runner with an answer or an error, runs
 * the install coroutine to its end, and compares the returned result. It then checks what the fake
 * recorded: how often it was called, the command, the standard input and the time limit. Failures
 * are expected as results rather than as exceptions leaving the coroutine.
 */
#include "ssh/keys/public_key_install.h"
#include "core/timeout_exception.h"
#include "engine/engine_key_installer.h"
#include "ssh/keys/authorized_keys.h"
#include "ssh/manager/remote_script.h"
#include "support/run_task.h"

#include <QCoroTimer>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::runTask;

const QString kKey =
    QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGq3vTQ1n8Hh0fN6yFzq5m4S1o6s0Tq3f3x0m0p9yZ2a me");

// A session that answers each exec with a canned result or error and remembers the call.
class FakeCommandRunner : public RemoteCommandRunner {
 public:
  bool connected = true;
  SshExecResult answer;
  // Takes precedence over `answer`: when set, exec throws it after the call has been recorded.
  std::exception_ptr error;
  int calls = 0;
  QString command;
  std::optional<QString> stdinText;
  std::chrono::milliseconds timeout{0};

  bool isConnected() const override { return connected; }
  QCoro::Task<SshExecResult> exec(QString cmd, std::optional<QString> input, std::chrono::milliseconds limit) override {
    ++calls;
    command = cmd;
    stdinText = input;
    timeout = limit;
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));  // answer later, as a real channel does
    if (error) std::rethrow_exception(error);
    co_return answer;
  }
};

// Its message holds text that must not reach the user, so the table below expects only the type
// name as detail, never what().
struct SessionGone : std::runtime_error {
  SessionGone() : std::runtime_error("channel closed while reading /home/x with secret-ish text") {}
};

TEST(InstallPublicKey, RunsTheScriptOnceAndReadsItsAnswer) {
  FakeCommandRunner session;
  // The greeting line ahead of the marker shows that the answer is found among other output of the
  // login.
  session.answer = {"motd\nquorindal:installed\n", "", 0};
  // The trailing newline is accepted, yet the script is expected to be built from the bare key.
  const InstallKeyResult result = runTask(installPublicKey(session, kKey + "\n"));
  EXPECT_EQ(result, (InstallKeyResult{InstallKeyOutcome::installed, std::nullopt}));
  EXPECT_EQ(session.calls, 1);
  // The script goes on sh's input, whatever the account's login shell.
  EXPECT_EQ(session.command, "sh -s");
  EXPECT_EQ(session.stdinText, remoteScriptInput(AuthorizedKeys::installScript(kKey)));
  EXPECT_EQ(session.timeout, std::chrono::seconds(15));
}

TEST(InstallPublicKey, TurnsEveryFailureIntoAResult) {
  struct Case {
    const char* name;
    bool connected;
    QString key;
    std::exception_ptr error;
    QString detail;
    // 0 means the input was turned down before anything was sent; 1 means the session was asked
    // and the error came from there.
    int calls;
  };
  const Case cases[] = {
      {"not connected", false, kKey, nullptr, "not_connected", 0},
      {"two keys", true, kKey + "\n" + kKey, nullptr, "public key must be a single line", 0},
      {"no key", true, "hello", nullptr, "not an OpenSSH public key line", 0},
      {"time-out", true, kKey, std::make_exception_ptr(TimeoutException()), "timeout", 1},
      {"other error named by type only", true, kKey, std::make_exception_ptr(SessionGone()), "SessionGone", 1},
      {"state error", true, kKey, std::make_exception_ptr(std::logic_error("session is not connected")), "logic_error",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCommandRunner session;
    session.connected = c.connected;
    session.error = c.error;
    EXPECT_EQ(runTask(installPublicKey(session, c.key)), (InstallKeyResult{InstallKeyOutcome::failed, c.detail}));
    EXPECT_EQ(session.calls, c.calls);
  }
}

TEST(EngineKeyInstaller, InstallsTheKeysPublicHalfAndCarriesTheAnswerOver) {
  struct Case {
    QString stdoutText;
    KeyInstallResult expected;
  };
  const Case cases[] = {
      {"quorindal:installed", {KeyInstallOutcome::installed, std::nullopt}},
      {"quorindal:present", {KeyInstallOutcome::alreadyPresent, std::nullopt}},
      {"quorindal:error:cannot write /h/f", {KeyInstallOutcome::failed, "cannot write /h/f"}},
  };
  EngineKeyInstaller installer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stdoutText.toStdString());
    FakeCommandRunner session;
    session.answer = {c.stdoutText, "", 0};
    auto key = std::make_unique<SshKeyItem>(
        "k1", Timestamp::now(), SshKeyItem::Fields{.label = "laptop", .privateKey = "secret", .publicKey = kKey});
    // A QCoro task starts running at the call and is finished only by runTask below, so the record
    // is destroyed while the install is still under way.
    auto task = installer.install(*key, session);
    key.reset();  // the installer must not hold on to the caller's record
    EXPECT_EQ(runTask(std::move(task)), c.expected);
    ASSERT_TRUE(session.stdinText.has_value());
    EXPECT_TRUE(session.stdinText->contains("k='" + kKey + "'"));
    // "secret" is the private key of the record; only the public half may leave this computer.
    EXPECT_FALSE(session.stdinText->contains("secret") || session.command.contains("secret"));
  }
  EXPECT_EQ(toString(KeyInstallOutcome::alreadyPresent), "KeyInstallOutcome.alreadyPresent");
}

}  // namespace
}  // namespace quorindal
