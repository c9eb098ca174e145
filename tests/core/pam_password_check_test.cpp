/*
 * Checks passwords against real PAM, using a service configuration made for the tests and a test
 * account. Each check is a task that runTask waits for while events go on, and its answer tells a
 * refusal from a check that failed. The tests cover the verdicts, a service without configuration,
 * and the delay that must not block the calling thread.
 */
#include "core/pam_password_check.h"
#include "support/pam_test_service.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using Status = PasswordCheckAnswer::Status;

TEST(PamPasswordCheck, ChecksATestAccountsRealPasswordThroughItsOwnService) {
  ASSERT_TRUE(PamPasswordCheck::supported()) << "this machine builds with PAM (libpam0g-dev)";
  const PamTestService service;
  const QString password = testAccountsPassword();
  struct Case {
    const char* what;
    QString user;
    QString password;
    Status expected;
  };
  const Case cases[] = {
      {"the account's password", PamTestService::account(), password, Status::accepted},
      {"a wrong password", PamTestService::account(), password + "x", Status::refused},
      {"an account that does not exist", QStringLiteral("qdtest-nobody"), password, Status::refused},
  };
  for (const Case& c : cases) {
    const PasswordCheckAnswer answer = runTask(service.check().check(c.user, c.password));
    EXPECT_EQ(answer.status, c.expected) << c.what << ": " << answer.message.toStdString();
  }
}

TEST(PamPasswordCheck, AServiceWithoutConfigurationNeverAccepts) {
  const PamTestService service;
  // No such file in the test's folder and no "other" service there either.
  const PamPasswordCheck check(QStringLiteral("quorindal-missing"), service.folder());
  const PasswordCheckAnswer answer = runTask(check.check(PamTestService::account(), testAccountsPassword()));
  // Whether PAM refuses or fails here is left open; what matters is that it does not accept and
  // gives a message.
  EXPECT_NE(answer.status, Status::accepted);
  EXPECT_FALSE(answer.message.isEmpty());
  // The temporary service lives until the end of this full expression, so it is still there while
  // runTask waits.
  const PasswordCheckAnswer nobody = runTask(PamTestService().check().check(QString(), testAccountsPassword()));
  EXPECT_EQ(nobody.status, Status::failed) << "no user to check";
}

// pam_unix waits about two seconds before it refuses: the wait happens on a worker, while the
// UI thread goes on with its events.
TEST(PamPasswordCheck, AWrongPasswordWaitsThePamDelayOffTheUiThread) {
  const PamTestService service;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  QElapsedTimer clock;
  clock.start();
  const PasswordCheckAnswer answer = runTask(service.check().check(PamTestService::account(), QStringLiteral("wrong")));
  const qint64 elapsed = clock.elapsed();
  EXPECT_EQ(answer.status, Status::refused);
  // Set well below the usual two seconds, yet far above the time of a check that refuses without a
  // delay.
  EXPECT_GE(elapsed, 500) << "the module's delay before a refusal";
  // Asks for a third of the possible ticks, to allow for a busy machine: 2000 ms would give 100 at
  // best, and 33 are enough. A check that blocked this thread would leave the count near zero.
  EXPECT_GE(ticks, elapsed / 20 / 3) << "the event loop kept running during the check";
}
