// QtKeychainStore against a real Secret Service. Each test runs itself again in a child
// process on a private D-Bus session bus, so nothing touches the user's keyring and the bus
// address is fixed before the first D-Bus call of that process.
#include "core/qt_keychain_store.h"
#include "support/private_session_bus.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using quorindal::KeychainException;
using quorindal::QtKeychainStore;
using quorindal::test::ChildRun;
using quorindal::test::inPrivateSessionChild;
using quorindal::test::missingPrivateSessionTools;
using quorindal::test::runInPrivateSession;
using quorindal::test::runTask;
using quorindal::test::TempSupportDir;

namespace {

constexpr char kSecretVar[] = "QUORINDAL_KEYCHAIN_TEST_VALUE";

// One value per parent run, handed to the child, so the parent can look for it in files.
const QString kSecret = qEnvironmentVariableIsSet(kSecretVar)
                            ? qEnvironmentVariable(kSecretVar)
                            : QStringLiteral("s3cr\u00e9t value %1").arg(QUuid::createUuid().toString());

// Every regular file under `root` whose bytes contain `needle` in UTF-8.
QStringList filesContaining(const QString& root, const QString& needle) {
  QStringList found;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle.toUtf8())) found << file.fileName();
  }
  return found;
}

QProcessEnvironment secretEnv() {
  QProcessEnvironment env;
  env.insert(kSecretVar, kSecret);
  return env;
}

}  // namespace

TEST(QtKeychainStore, KeepsEntriesInTheSecretServiceOnly) {
  if (!inPrivateSessionChild()) {
    const QString missing = missingPrivateSessionTools(true);
    if (!missing.isEmpty()) GTEST_SKIP() << "no Secret Service to test against: missing " << missing.toStdString();
    TempSupportDir dir;
    const ChildRun run = runInPrivateSession(dir, true, secretEnv());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    // The keyring files under HOME are encrypted: the value appears in none of them.
    EXPECT_EQ(filesContaining(dir.root(), kSecret), QStringList{});
    return;
  }

  QtKeychainStore store(QStringLiteral("quorindal-test"));
  const QString key = QStringLiteral("quorindal.vault_key.quick_unlock");

  EXPECT_FALSE(runTask(store.containsKey(key)));
  EXPECT_EQ(runTask(store.read(key)), std::nullopt);
  EXPECT_NO_THROW(runTask(store.remove(key)));

  runTask(store.write(key, kSecret));
  EXPECT_EQ(runTask(store.read(key)), std::optional<QString>(kSecret));
  EXPECT_TRUE(runTask(store.containsKey(key)));

  runTask(store.write(key, QStringLiteral("second")));
  EXPECT_EQ(runTask(store.read(key)), std::optional<QString>(QStringLiteral("second")));

  QtKeychainStore other(QStringLiteral("quorindal-other"));
  EXPECT_EQ(runTask(other.read(key)), std::nullopt) << "entries of another service name leaked";
  runTask(other.write(key, QStringLiteral("other value")));
  EXPECT_EQ(runTask(store.read(key)), std::optional<QString>(QStringLiteral("second")));

  runTask(store.remove(key));
  EXPECT_EQ(runTask(store.read(key)), std::nullopt);
  EXPECT_FALSE(runTask(store.containsKey(key)));
  EXPECT_EQ(runTask(other.read(key)), std::optional<QString>(QStringLiteral("other value")));
}

TEST(QtKeychainStore, FailsWithoutASecretServiceAndStoresNothingInTheClear) {
  if (!inPrivateSessionChild()) {
    const QString missing = missingPrivateSessionTools(false);
    if (!missing.isEmpty()) GTEST_SKIP() << "no private D-Bus session possible: missing " << missing.toStdString();
    TempSupportDir dir;
    const ChildRun run = runInPrivateSession(dir, false, secretEnv());
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    EXPECT_EQ(filesContaining(dir.root(), kSecret), QStringList{});
    return;
  }

  QtKeychainStore store;
  const QString key = QStringLiteral("quorindal.account_state");
  // A missing keychain is a failure, never an empty read or a silent write.
  EXPECT_THROW(runTask(store.write(key, kSecret), std::chrono::seconds(60)), KeychainException);
  EXPECT_THROW(runTask(store.read(key), std::chrono::seconds(60)), KeychainException);
  EXPECT_THROW(runTask(store.containsKey(key), std::chrono::seconds(60)), KeychainException);
}

// A desktop without a session bus (a bare X server, a service): the keychain is unavailable at
// once. Asking made GLib try to start a bus with dbus-launch, and the "failed: Failed to execute
// child process dbus-launch" that came back reached the user.
TEST(QtKeychainStore, WithoutASessionBusItIsUnavailableAndStartsNone) {
  const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir runtime;  // no "bus" socket in it
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

  QtKeychainStore store(QStringLiteral("quorindal-test"));
  const QString key = QStringLiteral("quorindal.vault_key.quick_unlock");
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"read", [&] { runTask(store.read(key)); }},
      {"write", [&] { runTask(store.write(key, QStringLiteral("value"))); }},
      {"remove", [&] { runTask(store.remove(key)); }},
      {"containsKey", [&] { runTask(store.containsKey(key)); }},
  };
  for (const auto& [name, operation] : operations) {
    try {
      operation();
      ADD_FAILURE() << name << " answered without a bus";
    } catch (const KeychainException& failure) {
      EXPECT_EQ(failure.code().toStdString(), "unavailable") << name << ": " << failure.what();
      EXPECT_FALSE(failure.message().contains("dbus-launch")) << name << ": " << failure.what();
    }
  }

  if (savedBus.isNull()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
  }
  if (savedRuntime.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
  }
}
