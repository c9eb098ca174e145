#include "ui/app/root_screen.h"
#include "ui/app/deep_link_handler.h"
#include "vault/vault_export_file.h"

#include <QObject>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(RootScreen, FollowsTheVaultTheSessionsAndTheFirstRunGates) {
  struct Case {
    RootInputs inputs;
    RootScreen screen;
  };
  const Case cases[] = {
      {{VaultStatus::uninitialized}, RootScreen::welcome},
      {{VaultStatus::uninitialized, false, false, false, WelcomeChoice::local}, RootScreen::onboarding},
      {{VaultStatus::uninitialized, false, false, false, WelcomeChoice::createAccount}, RootScreen::onboarding},
      {{VaultStatus::uninitialized, false, false, false, WelcomeChoice::signIn}, RootScreen::welcomeSignIn},
      // Signed in: the account's vault is here and open.
      {{VaultStatus::unlocked, false, false, false, WelcomeChoice::signIn}, RootScreen::shell},
      // Created and unlocked while the onboarding still runs: it stays until it finishes.
      {{VaultStatus::unlocked, false, false, true, WelcomeChoice::local}, RootScreen::onboarding},
      {{VaultStatus::unlocked, false, false, false, WelcomeChoice::local}, RootScreen::shell},
      {{VaultStatus::locked}, RootScreen::unlock},
      {{VaultStatus::unlocking}, RootScreen::unlock},
      // An open terminal keeps the shell (and the terminal mounted) while the vault is locked.
      {{VaultStatus::locked, false, true}, RootScreen::shell},
      {{VaultStatus::uninitialized, true}, RootScreen::damagedVault},
      {{VaultStatus::uninitialized, true, false, false, WelcomeChoice::local}, RootScreen::damagedVault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseRootScreen(c.inputs), c.screen) << toString(c.inputs.vault).toStdString();
  }
}

class LinkSource : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void opened(const QList<QUrl>& urls);
};

TEST(DeepLinkHandler, PassesOnlyVaultFilesOnFromTheFirstLaunchAndLaterOnes) {
  VaultFileOpens opens;
  QList<QUrl> announced;
  QObject::connect(&opens, &VaultFileOpens::opened, [&](const QUrl& url) { announced << url; });
  DeepLinkHandler handler(opens);
  LinkSource source;
  handler.attach({QUrl("file:///home/me/start.qd"), QUrl("https://example.com/a.qd")}, &source, &LinkSource::opened);
  EXPECT_EQ(announced, QList<QUrl>{QUrl("file:///home/me/start.qd")});

  Q_EMIT source.opened({QUrl("file:///home/me/notes.txt"), QUrl("file:///home/me/my%20backup.quorindal")});
  EXPECT_EQ(announced.size(), 2);
  EXPECT_EQ(opens.take(), QUrl("file:///home/me/my%20backup.quorindal"));
  // The same file opened again later is announced again.
  Q_EMIT source.opened({QUrl("file:///home/me/start.qd")});
  EXPECT_EQ(announced.size(), 3);
}

}  // namespace
}  // namespace quorindal

#include "root_screen_test.moc"
