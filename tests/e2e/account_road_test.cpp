// The real program with an account, as a new user takes it: on one device a vault is created
// with an account (the e-mailed code typed in), then a second device signs in and gets the
// account's vault. The account server is the fake one, on the address the program was built for;
// every outcome is checked outside the window: the server's accounts, requests and rows, and the
// vault files of both homes.

#include "e2e_road.h"
#include "support/fake_account_server.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const QString& kAccountPassword = kRoadMasterPassword;
const QString kEmail = QStringLiteral("ada@example.com");

QJsonObject readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

class AccountRoad : public E2eRoad {
 protected:
  AccountRoad() : E2eRoad(QStringLiteral("account")) {}
  void SetUp() override {
    E2eRoad::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const quint16 port = quint16(QUrl(QStringLiteral(QUORINDAL_API_URL)).port(80));
    server_ = std::make_unique<FakeAccountServer>(port);
    if (!server_->listening()) GTEST_SKIP() << "the account server's port " << port << " is taken";
  }

  // A device: its own home and desktop, the program started and shown.
  void startDevice(const QString& name) {
    useHome(name);
    if (HasFatalFailure()) return;
    startProgram();
  }

  std::unique_ptr<FakeAccountServer> server_;
};

TEST_F(AccountRoad, AnAccountMadeOnOneDeviceOpensOnAnother) {
  // 1. Device A: "Create account", then the vault's steps.
  startDevice("device-a");
  ASSERT_TRUE(desk_->clickOn(shownAs("welcome-create-account"))) << "no Create account on the welcome screen";
  ASSERT_TRUE(shows("onboarding-password"));
  desk_->clickOn(shownAs("onboarding-password"));
  desk_->type(kAccountPassword);
  desk_->key("Tab");
  desk_->type(kAccountPassword);
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(vaultFile()); }, 30s)) << "no vault was created";
  shot("recovery-key");

  // The recovery key through its Copy button, the box ticked, then each group until one is taken.
  desk_->setClipboard("nothing yet");
  ASSERT_TRUE(desk_->clickOn(shownAs("recovery-key-copy"))) << "no Copy button by the key";
  static const QRegularExpression keyShape(R"(^[0-9A-Z]{4}(-[0-9A-Z]{4}){7,}$)");
  QString key;
  ASSERT_TRUE(waitUntil([&] { return keyShape.match(key = desk_->clipboard()).hasMatch(); }, 5s))
      << "the recovery key did not reach the clipboard: " << key.toStdString();
  ASSERT_TRUE(desk_->clickOn(shownAs("onboarding-written-down")));
  ASSERT_TRUE(desk_->clickOn(shownAs("onboarding-continue")));
  ASSERT_TRUE(shows("onboarding-group"));
  bool accountStep = false;
  const QString confirm = scratch_.path() + "/confirm.png";
  waitUntil([] { return false; }, 700ms);  // the step's change is over
  desk_->screenshot(confirm);
  for (const QString& group : key.split('-')) {
    desk_->key("ctrl+a");
    desk_->type(group);
    desk_->key("Return");
    // A group that is taken brings the next step.
    if (!waitUntil([&] { return shows("onboarding-email", 0ms) || shows("onboarding-later", 0ms); }, 3s)) continue;
    // Quick unlock may come first where the device offers it: "Later" leads on.
    if (shows("onboarding-later", 1500ms) && !shows("onboarding-email", 0ms))
      desk_->clickOn(shownAs("onboarding-later"));
    accountStep = shows("onboarding-email");
    break;
  }
  if (!accountStep) shot("no-account-step");
  ASSERT_TRUE(accountStep) << "the account's step did not come";
  shot("account-step");

  // 2. The account: the address, then the code the server e-mailed.
  desk_->clickOn(shownAs("onboarding-email"));
  desk_->type(kEmail);
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return server_->hasAccount(kEmail); }, 30s)) << "the server got no registration";
  ASSERT_TRUE(shows("onboarding-code", 20s));
  shot("code-step");
  const auto registrations = server_->requestsTo("POST", "/auth/register");
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_EQ(registrations[0].body["email"], kEmail.toStdString());
  EXPECT_FALSE(readWholeFile(vaultFile()).contains(kAccountPassword));
  desk_->type(server_->codeFor(kEmail));
  desk_->key("Return");
  ASSERT_TRUE(waitUntil(
      [&] { return server_->count("POST", "/auth/verify-email") >= 1 && !shows("onboarding-code", 0ms); }, 30s))
      << "the code step stayed";
  ASSERT_TRUE(waitUntil([&] { return readJson(vaultFile()).value("account_email").toString() == kEmail; }, 30s))
      << "the vault file is not bound to the account";
  // The first sync reaches the server.
  EXPECT_TRUE(waitUntil([&] { return server_->count("GET", "/vault/items") > 0; }, 30s));
  shot("signed-in");
  const QString accountId = readJson(vaultFile()).value("account_id").toString();
  EXPECT_FALSE(accountId.isEmpty());
  desk_->key("ctrl+shift+q");
  desk_->waitForExit(15s);

  // 3. Device B: "Sign in" with the same address and password; the account's vault arrives.
  startDevice("device-b");
  ASSERT_TRUE(desk_->clickOn(shownAs("welcome-sign-in"))) << "no Sign in on the welcome screen";
  ASSERT_TRUE(shows("welcome-email"));
  desk_->clickOn(shownAs("welcome-email"));
  desk_->type(kEmail);
  desk_->clickOn(shownAs("welcome-password"));
  desk_->type(kAccountPassword);
  const int loginsBefore = server_->count("POST", "/auth/login");
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return server_->count("POST", "/auth/login") > loginsBefore; }, 30s))
      << "no sign-in reached the server";
  ASSERT_TRUE(waitUntil([&] { return readJson(vaultFile()).value("account_id").toString() == accountId; }, 30s))
      << "device B's vault is not the account's";
  EXPECT_TRUE(waitUntil([&] { return !shows("welcome-email", 0ms); }, 30s)) << "the sign-in screen stayed";
  waitUntil([] { return false; }, 1s);  // the shell's first paint
  shot("device-b-signed-in");
  desk_->key("ctrl+shift+q");
  desk_->waitForExit(15s);
}

}  // namespace
}  // namespace quorindal::test
