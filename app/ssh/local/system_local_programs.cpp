#include "ssh/local/system_local_programs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <QCoroProcess>
#include <QCoroSignal>

#include <memory>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// A copy of this program's own folder must prove it runs before it is used.
constexpr auto kBundledCheckLimit = 3s;

struct Finished {
  int exitCode;
  QByteArray standardOutput;
  QByteArray standardError;
};

// Lets a process go without waiting for it: one still running is killed and deleted once it
// ended, as QProcess's own destructor would wait for it on the UI thread.
struct LetGo {
  void operator()(QProcess* process) const {
    if (process->state() == QProcess::NotRunning) {
      delete process;
      return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // One that never starts ends without `finished`.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) process->deleteLater();
    });
    process->kill();
  }
};

// None when the program did not start, crashed or did not end within `limit`.
QCoro::Task<std::optional<Finished>> runProcess(QString program, QStringList args,
                                                std::map<QString, QString> environment,
                                                std::chrono::milliseconds limit) {
  const std::unique_ptr<QProcess, LetGo> owned(new QProcess);
  QProcess& process = *owned;
  QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) processEnvironment.insert(name, value);
  process.setProcessEnvironment(processEnvironment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProgram(program);
  process.setArguments(args);
  process.start();
  // A program that cannot start leaves Starting without ever sending `started`.
  if (process.state() == QProcess::Starting) {
    auto starting = qCoro(&process, &QProcess::stateChanged, limit);
    co_await std::move(starting);
  }
  if (process.error() == QProcess::FailedToStart || process.state() == QProcess::Starting) co_return std::nullopt;
  if (process.state() == QProcess::Running) {
    auto finishing = qCoro(process).waitForFinished(limit);
    if (!co_await std::move(finishing)) co_return std::nullopt;  // killed as it is let go
  }
  if (process.exitStatus() != QProcess::NormalExit) co_return std::nullopt;
  co_return Finished{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList searchFolders() {
  QStringList folders;
  const QString path = qEnvironmentVariable("PATH");
  for (const QString& folder : path.split(u':')) {
    if (!folder.isEmpty() && !folders.contains(folder)) folders.append(folder);
  }
  for (const char* usual : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"}) {
    const QString folder = QString::fromLatin1(usual);
    if (!folders.contains(folder)) folders.append(folder);
  }
  return folders;
}

}  // namespace

QCoro::Task<LocalRunResult> SystemLocalPrograms::run(QString program, QStringList args,
                                                     std::map<QString, QString> environment) {
  auto running = runProcess(std::move(program), std::move(args), std::move(environment), runLimit_);
  const std::optional<Finished> finished = co_await std::move(running);
  if (!finished) co_return LocalRunResult{};
  co_return LocalRunResult{finished->exitCode, QString::fromUtf8(finished->standardOutput)};
}

QCoro::Task<std::optional<QString>> SystemLocalPrograms::findExecutable(QString name) {
  for (const QString& folder : searchFolders()) {
    const QString candidate = folder + u'/' + name;
    if (QFileInfo::exists(candidate)) co_return candidate;
  }
  const QString bundled = QCoreApplication::applicationDirPath() + u'/' + name;
  if (QFileInfo::exists(bundled)) {
    auto checking = runProcess(bundled, {QStringLiteral("-V")}, {}, kBundledCheckLimit);
    const std::optional<Finished> check = co_await std::move(checking);
    if (check && check->exitCode == 0) co_return bundled;
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SystemLocalPrograms::versionLine(QString program) {
  for (const char* flag : {"-v", "-V", "--version"}) {
    auto running = runProcess(program, {QString::fromLatin1(flag)}, {}, runLimit_);
    const std::optional<Finished> finished = co_await std::move(running);
    if (!finished) continue;
    const QString text = QString::fromUtf8(finished->standardOutput + finished->standardError).trimmed();
    if (!text.isEmpty()) co_return text.section(u'\n', 0, 0).trimmed();
  }
  co_return std::nullopt;
}

}  // namespace quorindal
