/*
 * Covers the choice of quick unlock kind, the authenticator for devices that have none, and the
 * fake that other tests can prompt. Answers arrive through coroutines, which runTask drives to
 * their end. The kind is derived from two separate answers, device support and enrolled
 * biometrics, and support is decisive.
 */
#include "core/no_local_authentication.h"
#include "core/quick_unlock_kind.h"
#include "support/fake_local_auth.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace quorindal;
using quorindal::test::FakeLocalAuth;
using quorindal::test::runTask;

// Without support the list is ignored; with it, an empty list means the device credential and a
// list with biometrics in it means touchId, even for face.
TEST(DetectQuickUnlockKind, FollowsSupportThenEnrolledBiometrics) {
  struct Case {
    bool supported;
    QList<BiometricType> enrolled;
    QuickUnlockKind expected;
  };
  const Case cases[] = {
      {false, {}, QuickUnlockKind::none},
      {false, {BiometricType::fingerprint}, QuickUnlockKind::none},  // biometrics listed, device unsupported
      {true, {}, QuickUnlockKind::deviceCredential},
      {true, {BiometricType::fingerprint}, QuickUnlockKind::touchId},
      {true, {BiometricType::face, BiometricType::weak}, QuickUnlockKind::touchId},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detectQuickUnlockKind(c.enrolled, c.supported), c.expected)
        << "supported " << c.supported << ", " << c.enrolled.size() << " biometrics";
  }
}

TEST(NoLocalAuthentication, ReportsNoAuthenticatorAndRefusesToPrompt) {
  NoLocalAuthentication auth;
  const bool supported = runTask(auth.isDeviceSupported());
  const auto biometrics = runTask(auth.enrolledBiometrics());
  EXPECT_FALSE(supported);
  EXPECT_TRUE(biometrics.isEmpty());
  EXPECT_EQ(detectQuickUnlockKind(biometrics, supported), QuickUnlockKind::none);
  // Success is the failing path here: the call has to throw, and the code it carries is compared.
  try {
    runTask(auth.authenticate(QStringLiteral("Unlock Quorindal")));
    FAIL() << "a device without local authentication reported a successful prompt";
  } catch (const LocalAuthException& e) {
    EXPECT_EQ(e.code(), "not_available");
  }
}

TEST(FakeLocalAuth, HeldPromptStaysOpenUntilReleased) {
  FakeLocalAuth auth;
  auth.setKind(QuickUnlockKind::deviceCredential);
  auth.holdPrompts(true);
  std::optional<bool> answer;
  // The lambda's captures live in the closure object, so prompt has to outlive the task that runs
  // its body.
  auto prompt = [&]() -> QCoro::Task<void> { answer = co_await auth.authenticate(QStringLiteral("why")); };
  // The task starts at once and runs up to the held prompt, which is why one prompt is already
  // open before runTask is called.
  auto task = prompt();
  EXPECT_EQ(auth.openPrompts(), 1);
  EXPECT_FALSE(answer.has_value());
  auth.releasePrompts(false);
  runTask(std::move(task));
  EXPECT_EQ(answer, std::optional<bool>(false));
  EXPECT_EQ(auth.openPrompts(), 0);
  EXPECT_EQ(auth.reasons(), QStringList{QStringLiteral("why")});
}
