#pragma once

// A window with the application's state under it, as the root provides it: a real vault, a
// session manager that opens sessions with terminals, the providers, the English catalogue,
// and motion reduced so that every transition ends at once.

#include "core/connection_log_impl.h"
#include "engine/engine_services.h"
#include "l10n/localization_scope.h"
#include "shell_support.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/fake_session_manager.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/shell/shell_navigation.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"
#include "vault/vault_items.h"

#include <QVBoxLayout>

namespace quorindal::test {

class ShellState {
 public:
  // `more` adds or replaces providers (a release fetcher …).
  explicit ShellState(std::shared_ptr<EngineServices> engine = nullptr, QList<ProviderContainer::Override> more = {}) {
    runTask(log.init());
    if (!engine) {
      engine = std::make_shared<EngineServices>();
      engine->vault = vaults.vault.get();
      engine->sessions = &manager;
      engine->connectionLog = &log;
    }
    container = std::make_unique<ProviderContainer>(
        QList<ProviderContainer::Override>{
            ProviderContainer::overrideWithValue(engineProvider, engine),
            ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                                 std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
            ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&vaults.clock, [](auto*) {})),
            // The terminal screens' key-bar catalogue, which this device's settings need.
            ProviderContainer::overrideWithValue(keyBarCodecProvider,
                                                 std::shared_ptr<KeyBarCodec>(new FakeKeyBarCodec)),
        } +
        more);
  }

  NavController& nav() { return *container->read(navProvider); }
  std::optional<QString> shown() { return shownSessionId(nav().current()); }
  VaultRepository& vault() { return *vaults.vault; }
  HostItemPtr addHost(const QString& id, HostItem::Fields fields) {
    auto item = host(id, std::move(fields));
    runTask(vault().upsert(item));
    return vault().byId<HostItem>(id);
  }
  // A session the manager lists, with a real terminal model.
  std::shared_ptr<SessionWithTerminal> open(const QString& id, std::optional<QString> hostId = std::nullopt,
                                            const QString& title = {}) {
    auto s = session(id, std::move(hostId), title);
    manager.add(s);
    return s;
  }

  VaultHarness vaults;
  ConnectionLogImpl log{vaults.dir.filePath("connection_log.json"), vaults.clock};
  FakePreferenceStore prefs;
  FakeSessionManager manager;
  std::unique_ptr<ProviderContainer> container;
};

// A shown window under the state's scope, English texts, reduced motion.
class ShellWindow : public TestWindow {
 public:
  ShellWindow(ProviderContainer& container, QSize size) : TestWindow(size) {
    ProviderScope::install(this, container);
    LocalizationScope::install(this, english());
    Vo vo = Vo::of(this);
    vo.motion.reduced = true;
    VoThemeScope::install(this, vo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  ~ShellWindow() override { VoToasts::dismiss(); }

  template <class W>
  W* put(W* widget) {
    layout()->addWidget(widget);
    widget->show();
    QCoreApplication::processEvents();
    return widget;
  }
  VoModalRoute* route() const {
    const auto routes = VoModalRoute::openRoutes(this);
    return routes.isEmpty() ? nullptr : routes.last();
  }
  QString toast() const {
    QWidget* shown = VoToasts::current();
    auto* view = qobject_cast<VoToastView*>(shown);
    return view ? view->message() : QString();
  }
  static const AppLocalizations& english() {
    static const AppLocalizationsEn catalogue;
    return catalogue;
  }
};

}  // namespace quorindal::test
