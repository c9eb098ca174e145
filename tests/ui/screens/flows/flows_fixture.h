#pragma once

#include "core/no_local_authentication.h"
#include "ui/app/local_auth_gate.h"

// The application root in a shown window over a real vault in a temporary support folder, driven
// as a person would: typing into fields, clicking buttons, pressing keys. File dialogs answer
// from the test.

#include "core/connection_log_impl.h"
#include "engine/engine_services.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_root.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/fake_session_manager.h"
#include "ui/app/provider_container.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/vault_file_opens_provider.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/vault/vault_fixture.h"
#include "ui/shell/shell_root.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"
#include "vault/vault_export_file.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorindal::test {

// Dialogs that answer with what the test put in: a path to open, a path to save to, or none.
class FakeFileDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget*, QStringList extensions) override {
    offeredExtensions = extensions;
    std::optional<QString> given = openAnswer;  // co_return moves from an lvalue
    co_return given;
  }
  QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget*, QString suggestedName, QString mimeType) override {
    suggested = suggestedName;
    suggestedMime = mimeType;
    if (!saveFolder) co_return std::nullopt;
    co_return *saveFolder + QLatin1Char('/') + suggestedName;
  }
  QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, std::optional<QString> suggested) override {
    suggestedFolder = suggested;
    std::optional<QString> given = folderAnswer;
    co_return given;
  }

  std::optional<QString> openAnswer;
  std::optional<QString> saveFolder;  // none: the user cancels
  QStringList offeredExtensions;
  QString suggested;
  QString suggestedMime;
  std::optional<QString> folderAnswer;  // none: the user cancels
  std::optional<QString> suggestedFolder;
};

// Waits, serving the event loop, until `done` holds; false after `limitMs`.
inline bool eventually(const std::function<bool()>& done, int limitMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// The window's root as the application mounts it: the first-run and unlock screens, then the shell,
// whose vault destination is the vault page.
struct RootHarness {
  explicit RootHarness(VaultFixture& vaults) : vaults(vaults) {
    runTask(log.init());
    services->vault = vaults.vault.get();
    services->sessions = &manager;
    services->connectionLog = &log;
    services->recovery = vaults.recovery.get();
    services->vaultLoadFailure = &vaults.vault->loadFailure();
    services->setVaultFileAside = [&vaults] { return vaults.vault->setDamagedFileAside(); };
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider, services),
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
        ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&vaults.clock, [](auto*) {})),
        ProviderContainer::overrideWithValue(fileDialogsProvider, std::shared_ptr<FileDialogs>(&dialogs, [](auto*) {})),
        ProviderContainer::overrideWithValue(vaultFileOpensProvider,
                                             std::shared_ptr<VaultFileOpens>(&opens, [](auto*) {})),
        ProviderContainer::overrideWithValue(keyBarCodecProvider, std::shared_ptr<KeyBarCodec>(new FakeKeyBarCodec)),
        // The vault starts unlocked here without the user proving who they are, which would
        // cover the window with the app lock on a machine with PAM; its own tests drive it.
        ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                             std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication)),
    });
    window = std::make_unique<TestWindow>(QSize(900, 760));
    // Motion reduced: every transition ends at once.
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShellRoot(*container));
    QApplication::processEvents();
  }
  ~RootHarness() {
    VoToasts::dismiss();
    window.reset();
    QApplication::processEvents();
  }

  AppRoot* root() const { return window->findChild<AppRoot*>(); }
  // The vault page, reached through the shell's rail.
  void openVaultPage() const {
    ASSERT_EQ(screen(), RootScreen::shell);
    click("rail-vault");
    ASSERT_TRUE(eventually([&] { return find("vault-screen") != nullptr; }));
  }
  std::optional<RootScreen> screen() const { return root()->screen(); }

  template <class T = QWidget>
  T* find(const QString& name) const {
    // The newest open dialog first: its controls take the names of the page's too.
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if ((*it)->isClosing()) continue;
      if (T* found = (*it)->findChild<T*>(name)) return found;
    }
    for (T* found : window->findChildren<T*>(name)) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }
  void type(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->editor()->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(input->editor())) line->clear();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(input->editor())) lines->clear();
    // Line by line: Return ends each line, as on a keyboard.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(input->editor(), Qt::Key_Return);
      QTest::keyClicks(input->editor(), lines[i]);
    }
  }
  void press(const QString& field, int key) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    QTest::keyClick(input->editor(), Qt::Key(key));
  }
  void click(const QString& control) const {
    auto* target = find<VoInteractive>(control);
    ASSERT_NE(target, nullptr) << control.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
  // Escape where the keyboard focus is, as a person presses it.
  void escape() const {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window.get(), Qt::Key_Escape);
  }
  QString errorOf(const QString& field) const {
    auto* input = find<VoTextField>(field);
    if (!input) return QStringLiteral("<no field>");
    for (VoText* text : input->findChildren<VoText*>()) {
      if (text->isVisible() && text->style().color == Vo::of(input).colors.danger) return text->text();
    }
    return QString();
  }
  QString toast() const {
    auto* view = dynamic_cast<VoToastView*>(VoToasts::current());
    return view ? view->message() : QString();
  }
  bool hasDialog(const QString& name) const { return find<QWidget>(name) != nullptr; }

  // A picture of the window under `theme` ("light" or "dark").
  void shoot(const QString& name) const {
    for (const QString& brightness : {QStringLiteral("light"), QStringLiteral("dark")}) {
      const bool dark = brightness == QLatin1String("dark");
      VoColors colors = appThemes().first();
      for (const VoColors& candidate : appThemes()) {
        if (candidate.isDark() == dark) {
          colors = candidate;
          break;
        }
      }
      VoThemeScope::install(window.get(),
                            buildAppTheme(colors, VoDensity::desktop, true, true, VoType().fontFamily).vo);
      QApplication::processEvents();
      QImage image(window->size(), QImage::Format_ARGB32);
      window->render(&image);
      QDir().mkpath("/tmp/quorindal-vault-shots");
      image.save("/tmp/quorindal-vault-shots/" + name + "-" + brightness + ".png");
    }
  }

  VaultFixture& vaults;
  ConnectionLogImpl log{vaults.dir.filePath("connection_log.json"), vaults.clock};
  FakeSessionManager manager;
  FakePreferenceStore prefs;
  FakeFileDialogs dialogs;
  VaultFileOpens opens;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
};

}  // namespace quorindal::test
