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
  // 1. Device A: "Create account", the vault's steps, the address and the e-mailed code.
  startDevice("device-a");
  createAccount(*server_, kEmail);
  if (HasFatalFailure()) return;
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
