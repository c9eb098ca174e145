#pragma once

// The steps the roads of the database client and of session links share: a desktop with a fresh
// home, the program started on a new vault of this device only, hosts added and connected from
// the keyboard, and the waits and screenshots around them.

#include "e2e_desktop.h"

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {

class TestSshServer;

// A widget or list row of the program's window by its whole name.
QRegularExpression shownAs(const QString& pattern);
QString readWholeFile(const QString& path);

class E2eRoad : public ::testing::Test {
 protected:
  // `road` prefixes the screenshots' names.
  explicit E2eRoad(QString road) : road_(std::move(road)) {}
  void SetUp() override;
  void TearDown() override;

  QString shot(const QString& step);
  // Waits until the screen differs from `before` by at least `share` of its pixels.
  bool screenChanges(const QString& before, double share, std::chrono::milliseconds limit = 10s);
  // Until two screenshots a moment apart are the same (animations done), within a limit.
  void settle();
  bool shows(const QString& name, std::chrono::milliseconds limit = 10s) const;
  QString vaultFile() const { return home_ + "/data/quorindal/vault.json"; }

  // The program started on a new vault of this device only, its shell shown.
  void startOnANewVault();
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
