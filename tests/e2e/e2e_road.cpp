/*
 * The steps shared by the end-to-end tests: SetUp() builds a desktop with an empty home, and the
 * other methods string clicks and keys into whole actions such as creating a vault, adding a host
 * or connecting to it. Each action waits for an outcome, read from the widget map, the program's
 * log, the vault file, the SSH server's tmux sessions or the fake account server, before it goes
 * on. An ASSERT leaves only the method it stands in, so callers check HasFatalFailure() after a
 * step. Hosts can be added only once startOnANewVault() or an equal path has reached the shell.
 */
#include "e2e_road.h"

#include "support/fake_account_server.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>

namespace quorindal::test {
// Anchored at both ends, so "new-host" does not match "new-host-2". The name is still a pattern: a
// literal dot in it has to be escaped.
QRegularExpression shownAs(const QString& pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// A missing file reads as empty text, so polling callers can ask before the program has written
// it.
QString readWholeFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The share of differing pixels, sampled at every second row and column: of a 100 by 100 picture
// 2500 pixels are compared, and 25 that differ give 0.01. Pictures that cannot be loaded or differ
// in size count as unchanged. A null region means the whole picture.
double changedShare(const QString& a, const QString& b, QRect region) {
  QImage first(a);
  QImage second(b);
  if (first.isNull() || second.isNull() || first.size() != second.size()) return 0;
  if (!region.isNull()) {
    first = first.copy(region);
    second = second.copy(region);
  }
  // RGB32 gives every pixel four bytes, which the QRgb pointers below rely on, and takes
  // transparency out of the comparison.
  first = first.convertToFormat(QImage::Format_RGB32);
  second = second.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int row = 0; row < first.height(); row += 2) {
    const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(row));
    for (int column = 0; column < first.width(); column += 2) differing += p[column] != q[column] ? 1 : 0;
  }
  return double(differing) / (double(first.width() / 2) * double(first.height() / 2));
}

void E2eRoad::SetUp() {
  const QStringList missing = missingDesktopTools();
  // A skip in SetUp() also keeps the test's body from running, so desk_ may stay null here.
  if (!missing.isEmpty()) GTEST_SKIP() << "the end-to-end run needs " << missing.join(", ").toStdString();
  // With the variable set, the pictures go to a directory of the caller's choice instead of the
  // test's scratch directory.
  shots_ = qEnvironmentVariable("QUORINDAL_E2E_SHOTS");
  if (shots_.isEmpty()) shots_ = scratch_.path() + "/shots";
  QDir().mkpath(shots_);
  home_ = scratch_.path() + "/home";
  QDir().mkpath(home_);
  desk_ = std::make_unique<E2eDesktop>(home_, qEnvironmentVariable("QUORINDAL_E2E_DISPLAY"), kRoadScreen);
  ASSERT_TRUE(desk_->ready()) << "no X server with a window manager";
  log_ = scratch_.path() + "/program.log";
}

void E2eRoad::useHome(const QString& name) {
  // The old desktop must be gone before the new one starts: both use the same display number when
  // QUORINDAL_E2E_DISPLAY is set. This also ends a program still running in the old home.
  desk_.reset();
  home_ = scratch_.path() + "/" + name;
  QDir().mkpath(home_);
  desk_ = std::make_unique<E2eDesktop>(home_, qEnvironmentVariable("QUORINDAL_E2E_DISPLAY"), kRoadScreen);
  ASSERT_TRUE(desk_->ready()) << "no X server with a window manager";
  log_ = scratch_.path() + "/" + name + ".log";
}

void E2eRoad::TearDown() {
  if (HasFailure()) std::printf("program output:\n%s\n", qPrintable(readWholeFile(log_).right(6000)));
}

// The count, padded to two digits, keeps the files in the order they were taken: the road "demo",
// a count of 3 and the step "terminal" give "demo-03-terminal.png".
QString E2eRoad::shot(const QString& step) {
  const QString file =
      QStringLiteral("%1/%2-%3-%4.png").arg(shots_, road_).arg(++shotCount_, 2, 10, QLatin1Char('0')).arg(step);
  desk_->screenshot(file);
  return file;
}

// `before` has to be taken before the action whose effect is awaited. `share` is a fraction as
// changedShare() returns it, so 0.01 asks for one sampled pixel in a hundred.
bool E2eRoad::screenChanges(const QString& before, double share, std::chrono::milliseconds limit) {
  const QString now = scratch_.path() + "/now.png";
  return waitUntil(
      [&] {
        desk_->screenshot(now);
        return changedShare(before, now) >= share;
      },
      limit);
}

// Waits until two screenshots in a row are equal. Something that keeps moving holds it for the
// full five seconds; the run then goes on without a failure.
void E2eRoad::settle() {
  const QString a = scratch_.path() + "/settle-a.png";
  const QString b = scratch_.path() + "/settle-b.png";
  desk_->screenshot(a);
  waitUntil(
      [&] {
        desk_->screenshot(b);
        const bool same = changedShare(a, b) == 0;
        // The newer picture becomes the one to compare with next. QFile::rename() does not
        // overwrite, so the older one has to be removed first.
        QFile::remove(a);
        QFile::rename(b, a);
        return same;
      },
      5s);
}

bool E2eRoad::shows(const QString& name, std::chrono::milliseconds limit) const {
  return desk_->placeOf(shownAs(name), limit).has_value();
}

void E2eRoad::startProgram() {
  // The log gathers every start of the run: only what this start says counts.
  const qsizetype said = readWholeFile(log_).size();
  desk_->startProgram(QStringLiteral(QUORINDAL_PROGRAM), log_);
  ASSERT_TRUE(desk_->waitForWindow(30s)) << "no window; " << desk_->whyNoWindow().toStdString();
  // A window can be mapped before anything is painted in it, so the program's own message is
  // awaited as well. `said` counts characters of the decoded text, the same unit mid() takes.
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(log_).mid(said).contains("quorindal: first frame"); }, 30s));
  desk_->focusWindow();
  settle();
}

// Ends on the step that asks for a group of the recovery key. The key comes back through `key`
// because ASSERT macros need a function that returns void.
void E2eRoad::vaultStepsToTheKeyCheck(const QString& welcomeChoice, QString& key) {
  ASSERT_TRUE(desk_->clickOn(shownAs(welcomeChoice)))
      << "no " << welcomeChoice.toStdString() << " on the welcome screen";
  ASSERT_TRUE(shows("onboarding-password")) << "no master password field";
  desk_->clickOn(shownAs("onboarding-password"));
  desk_->type(kRoadMasterPassword);
  desk_->key("Tab");
  desk_->type(kRoadMasterPassword);
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(vaultFile()); }, 30s)) << "no vault was created";
  shot("recovery-key");
  // The recovery key through its Copy button, then the box ticked.
  desk_->setClipboard("nothing yet");
  ASSERT_TRUE(desk_->clickOn(shownAs("recovery-key-copy"))) << "no Copy button by the key";
  // Eight or more groups of four, joined by dashes. The text put on the clipboard beforehand
  // cannot match, so a match shows that the Copy button worked.
  static const QRegularExpression keyShape(R"(^[0-9A-Z]{4}(-[0-9A-Z]{4}){7,}$)");
  // Each try stores what it read in `key`, so the failure message can show the last clipboard
  // text.
  ASSERT_TRUE(waitUntil([&] { return keyShape.match(key = desk_->clipboard()).hasMatch(); }, 5s))
      << "the recovery key did not reach the clipboard: " << key.toStdString();
  ASSERT_TRUE(desk_->clickOn(shownAs("onboarding-written-down")));
  ASSERT_TRUE(desk_->clickOn(shownAs("onboarding-continue")));
  ASSERT_TRUE(shows("onboarding-group"));
}

void E2eRoad::startOnANewVault() {
  startProgram();
  if (HasFatalFailure()) return;
  QString key;
  vaultStepsToTheKeyCheck(QStringLiteral("welcome-local"), key);
  if (HasFatalFailure()) return;
  bool taken = false;
  // Which group the step asks for is not read from the screen: each is tried in turn, Ctrl+A
  // making it replace the one before. The field disappearing is the sign that a group was taken; a
  // wrong one costs three seconds.
  for (const QString& group : key.split('-')) {
    desk_->key("ctrl+a");
    desk_->type(group);
    desk_->key("Return");
    if (waitUntil([&] { return !shows("onboarding-group", 0ms); }, 3s)) {
      taken = true;
      break;
    }
  }
  ASSERT_TRUE(taken) << "no group of the recovery key was taken";
  // Quick unlock may be offered where the device has it: "Later" leads on.
  if (shows("onboarding-later", 1500ms)) desk_->clickOn(shownAs("onboarding-later"));
  ASSERT_TRUE(shows("new-host", 20s)) << "the shell did not come";
  settle();
}

void E2eRoad::addHost(const QString& label, const TestSshServer& sshd) {
  const QString vaultBefore = readWholeFile(vaultFile());
  ASSERT_TRUE(desk_->clickOn(shownAs("new-host"))) << "no New host button";
  ASSERT_TRUE(shows("editor-save")) << "the host editor did not open";
  settle();
  // Typed without a click, so the editor must open with the focus in its label field. From here
  // the Tab counts follow the editor's field order, and a field added or moved there would send
  // the text to the wrong place.
  desk_->type(label);
  desk_->key("Tab Tab");
  desk_->type(sshd.host());
  desk_->key("Tab ctrl+a");
  desk_->type(QString::number(sshd.port()));
  desk_->key("Tab Tab Tab Tab space Tab");  // to "Host specific credentials", then User
  desk_->type(sshd.user());
  desk_->key("Tab Tab Tab");
  desk_->type(sshd.password());
  ASSERT_TRUE(desk_->clickOn(shownAs("editor-save"))) << "no Save button";
  // A changed vault file is the proof of saving, which is why its content was read before the
  // editor opened.
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(vaultFile()) != vaultBefore; }, 10s)) << label.toStdString();
  settle();
  shot("saved-" + label);
}

// Meant for a host whose key the program has not met yet: without the question about the key this
// step fails. Sessions are counted before and after, so one left by an earlier connection is not
// taken for the new one.
void E2eRoad::connectTrusting(const QString& label, const TestSshServer& sshd, bool fromTerminal) {
  const QStringList before = hostSessions(sshd);
  // In a terminal Ctrl+K is the terminal's: Ctrl+Shift+K reaches the command field there.
  desk_->key(fromTerminal ? "ctrl+shift+k" : "ctrl+k");
  desk_->type(label);
  desk_->key("Return");
  ASSERT_TRUE(shows("host-key-trust", 30s)) << "no question about the new host key";
  settle();
  desk_->key("Tab Return");  // "Refuse" holds the focus: Tab to "Trust"
  ASSERT_TRUE(waitUntil([&] { return hostSessions(sshd).size() > before.size(); }, 30s))
      << "no tmux session on " << label.toStdString();
  settle();
}

// A missing file, broken JSON or anything but an object at the top gives an empty object, so a
// caller can poll while the file is being written.
QJsonObject readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Expects the program to be running on its welcome screen already; unlike startOnANewVault() it
// does not start it.
void E2eRoad::createAccount(FakeAccountServer& server, const QString& email) {
  // "Create account", then the vault's steps.
  QString key;
  vaultStepsToTheKeyCheck(QStringLiteral("welcome-create-account"), key);
  if (HasFatalFailure()) return;
  bool accountStep = false;
  const QString confirm = scratch_.path() + "/confirm.png";
  // The condition never holds, which makes this a plain pause of 700 ms.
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
  // Taken before the assertion, which would leave the method without a picture of where it got
  // stuck.
  if (!accountStep) shot("no-account-step");
  ASSERT_TRUE(accountStep) << "the account's step did not come";
  shot("account-step");

  // The account: the address, then the code the server e-mailed.
  desk_->clickOn(shownAs("onboarding-email"));
  desk_->type(email);
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return server.hasAccount(email); }, 30s)) << "the server got no registration";
  ASSERT_TRUE(shows("onboarding-code", 20s));
  shot("code-step");
  const auto registrations = server.requestsTo("POST", "/auth/register");
  // Exactly one: an address sent twice would fail here.
  ASSERT_EQ(registrations.size(), 1);
  EXPECT_EQ(registrations[0].body["email"], email.toStdString());
  EXPECT_FALSE(readWholeFile(vaultFile()).contains(kRoadMasterPassword));
  desk_->type(server.codeFor(email));
  desk_->key("Return");
  // Both must hold: the server has received the code, and the window has moved on from the step.
  ASSERT_TRUE(
      waitUntil([&] { return server.count("POST", "/auth/verify-email") >= 1 && !shows("onboarding-code", 0ms); }, 30s))
      << "the code step stayed";
  ASSERT_TRUE(waitUntil([&] { return readJson(vaultFile()).value("account_email").toString() == email; }, 30s))
      << "the vault file is not bound to the account";
  // The first sync reaches the server.
  EXPECT_TRUE(waitUntil([&] { return server.count("GET", "/vault/items") > 0; }, 30s));
  shot("signed-in");
}

// -L names a tmux socket of its own, so sessions on the user's default tmux server are not
// counted. With no server on that socket the output is empty, and skipping empty parts makes that
// a list of size 0.
QStringList E2eRoad::hostSessions(const TestSshServer& sshd) {
  return QString::fromUtf8(sshd.runAsUser("tmux -L quorindal ls -F '#{session_name}' 2>/dev/null").out)
      .trimmed()
      .split('\n', Qt::SkipEmptyParts);
}

}  // namespace quorindal::test
