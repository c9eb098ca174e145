#pragma once

// The steps the end-to-end roads share: a desktop with a fresh home, the program started (on a
// new vault of this device only), hosts added and connected from the keyboard, and the waits and
// screenshots around them.

#include "e2e_desktop.h"

#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {

class FakeAccountServer;
class TestSshServer;

inline constexpr QSize kRoadScreen{1400, 900};
inline const QString kRoadMasterPassword = QStringLiteral("Correct-Horse-42!");

// A widget or list row of the program's window by its whole name (see runner/widget_map.h): a
// road clicks what it means, wherever the layout puts it.
QRegularExpression shownAs(const QString& pattern);
QString readWholeFile(const QString& path);
// The JSON object of a file (empty when it cannot be read or is no object).
QJsonObject readJson(const QString& path);
// The share of pixels that differ between two screenshots, or within `region` of them (0 when
// one cannot be read).
double changedShare(const QString& a, const QString& b, QRect region = {});

class E2eRoad : public ::testing::Test {
 protected:
  // `road` prefixes the screenshots' names.
  explicit E2eRoad(QString road) : road_(std::move(road)) {}
  void setRoad(QString road) { road_ = std::move(road); }
  void SetUp() override;
  void TearDown() override;

  QString shot(const QString& step);
  // Waits until the screen differs from `before` by at least `share` of its pixels.
  bool screenChanges(const QString& before, double share, std::chrono::milliseconds limit = 10s);
  // Until two screenshots a moment apart are the same (animations done), within a limit.
  void settle();
  bool shows(const QString& name, std::chrono::milliseconds limit = 10s) const;
  QString vaultFile() const { return home_ + "/data/quorindal/vault.json"; }

  // A device of its own: a fresh home `name` and its desktop, in place of the one before.
  void useHome(const QString& name);
  // Started, its window shown and painted, with the keyboard.
  void startProgram();
  // From the welcome screen's `welcomeChoice`: the master password twice, the recovery key copied
  // (into `key`) and said written down, up to the step that asks for one of its groups.
  void vaultStepsToTheKeyCheck(const QString& welcomeChoice, QString& key);
  // The program started on a new vault of this device only, its shell shown.
  void startOnANewVault();
  // From the welcome screen: "Create account", the vault's steps, then `email` and the code the
  // server e-mailed, until the vault is the account's and its first sync reached `server`.
  void createAccount(FakeAccountServer& server, const QString& email);
  // A vault host named `label` on the fixture, with its own password, from "New host".
  void addHost(const QString& label, const TestSshServer& sshd);
  // Connects `label` from the command field and trusts its new key from the keyboard; the host
  // then holds the program's tmux session. `fromTerminal`: the keyboard is in a terminal.
  void connectTrusting(const QString& label, const TestSshServer& sshd, bool fromTerminal = false);
  // The program's tmux sessions on the host.
  static QStringList hostSessions(const TestSshServer& sshd);

  QTemporaryDir scratch_;
  std::unique_ptr<E2eDesktop> desk_;
  QString home_, shots_, log_;

 private:
  QString road_;
  int shotCount_ = 0;
};

}  // namespace quorindal::test
