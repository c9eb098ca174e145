#include "support/private_session_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

namespace quorindal::test {

namespace {

constexpr char kChildVar[] = "QUORINDAL_KEYCHAIN_CHILD";

QString currentTestFilter() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
}

// A bus that can activate no service, so no keyring is started behind the test's back.
QString writeBareBusConfig(const QString& dir) {
  const QString path = dir + "/bare-session.conf";
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  return path;
}

}  // namespace

bool inPrivateSessionChild() { return qEnvironmentVariableIsSet(kChildVar); }

QString missingPrivateSessionTools(bool keyring) {
  QStringList missing;
  for (const char* tool : {"dbus-run-session", "dbus-daemon"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) missing << tool;
  }
  if (keyring && QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty()) missing << "gnome-keyring-daemon";
  return missing.join(", ");
}

ChildRun runInPrivateSession(const TempSupportDir& dir, bool keyring, const QProcessEnvironment& extraEnv) {
  const QString runtimeDir = dir.root() + "/run";
  QDir().mkpath(runtimeDir);
  QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVar, "1");
  for (const QString& name : extraEnv.keys()) env.insert(name, extraEnv.value(name));
  env.insert("XDG_RUNTIME_DIR", runtimeDir);
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("XDG_CURRENT_DESKTOP");
  env.remove("DESKTOP_SESSION");

  QStringList args;
  if (!keyring) args << "--config-file=" + writeBareBusConfig(dir.root());
  args << "--"
       << "sh"
       << "-c";
  if (keyring) {
    // The keyring is created and unlocked with a fresh password on the private bus.
    args << "printf %s \"$1\" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97\n"
            "shift; exec \"$@\""
         << "sh" << QUuid::createUuid().toString(QUuid::WithoutBraces);
  } else {
    args << "exec \"$@\""
         << "sh";
  }
  args << QCoreApplication::applicationFilePath() << currentTestFilter();

  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("dbus-run-session", args);
  ChildRun run;
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    run.output = "child timed out\n";
  } else {
    run.exitCode = child.exitCode();
  }
  run.output += QString::fromUtf8(child.readAll());
  return run;
}

}  // namespace quorindal::test
