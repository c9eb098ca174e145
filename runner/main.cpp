#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ui/app/app_boot.h"
#include "ui/app/deep_link_handler.h"
#include "ui/integration/single_instance.h"
#include "ui/shell/shell_root.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTimer>

namespace {

// Starts the engine, then mounts the application root in the window; a failure other than a
// damaged vault file (which the engine survives and the root shows) ends the program.
QCoro::Task<void> start(quorindal::AppBoot& boot, QMainWindow& window) {
  try {
    QCoro::Task<void> booting = boot.boot();
    co_await std::move(booting);
    window.setCentralWidget(new quorindal::ShellRoot(*boot.container()));
  } catch (const std::exception& error) {
    quorindal::diag(QStringLiteral("start-up failed: ") + quorindal::errorTypeName(error) + QStringLiteral(": ") +
                    QString::fromUtf8(error.what()));
    QCoreApplication::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("quorindal");
  QApplication::setApplicationDisplayName("Quorindal");
  QApplication::setApplicationVersion(QUORINDAL_VERSION);

  // One Quorindal per user: a later launch hands its files to the running one and ends.
  const QList<QUrl> files = quorindal::SingleInstance::filesOf(QApplication::arguments().mid(1), QDir::currentPath());
  quorindal::SingleInstance instance;
  const quorindal::SingleInstance::Claim claim = instance.claim();
  if (claim == quorindal::SingleInstance::Claim::running && (files.isEmpty() || instance.forward(files))) return 0;
  if (claim == quorindal::SingleInstance::Claim::first) instance.listen();

  // The application root mounts here once the engine runs; until then the window is bare.
  QMainWindow window;
  window.setWindowTitle("Quorindal");
  window.resize(1280, 800);
  window.show();

  int status = 0;
  {
    quorindal::AppBoot boot;
    // The first launch's own files, then those of later launches, wait in the boot's queue until
    // the root takes them.
    quorindal::DeepLinkHandler links(boot.fileOpens());
    links.attach(files, &instance, &quorindal::SingleInstance::filesOpened);
    // Started from the event loop, so that a failure can end it.
    QTimer::singleShot(0, &boot, [&boot, &window] { start(boot, window); });
    status = app.exec();
  }
  // Each SSH connection ends on its own thread once let go; bounded, so that none still says
  // goodbye while the process tears the crypto libraries down.
  quorindal::SshIoThread::waitForAll(std::chrono::seconds(2));
  return status;
}
