// The real program with an account, as a new user takes it: on one device a vault is created
// with an account (the e-mailed code typed in), then a second device signs in and gets the
// account's vault. The account server is the fake one, on the address the program was built for;
// every outcome is checked outside the window: the server's accounts, requests and rows, and the
// vault files of both homes.

#include "e2e_desktop.h"
#include "support/fake_account_server.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

constexpr QSize kAccountScreen{1400, 900};
const QString kAccountPassword = QStringLiteral("Correct-Horse-42!");
const QString kEmail = QStringLiteral("ada@example.com");

QRegularExpression namedOnScreen(const QString& pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

QJsonObject readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

QString readTextFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class AccountRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList missing = missingDesktopTools();
    if (!missing.isEmpty()) GTEST_SKIP() << "the end-to-end run needs " << missing.join(", ").toStdString();
    const quint16 port = quint16(QUrl(QStringLiteral(QUORINDAL_API_URL)).port(80));
    server_ = std::make_unique<FakeAccountServer>(port);
    if (!server_->listening()) GTEST_SKIP() << "the account server's port " << port << " is taken";
    shots_ = qEnvironmentVariable("QUORINDAL_E2E_SHOTS");
    if (shots_.isEmpty()) shots_ = scratch_.path() + "/shots";
    QDir().mkpath(shots_);
  }
  void TearDown() override {
    if (HasFailure()) std::printf("program output:\n%s\n", qPrintable(readTextFile(log_).right(6000)));
  }

  // A device: its own home and desktop, the program started and shown.
  void startDevice(const QString& name) {
    desk_.reset();
    home_ = scratch_.path() + "/" + name;
    QDir().mkpath(home_);
    desk_ = std::make_unique<E2eDesktop>(home_, qEnvironmentVariable("QUORINDAL_E2E_DISPLAY"), kAccountScreen);
    ASSERT_TRUE(desk_->ready()) << "no X server with a window manager";
    log_ = scratch_.path() + "/" + name + ".log";
    desk_->startProgram(QStringLiteral(QUORINDAL_PROGRAM), log_);
    ASSERT_TRUE(desk_->waitForWindow(30s)) << "no window";
    ASSERT_TRUE(waitUntil([&] { return readTextFile(log_).contains("quorindal: first frame"); }, 30s));
    desk_->focusWindow();
  }
  void shot(const QString& step) {
    desk_->screenshot(
        QStringLiteral("%1/account-%2-%3.png").arg(shots_).arg(++shots, 2, 10, QLatin1Char('0')).arg(step));
  }
  QString vaultFile() const { return home_ + "/data/quorindal/vault.json"; }
  // Whether the screen now differs from `before` in at least `share` of its pixels.
  bool screenChangedFrom(const QString& before, double share) const {
    const QString now = scratch_.path() + "/now.png";
    desk_->screenshot(now);
    QImage first(before);
    QImage second(now);
    if (first.isNull() || second.isNull() || first.size() != second.size()) return false;
    first = first.convertToFormat(QImage::Format_RGB32);
    second = second.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < first.height(); row += 2) {
      const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(row));
      const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(row));
      for (int column = 0; column < first.width(); column += 2) differing += p[column] != q[column] ? 1 : 0;
    }
    return double(differing) / (double(first.width() / 2) * double(first.height() / 2)) >= share;
  }
  bool shows(const QString& name, std::chrono::milliseconds limit = 10s) const {
    return desk_->placeOf(namedOnScreen(name), limit).has_value();
  }

  QTemporaryDir scratch_;
  std::unique_ptr<FakeAccountServer> server_;
  std::unique_ptr<E2eDesktop> desk_;
  QString home_, shots_, log_;
  int shots = 0;
};

TEST_F(AccountRoad, AnAccountMadeOnOneDeviceOpensOnAnother) {
  // 1. Device A: "Create account", then the vault's steps.
  startDevice("device-a");
  ASSERT_TRUE(desk_->clickOn(namedOnScreen("welcome-create-account"))) << "no Create account on the welcome screen";
  ASSERT_TRUE(shows("onboarding-password"));
  desk_->clickOn(namedOnScreen("onboarding-password"));
  desk_->type(kAccountPassword);
  desk_->key("Tab");
  desk_->type(kAccountPassword);
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(vaultFile()); }, 30s)) << "no vault was created";
  shot("recovery-key");

  // The recovery key through its Copy button, the box ticked, then each group until one is taken.
  desk_->setClipboard("nothing yet");
  ASSERT_TRUE(desk_->clickOn(namedOnScreen("recovery-key-copy"))) << "no Copy button by the key";
  static const QRegularExpression keyShape(R"(^[0-9A-Z]{4}(-[0-9A-Z]{4}){7,}$)");
  QString key;
  ASSERT_TRUE(waitUntil([&] { return keyShape.match(key = desk_->clipboard()).hasMatch(); }, 5s))
      << "the recovery key did not reach the clipboard: " << key.toStdString();
  ASSERT_TRUE(desk_->clickOn(namedOnScreen("onboarding-written-down")));
  ASSERT_TRUE(desk_->clickOn(namedOnScreen("onboarding-continue")));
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
      desk_->clickOn(namedOnScreen("onboarding-later"));
    accountStep = shows("onboarding-email");
    break;
  }
  if (!accountStep) shot("no-account-step");
  ASSERT_TRUE(accountStep) << "the account's step did not come";
  shot("account-step");

  // 2. The account: the address, then the code the server e-mailed.
  desk_->clickOn(namedOnScreen("onboarding-email"));
  desk_->type(kEmail);
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return server_->hasAccount(kEmail); }, 30s)) << "the server got no registration";
  ASSERT_TRUE(shows("onboarding-code", 20s));
  shot("code-step");
  const auto registrations = server_->requestsTo("POST", "/auth/register");
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_EQ(registrations[0].body["email"], kEmail.toStdString());
  EXPECT_FALSE(readTextFile(vaultFile()).contains(kAccountPassword));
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
  ASSERT_TRUE(desk_->clickOn(namedOnScreen("welcome-sign-in"))) << "no Sign in on the welcome screen";
  ASSERT_TRUE(shows("welcome-email"));
  desk_->clickOn(namedOnScreen("welcome-email"));
  desk_->type(kEmail);
  desk_->clickOn(namedOnScreen("welcome-password"));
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
