#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ui/app/app_boot.h"
#include "ui/shell/shell_root.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace {

// Starts the engine and shows the shell in the window; a failure other than a damaged vault
// file (which the engine survives) ends the program.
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

  // The shell mounts here once the engine runs; until then the window is bare.
  QMainWindow window;
  window.setWindowTitle("Quorindal");
  window.resize(1280, 800);
  window.show();

  int status = 0;
  {
    quorindal::AppBoot boot;
    // Started from the event loop, so that a failure can end it.
    QTimer::singleShot(0, &boot, [&boot, &window] { start(boot, window); });
    status = app.exec();
  }
  // Each SSH connection ends on its own thread once let go; bounded, so that none still says
  // goodbye while the process tears the crypto libraries down.
  quorindal::SshIoThread::waitForAll(std::chrono::seconds(2));
  return status;
}
