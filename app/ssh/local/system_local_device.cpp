/*
 * Answers questions about this computer's account and SSH server, and edits the account's
 * authorized_keys file. Probing connects to the loopback address and then collects the public host
 * keys it can read. The editing methods each read the whole file, decide line by line, and write
 * only when something has to change; keys are compared by the prefix AuthorizedKeyLines extracts,
 * not by whole lines. Nothing is cached between calls, so each edit starts from the file as it is
 * then.
 */
#include "ssh/local/system_local_device.h"

#include "core/invalid_argument_error.h"
#include "core/owner_only_file.h"
#include "vault/keys/authorized_key_lines.h"
#include "vault/vault_exception.h"

#include <QCoroAbstractSocket>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QSet>
#include <QTcpSocket>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorindal {
namespace {

// The first variable that is not empty wins, in the order listed. The password entry is consulted
// only when all three are unset or empty, and the result is empty when that gives no name either.
QString environmentUsername() {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
    const QString value = environment.value(QString::fromLatin1(name));
    if (!value.isEmpty()) return value;
  }
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
    return QString::fromLocal8Bit(entry->pw_name);
  return {};
}

// Gives failed opens, writes and directory creation one error code, with the system's text or the
// path as detail. It never returns, so callers carry on below it as if the step had succeeded.
[[noreturn]] void writeDenied(const QString& detail) {
  throw VaultException(QStringLiteral("local_write_denied"), detail);
}

// A line that would split in two, or hide part of itself, is never written.
bool holdsControlCharacter(const QString& line) {
  // Covers 0x00 to 0x1f and 0x7f, so a tab is refused as well as a line feed or carriage return.
  return std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Rewrites the authorized_keys file whole: a new file beside it, flushed, renamed over it, so
// an interruption leaves the old or the new content. A symbolic link is written through, so
// it stays a link.
void replaceContent(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  if (info.isSymLink()) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
      writeDenied(file.errorString());
    return;
  }
  try {
    writeOwnerOnlyFile(path, bytes);
  } catch (const std::exception& error) {
    writeDenied(QString::fromUtf8(error.what()));
  }
}

}  // namespace

// Goes through removeAuthorizedLines, so the concrete device does the reading and rewriting; the
// result is the number of lines dropped.
QCoro::Task<int> LocalDeviceAccess::removeAuthorizedKey(QString linkId) {
  const QString marker = QStringLiteral("quorindal-link:") + linkId;
  QCoro::Task<int> removing = removeAuthorizedLines([marker](const QString& line) { return line.contains(marker); });
  co_return co_await std::move(removing);
}

SystemLocalDevice::SystemLocalDevice(Options options)
    : home_(options.home.value_or(systemHome())),
      username_(options.username.value_or(environmentUsername())),
      port_(options.sshPort),
      hostKeyPaths_(std::move(options.hostKeyPaths)) {}

QString SystemLocalDevice::systemHome() {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString home = environment.value(QStringLiteral("HOME"));
  if (home.isEmpty()) home = environment.value(QStringLiteral("USERPROFILE"));
  // "/Users/me/Library/Containers/x/Data" matches at index 9 and is cut to "/Users/me". A match at
  // index 0 would leave an empty home, so it is not cut.
  const qsizetype sandbox = home.indexOf(QStringLiteral("/Library/Containers/"));
  if (sandbox > 0) home.truncate(sandbox);
  return home;
}

QStringList SystemLocalDevice::defaultHostKeyPaths() {
  return {QStringLiteral("/etc/ssh/ssh_host_ed25519_key.pub"), QStringLiteral("/etc/ssh/ssh_host_ecdsa_key.pub"),
          QStringLiteral("/etc/ssh/ssh_host_rsa_key.pub")};
}

QCoro::Task<std::optional<LocalSshdInfo>> SystemLocalDevice::probe() {
  if (username_.isEmpty()) co_return std::nullopt;
  QTcpSocket socket;
  const bool reached = co_await qCoro(socket).connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port_),
                                                            QIODevice::ReadWrite, kProbeTimeout);
  // Only reachability matters, so the connection is dropped at once; after a timeout this also
  // ends the pending attempt.
  socket.abort();
  if (!reached) co_return std::nullopt;
  LocalSshdInfo info{username_, port_, {}};
  for (const QString& path : hostKeyPaths_) {
    QFile file(path);
    // A key file that cannot be opened is skipped, so a reached server may be reported with fewer
    // host keys, or none.
    if (file.open(QIODevice::ReadOnly)) info.hostKeys.append(QString::fromUtf8(file.readAll()).trimmed());
  }
  co_return info;
}

QCoro::Task<void> SystemLocalDevice::addAuthorizedKey(QString line) {
  const std::optional<QString> prefix = AuthorizedKeyLines::keyPrefixOfLine(line);
  if (!prefix || holdsControlCharacter(line))
    throw InvalidArgumentError(QStringLiteral("line"), QStringLiteral("not an authorized_keys line"));
  const QString dir = sshDir();
  if (!QFileInfo::exists(dir)) {
    // mkpath leaves the mode to the umask, so a new directory is narrowed to its owner explicitly.
    // An existing directory keeps its mode.
    if (!QDir().mkpath(dir) || ::chmod(QFile::encodeName(dir).constData(), 0700) != 0) writeDenied(dir);
  }
  const QString path = authorizedKeysPath();
  QFile file(path);
  if (!QFileInfo::exists(path)) {
    replaceContent(path, line.toUtf8() + '\n');
    co_return;
  }
  if (!file.open(QIODevice::ReadOnly)) writeDenied(file.errorString());
  const QByteArray content = file.readAll();
  file.close();
  for (const QString& existing : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
    // `prefix` holds a value here, so lines that yield no key never compare equal. A key already
    // in the file makes the call succeed without writing.
    if (AuthorizedKeyLines::keyPrefixOfLine(existing) == prefix) co_return;
  }
  QByteArray addition;
  // Without this the new key would join an unterminated last line: content "a" gets "\nb\n"
  // appended, while "a\n" gets just "b\n".
  if (!content.isEmpty() && !content.endsWith('\n')) addition += '\n';
  addition += line.toUtf8() + '\n';
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(addition) != addition.size() || !file.flush())
    writeDenied(file.errorString());
  ::fsync(file.handle());
  co_return;
}

QCoro::Task<int> SystemLocalDevice::removeAuthorizedLines(std::function<bool(const QString&)> select) {
  const QString path = authorizedKeysPath();
  QFile file(path);
  if (!file.exists()) co_return 0;
  if (!file.open(QIODevice::ReadOnly)) writeDenied(file.errorString());
  const QString content = QString::fromUtf8(file.readAll());
  file.close();
  QStringList kept;
  int dropped = 0;
  for (const QString& line : content.split(QLatin1Char('\n'))) {
    // Blank lines are kept without asking `select`. That includes the empty piece after the final
    // line feed: "a\nb\n" splits into "a", "b" and "", and dropping "b" joins back to "a\n".
    if (!line.trimmed().isEmpty() && select(line)) {
      ++dropped;
    } else {
      kept.append(line);
    }
  }
  if (dropped == 0) co_return 0;
  replaceContent(path, kept.join(QLatin1Char('\n')).toUtf8());
  co_return dropped;
}

QCoro::Task<void> SystemLocalDevice::replaceAuthorizedLines(std::function<bool(const QString&)> select,
                                                            QStringList lines) {
  // Filled in step with `lines`, so prefixes[i] is the key of lines[i] in the loop that adds them.
  // Checking everything here means one bad line leaves the file untouched.
  QList<QString> prefixes;
  for (const QString& line : lines) {
    const std::optional<QString> prefix = AuthorizedKeyLines::keyPrefixOfLine(line);
    if (!prefix || holdsControlCharacter(line))
      throw InvalidArgumentError(QStringLiteral("line"), QStringLiteral("not an authorized_keys line"));
    prefixes.append(*prefix);
  }
  const QString path = authorizedKeysPath();
  QString content;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) writeDenied(file.errorString());
    content = QString::fromUtf8(file.readAll());
    file.close();
  }
  QStringList kept;
  QSet<QString> present;
  bool changed = false;
  for (const QString& line : content.split(QLatin1Char('\n'))) {
    // A dropped line's key is not recorded in `present`, so a replacement carrying the same key is
    // still added below.
    if (!line.trimmed().isEmpty() && select(line)) {
      changed = true;
      continue;
    }
    kept.append(line);
    if (const std::optional<QString> prefix = AuthorizedKeyLines::keyPrefixOfLine(line)) present.insert(*prefix);
  }
  // The added lines go after the last line, which ends with a line feed.
  while (!kept.isEmpty() && kept.last().isEmpty()) kept.removeLast();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (present.contains(prefixes[i])) continue;
    kept.append(lines[i]);
    // Also catches repeats within `lines`: of two entries with the same key, only the first is
    // written.
    present.insert(prefixes[i]);
    changed = true;
  }
  // Trimming the trailing empty lines does not count as a change, so that alone never causes a
  // rewrite.
  if (!changed) co_return;
  const QString dir = sshDir();
  if (!QFileInfo::exists(dir)) {
    if (!QDir().mkpath(dir) || ::chmod(QFile::encodeName(dir).constData(), 0700) != 0) writeDenied(dir);
  }
  // When every line was dropped the file becomes empty; joining an empty list and adding the line
  // feed would leave a lone blank line.
  replaceContent(path, kept.isEmpty() ? QByteArray() : (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

}  // namespace quorindal
