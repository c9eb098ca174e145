#include "support/private_multiplexer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

namespace quorindal::test {
namespace {

void restore(const char* name, const QByteArray& old) {
  if (old.isNull()) {
    qunsetenv(name);
  } else {
    qputenv(name, old);
  }
}

QString runQuietly(const QString& program, const QStringList& args) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args);
  process.waitForFinished(5000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

PrivateMultiplexer::PrivateMultiplexer() : oldTmuxDir_(qgetenv("TMUX_TMPDIR")), oldScreenDir_(qgetenv("SCREENDIR")) {
  QDir().mkpath(tmuxFolder());
  QDir().mkpath(screenFolder());
  // screen refuses a socket folder that others may read.
  QFile::setPermissions(screenFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("TMUX_TMPDIR", tmuxFolder().toLocal8Bit());
  qputenv("SCREENDIR", screenFolder().toLocal8Bit());
}

PrivateMultiplexer::~PrivateMultiplexer() {
  // TMUX_TMPDIR: every socket of this folder, the engine's "quorindal" among them.
  const QString socketFolder = tmuxFolder() + QStringLiteral("/tmux-") + QString::number(::getuid());
  for (const QString& socket : QDir(socketFolder).entryList(QDir::System | QDir::Files)) {
    runQuietly(QStringLiteral("tmux"),
               {QStringLiteral("-S"), socketFolder + u'/' + socket, QStringLiteral("kill-server")});
  }
  static const QRegularExpression kScreenSession(QStringLiteral("^\\s*(\\d+\\.\\S+)\\s"),
                                                 QRegularExpression::MultilineOption);
  const QString sessions = runQuietly(QStringLiteral("screen"), {QStringLiteral("-ls")});
  for (auto it = kScreenSession.globalMatch(sessions); it.hasNext();) {
    runQuietly(QStringLiteral("screen"),
               {QStringLiteral("-S"), it.next().captured(1), QStringLiteral("-X"), QStringLiteral("quit")});
  }
  restore("TMUX_TMPDIR", oldTmuxDir_);
  restore("SCREENDIR", oldScreenDir_);
}

}  // namespace quorindal::test
