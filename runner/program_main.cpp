#include "core/after_first_frame.h"
#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "core/freed_memory.h"
#include "core/ignoring_failure.h"
#include "core/process_privacy.h"
#include "core/support_folder.h"
#include "core/support_folder_lock.h"
#include "runner/app_delegate.h"
#include "runner/desktop_channel.h"
#include "runner/first_frame_trace.h"
#include "runner/main_app_window.h"
#include "runner/quit_signals.h"
#include "runner/vault_owner.h"
#include "runner/widget_map.h"
#include "runner/window_surface_prefault.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ui/app/app_boot.h"
#include "ui/app/deep_link_handler.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/preference_store.h"
#include "ui/app/provider_container.h"
#include "ui/integration/method_channel.h"
#include "ui/integration/single_instance.h"
#include "ui/shell/shell_root.h"
#include "ui/theme/font_registry.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QSessionManager>
#include <QTimer>

namespace {

// Starts the engine, then mounts the application root in the window; a failure other than a
// damaged vault file (which the engine survives and the root shows) ends the program.
QCoro::Task<void> start(quorindal::AppBoot& boot, QMainWindow& window) {
  try {
    QCoro::Task<void> booting = boot.boot();
    co_await std::move(booting);
    quorindal::StartTrace::step("engine made");
    auto* root = new quorindal::ShellRoot(*boot.container());
    quorindal::FirstFrameTrace::watch(root);
    window.setCentralWidget(root);
    // At once rather than from the layout's queued call: the window's first paint then holds the
    // first screen instead of an empty window painted once before it.
    root->show();
    quorindal::StartTrace::step("first screen built");
    // A restart (entering or leaving the demo): the old screens go before their container, the
    // new ones mount on the new container.
    QObject::connect(&boot, &quorindal::AppBoot::containerEnding, &window,
                     [&window] { delete window.takeCentralWidget(); });
    QObject::connect(&boot, &quorindal::AppBoot::containerReady, &window, [&boot, &window] {
      if (!window.centralWidget()) window.setCentralWidget(new quorindal::ShellRoot(*boot.container()));
    });
  } catch (const std::exception& error) {
    quorindal::diag(QStringLiteral("start-up failed: ") + quorindal::errorTypeName(error) + QStringLiteral(": ") +
                    QString::fromUtf8(error.what()));
    QCoreApplication::exit(1);
  }
}

}  // namespace

// The program, once the launcher (launcher.cpp) has loaded it: a launch it could not hand over
// at once by itself. `awaitFontconfigSetUp` (may be null) returns once the launcher's fontconfig
// set-up is done.
extern "C" __attribute__((visibility("default"))) int quorindalProgramMain(int argc, char** argv,
                                                                           void (*awaitFontconfigSetUp)()) {
  quorindal::StartTrace::step("program entered");
  // Before any secret is in memory: no core dump, and no other process of the user attaches.
  quorindal::keepProcessMemoryPrivate();

  // One Quorindal per user: a later launch hands its files (or none: "show yourself") to the
  // running one and ends, before it connects to the display.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QList<QUrl> files = quorindal::SingleInstance::filesOf(arguments, QDir::currentPath());
  quorindal::SingleInstance instance;
  quorindal::SingleInstance::Claim claim = instance.claim();
  if (claim == quorindal::SingleInstance::Claim::running && instance.forward(files)) return 0;
  // The vault is one process's, held for this process's life; a holder that did not answer
  // above (stopped, busy) is waited for rather than joined.
  quorindal::SupportFolderLock vaultLock(quorindal::supportFolderPath());
  switch (quorindal::claimVault(vaultLock, instance, claim != quorindal::SingleInstance::Claim::unavailable, files)) {
    case quorindal::VaultOwner::thisProcess:
      break;
    case quorindal::VaultOwner::handedOver:
      return 0;
    case quorindal::VaultOwner::busy:
      return 1;
  }
  // The holder ended meanwhile: this launch becomes the instance later launches hand over to.
  if (claim == quorindal::SingleInstance::Claim::running) claim = instance.claim();

  QApplication app(argc, argv);
  quorindal::StartTrace::step("application made");
  // What the first screen does not show waits until it is painted.
  quorindal::holdUntilFirstFrame();
  // Memory freed after the start, an unlock or a closed screen goes back to the system.
  quorindal::FreedMemoryReturner freedMemory;
  QApplication::setApplicationName("quorindal");
  QApplication::setApplicationDisplayName("Quorindal");
  QApplication::setApplicationVersion(QUORINDAL_VERSION);
  // Closing the window hides it or starts the quit flow: the library decides.
  QApplication::setQuitOnLastWindowClosed(false);
  // From the start: a SIGTERM that comes early is read once the event loop runs.
  quorindal::QuitSignals quitSignals;
  if (claim == quorindal::SingleInstance::Claim::first) instance.listen();

  quorindal::SettingsPreferenceStore preferences;
  // The window and the screens measure text from here on.
  if (awaitFontconfigSetUp) awaitFontconfigSetUp();
  quorindal::MainAppWindow window(preferences);
  const auto terminate = [] { QCoreApplication::exit(0); };
  quorindal::AppDelegate delegate(&window, terminate);
  quorindal::DesktopChannel::registerWith(quorindal::desktopChannel().runner(), delegate);
  window.show();
  quorindal::StartTrace::step("window shown");
  // The first frame's memory is mapped while the engine and the first screen are made.
  quorindal::prefaultWindowSurface(window);
  // Qt's font database is filled on a pool thread while the engine is made, rather than by the
  // first screen's first text. Not before the window is shown: showing it may fork a helper (the
  // accessibility bridge's D-Bus launcher), which a thread busy allocating meanwhile slows.
  quorindal::fillFontDatabaseMeanwhile();
  quorindal::WidgetMap::start(&window);

  int status = 0;
  {
    quorindal::AppBoot boot;
    boot.setMainWindow(&window);
    // A quit that cannot wait is confirmed in the library at once: this computer goes offline
    // (bounded), then the library answers and the program ends.
    delegate.setConfirmWithoutAsking([&boot] {
      quorindal::ProviderContainer* container = boot.container();
      if (!container || !container->isBuilt(quorindal::desktopLifecycleProvider)) {
        QCoreApplication::exit(0);
        return;
      }
      quorindal::ignoringFailure(container->read(quorindal::desktopLifecycleProvider)->confirmQuit(true));
    });
    QObject::connect(&quitSignals, &quorindal::QuitSignals::received, &delegate, [&delegate](int) {
      quorindal::QuitTrace::start();
      delegate.terminateWithoutAsking();
    });
    // A log-out: the library may ask when the session manager lets us; otherwise it cannot wait.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [&delegate](QSessionManager& manager) {
      if (quorindal::shouldTerminate(quorindal::DesktopChannel::shared()) == quorindal::TerminateReply::now) return;
      if (manager.allowsInteraction()) {
        manager.cancel();
        delegate.applicationShouldTerminate();
      } else {
        delegate.terminateWithoutAsking();
      }
    });
    // The first launch's own files, then those of later launches, wait in the boot's queue until
    // the root takes them.
    quorindal::DeepLinkHandler links(boot.fileOpens());
    links.attach(files, &instance, &quorindal::SingleInstance::filesOpened);
    QObject::connect(&instance, &quorindal::SingleInstance::launched, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    // Started from the event loop, so that a failure can end it.
    QTimer::singleShot(0, &boot, [&boot, &window] { start(boot, window); });
    status = app.exec();
    quorindal::QuitTrace::step("event loop ended");
    window.saveFrame();
    window.hide();
    // The screens go before the state they show, and their sessions with them.
    delete window.takeCentralWidget();
    quorindal::QuitTrace::step("screens gone");
  }
  // Then the engine: its sessions let their connections go. Each ends on its own thread;
  // bounded, so that none still says goodbye while the process tears the crypto libraries down.
  quorindal::AppBoot::releaseRealServices();
  // What the sessions let go with deleteLater (their transports, which hold the SSH threads)
  // would wait for an event loop that has ended: deleted now, so their threads can end.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  quorindal::QuitTrace::step("engine gone");
  const bool ended = quorindal::SshIoThread::waitForAll(std::chrono::milliseconds(500));
  quorindal::QuitTrace::step(ended ? "ssh threads ended" : "ssh threads still running");
  return status;
}
