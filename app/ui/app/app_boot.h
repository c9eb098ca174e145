#pragma once

// The library's start: builds the real engine once per process, puts its bundle into a new state
// container, and forwards the windows' pause and resume to the engine. Screens mount on the
// container once they exist.

#include "engine/engine.h"
#include "engine/engine_services.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorindal {

class PreferenceStore;
class ProviderContainer;
class VaultFileOpens;
class WindowLifecycle;

class AppBoot : public QObject {
  Q_OBJECT

 public:
  explicit AppBoot(QObject* parent = nullptr);
  ~AppBoot() override;

  // The real bundle: Engine::bootstrap in the system's language at the first call, the same
  // bundle at every later one.
  static QCoro::Task<std::shared_ptr<EngineServices>> realServices();
  // Lets the real bundle go, at the program's end once its containers went: the engine ends with
  // the last holder, its sessions let their connections go, and their threads end.
  static void releaseRealServices();

  // Builds a new container: over a fresh demo engine while this device's "demo_mode" flag is
  // set, else over the real bundle. Throws what the bootstrap threw. The container's
  // appRestartProvider runs this again on the next turn of the event loop.
  QCoro::Task<void> boot();
  // The same over a given bundle: the container's engine provider yields it. The states that
  // must follow the sessions from the start (remembered sessions, notice sources) are built
  // at once when the bundle has a vault and a session manager.
  void bootWith(std::shared_ptr<EngineServices> services);

  // The program's main window: each container's desktop lifecycle works on it (tray, close,
  // quit flow) and is installed as the container is made. Without one, none is installed.
  void setMainWindow(QWidget* window) { window_ = window; }
  // This device's preference store (the demo flag, and the base of the demo's own store); a
  // store of the support folder without one. It serves every container.
  void setPreferenceStore(std::shared_ptr<PreferenceStore> store);
  // The clock of the demo engine's pauses; the system's without one.
  void setDemoClock(Clock* clock) { demoClock_ = clock; }
  bool inDemo() const { return inDemo_; }
  // Overrides added to every container after the boot's own (tests: a clock, dialogs).
  void setExtraOverrides(QList<ProviderContainer::Override> overrides) { extra_ = std::move(overrides); }

 Q_SIGNALS:
  // A restart: the screens of the container about to go must go first, and the new container
  // is ready for new ones.
  void containerEnding();
  void containerReady();

 public:
  // None before the first boot.
  ProviderContainer* container() const { return container_.get(); }
  WindowLifecycle& lifecycle() { return *lifecycle_; }
  // The export files opened by the system, for the whole process: every container gets it.
  VaultFileOpens& fileOpens() { return *fileOpens_; }

 private:
  void pause();
  void resume();
  void install(std::shared_ptr<EngineServices> services, bool demo);
  QCoro::Task<void> restart();
  QCoro::Task<void> leaveDemo();
  PreferenceStore& preferences();

  std::unique_ptr<WindowLifecycle> lifecycle_;
  std::shared_ptr<VaultFileOpens> fileOpens_;
  std::shared_ptr<EngineServices> services_;
  std::unique_ptr<ProviderContainer> container_;
  QPointer<QWidget> window_;
  std::shared_ptr<PreferenceStore> preferences_;
  Clock* demoClock_ = nullptr;
  bool inDemo_ = false;
  QMetaObject::Connection demoExit_;
  QList<ProviderContainer::Override> extra_;
};

}  // namespace quorindal
