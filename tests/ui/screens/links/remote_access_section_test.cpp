// The remote access block of the settings: what it shows for each state it follows (without a
// window), then in a shown window over the real device settings, where the switches write them
// and the buttons copy the commands this system needs.

#include "ui/screens/links/remote_access_section.h"
#include "l10n/app_localizations.h"
#include "support/fake_remote_access.h"
#include "ui/app/desktop_harness.h"
#include "ui/app/device_settings.h"
#include "ui/screens/account/fake_account_service.h"
#include "ui/screens/account/second_factor.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Covers the settings block in two layers. Tables first check remoteAccessStateText and
// describeRemoteAccess, which turn plain values into a note and a set of visible parts. The
// fixture then mounts a RemoteAccessSection over an engine that points at a fake account, remote
// access and local share. Tests change those fakes and read the widgets; clicks come back as
// recorded calls, clipboard text or changed device settings.
const AppLocalizationsEn sectionEn;
const AppLocalizationsFr sectionFr;

// The defaults describe a computer where all is well for sharing: tmux present and no error. The
// error is a vault code such as "local_write_denied".
LocalShareInfo shareOf(LocalShareState state, ActivePersistence multiplexer = ActivePersistence::tmux,
                       std::optional<QString> error = std::nullopt) {
  LocalShareInfo info;
  info.state = state;
  info.multiplexer = multiplexer;
  info.error = std::move(error);
  return info;
}

TEST(RemoteAccessSectionModel, StateNotesInBothLanguages) {
  using S = RemoteAccessState;
  struct Case {
    S state;
    // Told only while listening and above zero: 0 adds nothing, 1 takes the singular and 3 the
    // plural.
    int sessions;
    // The code the relay closed with. Without one, retrying says only that the relay is
    // unreachable.
    std::optional<int> code;
    const char* english;
    const char* french;
  };
  const QList<Case> cases = {
      {S::listening, 0, {}, "Reachable from your devices.", "Joignable depuis vos appareils."},
      {S::listening,
       1,
       {},
       "Reachable from your devices · 1 session in progress",
       "Joignable depuis vos appareils · 1 session en cours"},
      {S::listening,
       3,
       {},
       "Reachable from your devices · 3 sessions in progress",
       "Joignable depuis vos appareils · 3 sessions en cours"},
      {S::connecting, 0, {}, "Connecting to the relay…", "Connexion au relais…"},
      {S::off, 0, {}, "Connecting to the relay…", "Connexion au relais…"},
      {S::retrying,
       0,
       {},
       "Relay unreachable, trying again shortly.",
       "Relais injoignable, nouvel essai dans un instant."},
      {S::retrying, 0, 4001, "The relay closed the connection (code 4001), trying again shortly.",
       "Le relais a fermé la connexion (code 4001), nouvel essai dans un instant."},
      {S::unavailable, 0, {}, "Relay unavailable for now.", "Relais indisponible pour le moment."},
      {S::totpRequired, 0, {}, "", ""},
  };
  // Off reads like connecting, and totpRequired has no text because a note of its own takes that
  // place.
  for (const Case& c : cases) {
    EXPECT_EQ(remoteAccessStateText(sectionEn, c.state, c.sessions, c.code), c.english);
    EXPECT_EQ(remoteAccessStateText(sectionFr, c.state, c.sessions, c.code), c.french);
  }
}

TEST(RemoteAccessSectionModel, WhatShowsForEachSituation) {
  // Sets available for every row built with it, so only the "no capability" row, with its default
  // inputs, lacks the service.
  const auto in = [](bool signedIn, bool remoteOn, std::optional<LocalShareInfo> share,
                     RemoteAccessState state = RemoteAccessState::listening) {
    RemoteAccessSectionInputs inputs;
    inputs.available = true;
    inputs.signedIn = signedIn;
    inputs.remoteAccess = remoteOn;
    inputs.share = std::move(share);
    inputs.state = state;
    return inputs;
  };
  struct Case {
    const char* name;
    RemoteAccessSectionInputs inputs;
    // Rows name only what differs from the defaults; a field left out is expected at its default
    // value.
    RemoteAccessSectionView view;
  };
  const LocalShareInfo shared = shareOf(LocalShareState::shared);
  // The rows fix which share note wins. A missing multiplexer comes before a stopped SSH server,
  // but gives no note where sharing is unsupported. While not shared, "local_write_denied" gives
  // cannotWrite, whereas "locked" still counts as authorizing.
  const QList<Case> cases = {
      {"no capability", RemoteAccessSectionInputs{}, {}},
      {"signed out", in(false, true, shared), {.shown = true, .signInNote = true}},
      {"signed in, off", in(true, false, shared), {.shown = true, .switchEnabled = true}},
      {"shared",
       in(true, true, shared),
       {.shown = true, .switchEnabled = true, .mirrorShown = true, .stateShown = true}},
      {"no tmux before no SSH server",
       in(true, true, shareOf(LocalShareState::sshdOff, ActivePersistence::none)),
       {.shown = true,
        .switchEnabled = true,
        .mirrorShown = true,
        .share = ShareNote::noMultiplexer,
        .stateShown = true}},
      {"no tmux where nothing can be shared",
       in(true, true, shareOf(LocalShareState::unsupported, ActivePersistence::none)),
       {.shown = true, .switchEnabled = true, .mirrorShown = true, .stateShown = true}},
      {"no SSH server",
       in(true, true, shareOf(LocalShareState::sshdOff)),
       {.shown = true,
        .switchEnabled = true,
        .mirrorShown = true,
        .share = ShareNote::sshServerOff,
        .stateShown = true}},
      {"authorized_keys refused",
       in(true, true, shareOf(LocalShareState::notShared, ActivePersistence::tmux, "local_write_denied")),
       {.shown = true,
        .switchEnabled = true,
        .mirrorShown = true,
        .share = ShareNote::cannotWrite,
        .stateShown = true}},
      {"authorizing",
       in(true, true, shareOf(LocalShareState::notShared, ActivePersistence::screen, "locked")),
       {.shown = true,
        .switchEnabled = true,
        .mirrorShown = true,
        .share = ShareNote::authorizing,
        .stateShown = true}},
      {"no local share capability",
       in(true, true, std::nullopt),
       {.shown = true, .switchEnabled = true, .mirrorShown = true, .stateShown = true}},
      {"two-factor missing",
       in(true, true, shared, RemoteAccessState::totpRequired),
       {.shown = true, .switchEnabled = true, .mirrorShown = true, .stateShown = true, .totpNote = true}},
  };
  // Compares field by field, so a failure names both the part and the situation.
  for (const Case& c : cases) {
    const RemoteAccessSectionView view = describeRemoteAccess(c.inputs);
    EXPECT_EQ(view.shown, c.view.shown) << c.name;
    EXPECT_EQ(view.switchEnabled, c.view.switchEnabled) << c.name;
    EXPECT_EQ(view.mirrorShown, c.view.mirrorShown) << c.name;
    EXPECT_EQ(view.signInNote, c.view.signInNote) << c.name;
    EXPECT_EQ(view.share, c.view.share) << c.name;
    EXPECT_EQ(view.stateShown, c.view.stateShown) << c.name;
    EXPECT_EQ(view.totpNote, c.view.totpNote) << c.name;
  }
}

// The local share capability with the state the test sets; its calls recorded.
class ShareHere : public LocalShareActions {
 public:
  QCoro::Task<void> goOffline() override { co_return; }
  void resumePresence() override {}
  const Notifier<LocalShareInfo>& info() const override { return info_; }
  QString localHostId() const override { return QStringLiteral("host-this-computer"); }
  QCoro::Task<void> refresh() override {
    calls << QStringLiteral("refresh");
    co_return;
  }
  // Authorizing and revoking succeed without being recorded, so the lists compared below hold only
  // refreshes, installations and openings.
  QCoro::Task<void> authorize(std::optional<QString>) override { co_return; }
  QCoro::Task<void> revoke() override { co_return; }
  QString authorizedLinePreview(SshKeyItemPtr) const override { return {}; }
  SshKeyItemPtr quorindalKey() const override { return nullptr; }
  // Finishes without suspending, with the answer the test chose in installs.
  QCoro::Task<bool> installMultiplexer() override {
    calls << QStringLiteral("installMultiplexer");
    co_return installs;
  }
  QString installMultiplexerHint() const override { return hint; }
  bool openRemoteLoginSettings() override {
    // The service itself puts the command on the clipboard, and false says that no settings were
    // opened. The section has only to ask, then refresh.
    calls << QStringLiteral("openRemoteLoginSettings");
    QGuiApplication::clipboard()->setText(QStringLiteral("sudo apt install openssh-server"));
    return false;
  }

  // Goes through the notifier, so a mounted section hears of the change.
  void set(LocalShareInfo info) { info_.set(std::move(info)); }
  // With a hint the button copies it; when it is empty the button installs instead.
  QString hint = QStringLiteral("sudo apt install tmux");
  bool installs = true;
  QStringList calls;

 private:
  // Starts out shared through tmux, a state that calls for no share note.
  Notifier<LocalShareInfo> info_{shareOf(LocalShareState::shared)};
};

class RemoteAccessSectionTest : public ::testing::Test {
 protected:
  // Starts from a signed-in account, a listening service and a shared computer, so each test
  // changes only what it is about. It waits for the device settings to load, since the switches
  // show and write them. EXPECT is used because ASSERT returns from its function, which a
  // constructor does not allow.
  RemoteAccessSectionTest() {
    h.engine->account = &account;
    h.engine->remoteAccess = &remote;
    h.engine->localShare = &share;
    account.setStatus(AccountStatus::signedIn);
    remote.setState(RemoteAccessState::listening);
    EXPECT_TRUE(QTest::qWaitFor([this] { return device().settings().loaded; }));
  }
  // Toasts are reached through a static call and belong to no fixture, so one left over would
  // carry into the next test. This body runs before the members are destroyed, while the window
  // still exists.
  ~RemoteAccessSectionTest() override { VoToasts::dismiss(); }

  // May be called again: the new window replaces the old one, and section then points into the new
  // one.
  void mount(const AppLocalizations& language = sectionEn, QSize size = {720, 520}) {
    window = std::make_unique<Backdrop>(size);
    // Container and language are put on the window before the page joins it. The section is built
    // without a parent and has no way up to them until then.
    ProviderScope::install(window.get(), *h.container);
    LocalizationScope::install(window.get(), language);
    // As the settings screen: a page built whole, then shown in the window.
    auto* outer = new QVBoxLayout(window.get());
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    section = new RemoteAccessSection;
    layout->addWidget(section);
    layout->addStretch(1);
    outer->addWidget(page);
    page->show();
    QCoreApplication::processEvents();
  }
  DeviceSettingsController& device() { return *h.container->read(deviceSettingsProvider); }
  template <class T = QWidget>
  T* shown(const QString& name) const {
    // A hidden part counts as absent. isVisibleTo asks whether the part would show along with the
    // window, so the answer does not depend on the window itself being on screen.
    T* found = section->findChild<T*>(name);
    return found && found->isVisibleTo(window.get()) ? found : nullptr;
  }
  QString stateText() const {
    // Empty both when the note is hidden and when it has no text.
    auto* note = shown<VoText>("remote-access-state");
    return note ? note->text() : QString();
  }

  class Backdrop : public TestWindow {
   public:
    using TestWindow::TestWindow;

   protected:
    // Fills the window with the theme's background, so the pictures show the section on the colour
    // it belongs to.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.background); }
  };

  DesktopHarness h;
  FakeAccountService account;
  FakeRemoteAccess remote;
  ShareHere share;
  // Declared after the harness and the fakes, so the window and the section in it are destroyed
  // before what they read.
  std::unique_ptr<Backdrop> window;
  RemoteAccessSection* section = nullptr;
};

TEST_F(RemoteAccessSectionTest, SignedOutTheSwitchShowsItsValueButCannotChange) {
  account.setStatus(AccountStatus::signedOut);
  mount();
  auto* remoteSwitch = shown<VoSwitch>("remote-access-switch");
  ASSERT_NE(remoteSwitch, nullptr);
  // On without the test having set it: remote access is on in freshly loaded settings, and signing
  // out does not change the value shown.
  EXPECT_TRUE(remoteSwitch->value());
  EXPECT_FALSE(remoteSwitch->isSwitchEnabled());
  // Hidden although the setting is on, because the mirror switch needs a signed-in account too.
  EXPECT_EQ(shown("remote-access-mirror"), nullptr);
  ASSERT_NE(shown<VoText>("remote-access-sign-in"), nullptr);
  EXPECT_EQ(shown<VoText>("remote-access-sign-in")->text(), "Sign in to your account to turn it on.");
  EXPECT_TRUE(stateText().isEmpty());

  // Signing in lets the keyboard turn it off; then only the switch remains.
  account.setStatus(AccountStatus::signedIn);
  // Lets the section take in the new status. The switch found earlier is used on, so it has to be
  // updated in place and not built anew.
  QCoreApplication::processEvents();
  // The keyboard focus belongs to the track inside the switch, so the key goes there.
  remoteSwitch->track()->setFocus();
  QTest::keyClick(remoteSwitch->track(), Qt::Key_Space);
  // The press writes through the device settings, whose change may come later, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !device().settings().remoteAccess; }));
  EXPECT_FALSE(remoteSwitch->value());
  // With the setting off, both the mirror switch and the state note go, though the service still
  // listens.
  EXPECT_EQ(shown("remote-access-mirror"), nullptr);
  EXPECT_TRUE(stateText().isEmpty());
}

TEST_F(RemoteAccessSectionTest, TheStateNoteFollowsTheListener) {
  mount();
  EXPECT_EQ(stateText(), "Reachable from your devices.");
  // No events are run between a change and the next check, so the note has to follow at once.
  remote.setSessions(3);
  EXPECT_EQ(stateText(), "Reachable from your devices · 3 sessions in progress");
  // Set before the state: assigning the code tells nobody, and the change of state is what makes
  // the section read it.
  remote.closeCode = 4001;
  remote.setState(RemoteAccessState::retrying);
  EXPECT_EQ(stateText(), "The relay closed the connection (code 4001), trying again shortly.");
  remote.setState(RemoteAccessState::totpRequired);
  EXPECT_TRUE(stateText().isEmpty());
  // The empty name matches any, so the note is found by its type.
  EXPECT_NE(shown<SecondFactorRequiredNote>(QString()), nullptr);

  // The mirror switch writes this device's setting.
  auto* mirror = shown<VoSwitch>("remote-access-mirror");
  ASSERT_NE(mirror, nullptr);
  // Clicks 4 pixels from the left edge at half height, not in the centre, so the switch has to
  // take a press there.
  QTest::mouseClick(mirror, Qt::LeftButton, {}, QPoint(4, mirror->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !device().settings().mirrorRemote; }));
}

TEST_F(RemoteAccessSectionTest, TheButtonsGiveTheCommandsThisSystemNeeds) {
  // Both are missing here, tmux and the SSH server, and only the first of them may be shown.
  share.set(shareOf(LocalShareState::sshdOff, ActivePersistence::none));
  mount();
  EXPECT_EQ(shown("remote-access-ssh-server"), nullptr) << "tmux first";
  auto* copy = shown<VoButton>("remote-access-install-tmux");
  ASSERT_NE(copy, nullptr);
  // The label carries the hint itself, so a person sees the command before copying it.
  EXPECT_EQ(copy->label(), "Copy « sudo apt install tmux »");
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "sudo apt install tmux");
  EXPECT_TRUE(share.calls.isEmpty()) << "a hint installs nothing";

  // tmux found: the SSH server's note; its button copies the server's command and looks again.
  share.set(shareOf(LocalShareState::sshdOff));
  auto* server = shown<VoButton>("remote-access-open-remote-login");
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->label(), "Copy the OpenSSH server command");
  QTest::mouseClick(server, Qt::LeftButton);
  // Compares every call since the start, so it also shows that copying the tmux command asked
  // nothing of the service.
  EXPECT_EQ(share.calls, (QStringList{"openRemoteLoginSettings", "refresh"}));

  // Without a hint the button installs, and is disabled meanwhile.
  share.hint.clear();
  // The hint is no part of the notified state, so this change makes the section read the emptied
  // one. It also shows that a missing tmux is noted in the shared state.
  share.set(shareOf(LocalShareState::shared, ActivePersistence::none));
  auto* install = shown<VoButton>("remote-access-install-tmux");
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(install->label(), "Install tmux");
  QTest::mouseClick(install, Qt::LeftButton);
  // Looks for the call only, since the list still holds those of the earlier buttons.
  EXPECT_TRUE(share.calls.contains("installMultiplexer"));

  // tmux is present again, so the note now comes from the error.
  share.set(shareOf(LocalShareState::notShared, ActivePersistence::tmux, QStringLiteral("local_write_denied")));
  ASSERT_NE(shown<VoText>("remote-access-share-note"), nullptr);
  EXPECT_EQ(shown<VoText>("remote-access-share-note")->text(), "Cannot write ~/.ssh/authorized_keys on this device.");
}

TEST_F(RemoteAccessSectionTest, WithoutRemoteAccessTheSectionTakesNoSpace) {
  // Cleared before mounting, so the section is built without the service.
  h.engine->remoteAccess = nullptr;
  mount();
  EXPECT_FALSE(section->isVisibleTo(window.get()));
}

TEST_F(RemoteAccessSectionTest, Screenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  const AppTheme before = VoThemeService::instance().theme();
  struct Shot {
    const char* name;
    // Changes only what the picture needs, on top of the state that the loop below restores.
    std::function<void()> set;
  };
  const QList<Shot> shots = {
      {"signed-out", [this] { account.setStatus(AccountStatus::signedOut); }},
      {"retrying-4001",
       [this] {
         remote.closeCode = 4001;
         remote.setState(RemoteAccessState::retrying);
         // Lacks both tmux and the SSH server, so the picture has the tmux note under the retry
         // message.
         share.set(shareOf(LocalShareState::sshdOff, ActivePersistence::none));
       }},
      {"three-sessions", [this] { remote.setSessions(3); }},
      {"totp-required",
       [this] {
         // Here tmux is present, so the SSH server's note appears together with the two-factor
         // one.
         remote.setState(RemoteAccessState::totpRequired);
         share.set(shareOf(LocalShareState::sshdOff));
       }},
  };
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    for (const Shot& shot : shots) {
      // Each picture starts from the same state. Without this, "three-sessions" would keep the
      // retrying state, the code 4001 and the tmux note of the picture before it.
      account.setStatus(AccountStatus::signedIn);
      remote.setState(RemoteAccessState::listening);
      remote.setSessions(0);
      remote.closeCode.reset();
      share.set(shareOf(LocalShareState::shared));
      shot.set();
      // Mounted after the state is set, so the picture shows a section built in that state.
      mount(sectionEn, {720, 420});
      QTest::qWait(150);
      // The first shot in the first theme becomes remote-access-signed-out-papier.png.
      window->grab().save(QDir(folder).filePath(QString("remote-access-%1-%2.png").arg(shot.name, themeId)));
      window.reset();
    }
  }
  // The theme service is shared by the whole process, so later tests get back the theme that was
  // set before.
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
