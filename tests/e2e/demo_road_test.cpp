// The demo, as someone without servers takes it: signing in on the welcome form with the demo
// account's address (typed with capitals and spaces) and "vesk" restarts the program into the
// demo; three canned hosts open terminals, one of them its files; signing out of the demo account
// returns to the real program as it was. Checked outside the window: the stored demo flag, no
// vault file, and where the window shows the demo's sessions and files. The program's memory
// with those screens open is printed beside the same screens on real hosts.

#include "e2e_road.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorindal::test {
namespace {

// The program's resident memory in KiB, from the kernel's view of it.
qint64 residentKib(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return -1;
}

class DemoRoad : public E2eRoad {
 protected:
  DemoRoad() : E2eRoad("demo") {}

  QString preferencesFile() const { return home_ + "/data/quorindal/preferences.json"; }
  std::optional<bool> demoFlag() const {
    const QJsonObject prefs = QJsonDocument::fromJson(readWholeFile(preferencesFile()).toUtf8()).object();
    if (!prefs.contains("demo_mode")) return std::nullopt;
    return prefs.value("demo_mode").toBool();
  }
  // The sessions the rail shows, from the window's map of what it shows where.
  int railSessions() const {
    static const QRegularExpression entry(QStringLiteral("^rail-session-(?!close-)[^\t]*\t"));
    int n = 0;
    for (const QString& line : readWholeFile(home_ + "/widget-map.tsv").split('\n')) n += entry.match(line).hasMatch();
    return n;
  }
  // Opens a host from the command field, the keyboard in a terminal or not.
  void open(const QString& label, bool fromTerminal) {
    const int before = railSessions();
    desk_->key(fromTerminal ? "ctrl+shift+k" : "ctrl+k");
    desk_->type(label);
    desk_->key("Return");
    ASSERT_TRUE(waitUntil([&] { return railSessions() > before; }, 15s)) << "no session for " << label.toStdString();
    settle();
  }
  qint64 memoryKib() {
    waitUntil([] { return false; }, 2s);  // whatever opened has drawn
    return residentKib(desk_->program().processId());
  }
};

TEST_F(DemoRoad, TheDemoAccountOpensTheCannedInventoryAndSigningOutReturnsToTheRealProgram) {
  desk_->startProgram(QStringLiteral(QUORINDAL_PROGRAM), log_);
  ASSERT_TRUE(desk_->waitForWindow(30s)) << "no window; " << desk_->whyNoWindow().toStdString();
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(log_).contains("quorindal: first frame"); }, 30s));
  desk_->focusWindow();

  // 1. "Sign in", the address with capitals and spaces, the password, from the keyboard.
  ASSERT_TRUE(desk_->clickOn(shownAs("welcome-sign-in"))) << "no Sign in on the welcome screen";
  ASSERT_TRUE(desk_->clickOn(shownAs("welcome-email"))) << "no address field";
  desk_->type(" Demo@Example.com ");
  desk_->key("Tab");
  desk_->type("vesk");
  settle();
  shot("sign-in");
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return demoFlag() == true; }, 15s)) << "the demo flag was not stored";
  ASSERT_TRUE(shows("new-host", 30s)) << "the demo's shell did not come";
  settle();
  shot("shell");
  EXPECT_FALSE(QFileInfo::exists(vaultFile())) << "the demo wrote a vault";

  // 2. Three canned hosts; the files of the deploy host.
  open("edge-par-01", false);
  if (HasFatalFailure()) return;
  shot("terminal");
  desk_->type("ls");
  desk_->key("Return");
  open("db-par-01", true);
  if (HasFatalFailure()) return;
  open("app-par-01", true);
  if (HasFatalFailure()) return;
  desk_->key("ctrl+shift+f");
  ASSERT_TRUE(shows("files-list/.*/current", 15s)) << "the deploy folder is not listed";
  EXPECT_TRUE(shows("files-list/.*/compose\\.yaml", 0ms));
  settle();
  shot("files");
  const qint64 demoKib = memoryKib();
  std::printf("memory: demo with three terminals and a files pane: %lld KiB\n", demoKib);
  RecordProperty("demo_rss_kib", std::to_string(demoKib));

  // 3. Signing out of the demo account: the real program's welcome again, the flag gone.
  ASSERT_TRUE(desk_->clickOn(shownAs("rail-account"))) << "no account entry in the rail";
  // The account's page loads its devices once shown and lays itself out again: a click meanwhile
  // may be lost, so the click waits for the page to be whole.
  ASSERT_TRUE(shows("device-name-.*", 30s)) << "the account's devices were not listed";
  settle();
  ASSERT_TRUE(desk_->clickOn(shownAs("account-sign-out"))) << "no Sign out on the account's page";
  ASSERT_TRUE(shows("sign-out-confirm")) << "Sign out asked nothing";
  settle();
  shot("account");
  ASSERT_TRUE(desk_->clickOn(shownAs("sign-out-confirm"))) << "no confirmation of the sign-out";
  ASSERT_TRUE(waitUntil([&] { return !demoFlag().has_value(); }, 15s)) << "the demo flag stayed";
  EXPECT_TRUE(shows("welcome-sign-in", 30s)) << "the real program's welcome did not come back";
  settle();
  shot("left");
  EXPECT_FALSE(QFileInfo::exists(vaultFile()));
  EXPECT_TRUE(desk_->programRunning());
}

// The same screens on the real engine: three hosts of real SSH servers, their terminals and one
// files pane, for the memory beside the demo's.
TEST_F(DemoRoad, MemoryOfTheSameScreensOnRealHosts) {
  if (qEnvironmentVariableIsEmpty("QUORINDAL_E2E_MEMORY")) GTEST_SKIP() << "set QUORINDAL_E2E_MEMORY to measure";
  TestSshServer a, b, c;
  startOnANewVault();
  if (HasFatalFailure()) return;
  const qint64 emptyKib = memoryKib();
  const QList<TestSshServer*> servers{&a, &b, &c};
  const QStringList labels{"alpha", "bravo", "charlie"};
  for (int i = 0; i < servers.size(); ++i) {
    addHost(labels[i], *servers[i]);
    if (HasFatalFailure()) return;
  }
  for (int i = 0; i < servers.size(); ++i) {
    connectTrusting(labels[i], *servers[i], i > 0);
    if (HasFatalFailure()) return;
  }
  desk_->key("ctrl+shift+f");
  ASSERT_TRUE(shows("files-path-bar", 15s)) << "no files pane";
  settle();
  shot("real-files");
  const qint64 realKib = memoryKib();
  std::printf("memory: real engine, empty vault: %lld KiB; three terminals and a files pane: %lld KiB\n", emptyKib,
              realKib);
  RecordProperty("real_rss_kib", std::to_string(realKib));
}

}  // namespace
}  // namespace quorindal::test
