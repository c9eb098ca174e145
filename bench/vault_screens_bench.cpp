// The vault screens over a real vault of 10,000 records, in the window's root as the application
// mounts it, driven as a person would (offscreen):
//
// - BM_UnlockToFirstShellFrame: from the click on "Unlock" to the first paint of the shell.
//   Counters: total_ms (median of the iterations), argon2id_ms (the key derivation alone, with
//   the vault's own parameters, median of as many runs), above_kdf_ms (their difference) and
//   vault_unlocked_ms (from the click to the vault's own unlocked status) and
//   shell_after_unlocked_ms (the rest: the root choosing the shell, building and painting it).
// - BM_ImportThroughDialog: an export of 10,000 records imported into an empty vault through the
//   import dialog, from the click on "Import" to the toast that reports the count (seconds).

#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "core/crypto/kdf.h"
#include "core/no_local_authentication.h"
#include "engine/engine_recovery_actions.h"
#include "engine/engine_services.h"
#include "support/fake_quick_unlock_store.h"
#include "ui/app/app_root.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/fake_session_manager.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/integration/file_dialogs.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/shell_root.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/vault_items.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

// Under callgrind (--instr-atstart=no) only the steps from the click to the frame are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUORINDAL_COUNT_FROM_HERE() CALLGRIND_START_INSTRUMENTATION
#define QUORINDAL_COUNT_TO_HERE() CALLGRIND_STOP_INSTRUMENTATION
#else
#define QUORINDAL_COUNT_FROM_HERE()
#define QUORINDAL_COUNT_TO_HERE()
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorindal::bench {
namespace {

constexpr int kRecords = 10000;
const QString kPassword = QStringLiteral("bench master password");
const QString kPassphrase = QStringLiteral("bench export passphrase");

HostItemPtr benchHost(const QString& id, int n) {
  return std::make_shared<const HostItem>(
      id, Timestamp::now(),
      HostItem::Fields{.label = QStringLiteral("server-%1.prod.example.com").arg(n),
                       .address = QStringLiteral("10.%1.%2.%3").arg(n / 65536).arg((n / 256) % 256).arg(n % 256),
                       .port = 22,
                       .username = QStringLiteral("deploy"),
                       .tags = {QStringLiteral("prod"), QStringLiteral("web")}});
}

// Serves the event loop until `done` holds; throws after a minute, naming `step`. It sleeps between events as
// the application's loop does: a loop spinning meanwhile would take a core from the key
// derivation and the threads opening the records.
void until(const char* step, const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  QTimer tick;  // wakes the wait now and then, to look at the time
  tick.start(20);
  while (!done()) {
    if (timer.elapsed() > 60000) throw std::runtime_error(std::string("the screen never got there: ") + step);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

// Answers the file picker with one path.
class AnsweringDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget*, QStringList) override {
    std::optional<QString> given = path;  // co_return moves from an lvalue
    co_return given;
  }
  QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget*, QString, QString) override { co_return std::nullopt; }
  QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, std::optional<QString>) override {
    co_return std::nullopt;
  }
  QString path;
};

// Notes the time of the shell's first paint after `arm`.
class FirstShellPaint : public QObject {
 public:
  void arm() {
    painted.reset();
    timer.start();
  }
  std::optional<qint64> painted;
  QElapsedTimer timer;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted && event->type() == QEvent::Paint && qobject_cast<AdaptiveShell*>(watched)) {
      painted = timer.nsecsElapsed();
    }
    return false;
  }
};

// A real vault in a temporary folder and the window's root over it.
struct Root {
  Root() {
    widgetApplication();
    store = std::make_unique<FileVaultStore>(dir.path());
    vault = std::make_unique<LocalVault>("bench", quickUnlock, "unlock", *store, Clock::system());
    run(vault->init());
    run(vault->create(kPassword));
    recovery = std::make_unique<EngineRecoveryActions>(*vault);
    run(log.init());
    services->vault = vault.get();
    services->sessions = &manager;
    services->connectionLog = &log;
    services->recovery = recovery.get();
    services->vaultLoadFailure = &vault->loadFailure();
  }
  void mount() {
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider, services),
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
        ProviderContainer::overrideWithValue(keyBarCodecProvider,
                                             std::shared_ptr<KeyBarCodec>(new test::FakeKeyBarCodec)),
        ProviderContainer::overrideWithValue(fileDialogsProvider, std::shared_ptr<FileDialogs>(&dialogs, [](auto*) {})),
        // A vault open when the window comes up is covered by the app lock until the person
        // proves who they are (PAM here): its controls would take no click.
        ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                             std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication)),
    });
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    // Motion reduced: no transition stands between the click and the frame.
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShellRoot(*container));
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    QCoreApplication::processEvents();
  }
  ~Root() {
    VoToasts::dismiss();
    window.reset();
    QCoreApplication::processEvents();
    container.reset();
  }

  std::optional<RootScreen> screen() const { return window->findChild<AppRoot*>()->screen(); }
  template <class T>
  T* find(const char* name) const {
    for (T* found : window->findChildren<T*>(QString::fromLatin1(name))) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }
  void type(const char* field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    if (!input) throw std::runtime_error(field);
    input->editor()->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(input->editor())) line->clear();
    QTest::keyClicks(input->editor(), text);
  }
  void click(const char* control) const {
    auto* target = find<VoInteractive>(control);
    if (!target) throw std::runtime_error(control);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
  QString toast() const {
    auto* view = dynamic_cast<VoToastView*>(VoToasts::current());
    return view ? view->message() : QString();
  }

  QTemporaryDir dir;
  test::FakeQuickUnlockStore quickUnlock;
  std::unique_ptr<FileVaultStore> store;
  std::unique_ptr<LocalVault> vault;
  std::unique_ptr<EngineRecoveryActions> recovery;
  ConnectionLogImpl log{dir.filePath("connection_log.json"), Clock::system()};
  test::FakeSessionManager manager;
  test::FakePreferenceStore prefs;
  AnsweringDialogs dialogs;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> window;
};

QCoro::Task<void> deriveOnce(QByteArray salt, KdfParams kdf) {
  QCoro::Task<MasterKeys> deriving = deriveMasterKeys(std::move(salt), kPassword, std::move(kdf));
  const MasterKeys keys = co_await std::move(deriving);
  benchmark::DoNotOptimize(&keys);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

void BM_UnlockToFirstShellFrame(benchmark::State& state) {
  Root root;
  QList<VaultItemPtr> hosts;
  for (int n = 0; n < kRecords; ++n) hosts.append(benchHost(root.vault->newId(), n));
  run(root.vault->putAll(hosts));
  const VaultDocument document = *root.vault->document();
  run(root.vault->lock());
  FirstShellPaint paints;
  // When the vault reports itself unlocked: what comes after is the root's and the shell's.
  // Connected before the root is mounted, so it is told before the root builds the shell.
  std::optional<qint64> unlockedAt;
  QObject::connect(&root.vault->status(), &NotifierSignals::changed, &paints, [&] {
    if (!unlockedAt && root.vault->status().value() == VaultStatus::unlocked) unlockedAt = paints.timer.nsecsElapsed();
  });
  root.mount();
  qApp->installEventFilter(&paints);

  std::vector<double> total;
  std::vector<double> vaultOpen;
  for (auto _ : state) {
    until("the unlock screen",
          [&] { return root.screen() == RootScreen::unlock && root.find<VoTextField>("unlock-password"); });
    root.type("unlock-password", kPassword);
    unlockedAt.reset();
    paints.arm();
    QUORINDAL_COUNT_FROM_HERE();
    root.click("unlock-submit");
    until("the shell painted", [&] { return paints.painted.has_value(); });
    QUORINDAL_COUNT_TO_HERE();
    const double ms = *paints.painted / 1e6;
    total.push_back(ms);
    vaultOpen.push_back(unlockedAt ? *unlockedAt / 1e6 : 0);
    state.SetIterationTime(ms / 1000);
    run(root.vault->lock());
    // The application's event loop deletes the shell the lock replaced; processEvents alone
    // would leave it (hidden, still following the vault) for every later unlock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!root.window->findChildren<AdaptiveShell*>().isEmpty()) throw std::runtime_error("a locked shell stayed");
  }
  qApp->removeEventFilter(&paints);

  std::vector<double> kdf;
  for (std::size_t i = 0; i < total.size(); ++i) {
    QElapsedTimer timer;
    timer.start();
    run(deriveOnce(QByteArray::fromBase64(document.kdfSalt.toLatin1()), document.kdf));
    kdf.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["total_ms"] = median(total);
  state.counters["argon2id_ms"] = median(kdf);
  state.counters["above_kdf_ms"] = median(total) - median(kdf);
  state.counters["vault_unlocked_ms"] = median(vaultOpen);
  state.counters["shell_after_unlocked_ms"] = median(total) - median(vaultOpen);
}
BENCHMARK(BM_UnlockToFirstShellFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportThroughDialog(benchmark::State& state) {
  QTemporaryDir files;
  const QString exported = files.filePath("quorindal-bench.qd");
  {
    Root source;
    QList<VaultItemPtr> hosts;
    for (int n = 0; n < kRecords; ++n) hosts.append(benchHost(source.vault->newId(), n));
    run(source.vault->putAll(hosts));
    QFile file(exported);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("no export file");
    file.write(run(source.vault->exportEncrypted(kPassphrase)));
  }
  for (auto _ : state) {
    Root root;  // an empty unlocked vault each time
    root.dialogs.path = exported;
    root.mount();
    root.container->read(navProvider)->openVault();
    until("the import button", [&] { return root.find<VoInteractive>("import-encrypted") != nullptr; });
    root.click("import-encrypted");
    until("the import dialog", [&] { return root.find<VoTextField>("import-passphrase") != nullptr; });
    root.click("transfer-choose-file");
    until("the chosen file named", [&] {
      const auto* line = root.find<VoText>("transfer-file-line");
      return line && line->text().startsWith(QStringLiteral("File: "));
    });
    root.type("import-passphrase", kPassphrase);
    QElapsedTimer timer;
    timer.start();
    root.click("import-submit");
    until("the count of imported records", [&] { return root.toast().endsWith(QStringLiteral(" items imported")); });
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    if (root.vault->all(VaultItemType::host).size() != kRecords) throw std::runtime_error("records missing");
  }
}
BENCHMARK(BM_ImportThroughDialog)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorindal::bench
