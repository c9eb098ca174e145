#include "support/ssh_key_tools.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace quorindal::test {

ToolRun runTool(const QString& program, const QStringList& args, const QByteArray& input) {
  QProcess process;
  process.start(program, args);
  ToolRun run;
  if (!process.waitForStarted(5000)) return run;
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

void writePrivateFile(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write key file");
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(text.toUtf8());
}

QString readText(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

KeygenKey makeKeygenKey(const QTemporaryDir& dir, const QString& name, const QStringList& extraArgs,
                        const QString& comment, const QString& passphrase) {
  KeygenKey key;
  key.path = dir.filePath(name);
  const ToolRun run =
      runTool("ssh-keygen", QStringList{"-q", "-f", key.path, "-C", comment, "-N", passphrase} + extraArgs);
  if (run.exitCode != 0) throw std::runtime_error(("ssh-keygen failed: " + run.err).toStdString());
  key.privateText = readText(key.path);
  key.publicLine = readText(key.path + ".pub").trimmed();
  key.fingerprint = keygenFingerprint(key.path + ".pub");
  return key;
}

QString keygenFingerprint(const QString& path) {
  const ToolRun run = runTool("ssh-keygen", {"-lf", path});
  if (run.exitCode != 0) return {};
  return run.out.section(' ', 1, 1);
}

QString typeAndKey(const QString& publicLine) { return publicLine.section(' ', 0, 1); }

}  // namespace quorindal::test
