// Sharing this computer from its terminals: the status line per state, the subtitle, the key
// list and the outcomes of authorizing and removing without a window; then the bar, the dialog
// and the host editor's section in a shown window, driven by clicks.

#include "ui/app/device_settings.h"
#include "ui/screens/links/local_share_bar.h"
#include "ui/screens/links/local_share_dialog.h"
#include "ui/screens/links/local_share_fixture.h"
#include "ui/screens/links/local_share_status.h"
#include "ui/screens/session/session_view.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Checks the way from a share state to what a person reads, and from a click back to the service.
// The plain functions for look, subtitle, key list and outcomes come first, fed with values from
// infoOf; then a SessionView in a ShellWindow is clicked and the calls recorded by
// LocalShareDouble are compared. The double's authorize and revoke change no state, so a test that
// needs the next state sets it itself. Answers arrive through coroutines, hence runTask for a task
// held directly and waitUntil for the effects of a click.
LocalShareInfo infoOf(LocalShareState state, const QString& hostname = "atelier") {
  LocalShareInfo info;
  info.state = state;
  info.hostname = hostname;
  return info;
}

TEST(LocalShareStatusLookTest, EachStateSaysWhatItMeansWithItsAction) {
  const AppLocalizationsEn en;
  const struct {
    LocalShareState state;
    // Whether a multiplexer holds the terminal. False outranks the shared state: the first row is
    // shared, yet gets the note about tmux and no action.
    bool shareable;
    // May be empty; the text then names "This device" instead, as the last row shows.
    QString hostname;
    bool visible;
    LocalShareIcon icon;
    QString text;
    LocalShareAction action;
    QString actionLabel;
  } cases[] = {
      {LocalShareState::shared, false, "atelier", true, LocalShareIcon::info,
       "Neither tmux nor screen on this device: this terminal stays local. Install tmux to share it.",
       LocalShareAction::none, ""},
      {LocalShareState::unsupported, true, "atelier", false, LocalShareIcon::none, "", LocalShareAction::none, ""},
      {LocalShareState::sshdOff, true, "atelier", true, LocalShareIcon::lock,
       "Sharing unavailable: turn on the OpenSSH server (openssh-server) to reach this terminal from your other "
       "devices.",
       LocalShareAction::openRemoteLogin, "Copy the OpenSSH server command"},
      {LocalShareState::notShared, true, "atelier", true, LocalShareIcon::otherDevices,
       "Your other devices cannot resume this terminal yet.", LocalShareAction::authorize, "Authorize my devices…"},
      {LocalShareState::shared, true, "atelier", true, LocalShareIcon::devices,
       "Your other devices can resume this terminal through atelier.", LocalShareAction::remove,
       "Remove authorization"},
      {LocalShareState::shared, true, "", true, LocalShareIcon::devices,
       "Your other devices can resume this terminal through This device.", LocalShareAction::remove,
       "Remove authorization"},
  };
  for (const auto& c : cases) {
    const LocalShareStatusLook look = localShareStatusLook(en, infoOf(c.state, c.hostname), c.shareable);
    // Names the failing row by its expected text, which is empty for the unsupported one.
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(look.visible, c.visible);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.action, c.action);
    EXPECT_EQ(look.actionLabel, c.actionLabel);
  }
  // The name used for an empty hostname is translated as well, not only the sentence around it.
  const AppLocalizationsFr fr;
  EXPECT_EQ(localShareStatusLook(fr, infoOf(LocalShareState::shared, ""), true).text,
            "Vos autres appareils peuvent reprendre ce terminal via Cet appareil.");
}

TEST(LocalShareSubtitleTest, LocalOnlyWithoutMultiplexerElseItsNameAndWhetherShared) {
  const AppLocalizationsEn en;
  FakeLocalTerminal plain("a", false);
  FakeLocalTerminal held("b", true);  // held by tmux
  // The terminal without a multiplexer is "local only" even while the computer is shared.
  EXPECT_EQ(localTerminalSubtitle(en, plain, infoOf(LocalShareState::shared)), "local only");
  // No share information at all reads like a computer that is not shared.
  EXPECT_EQ(localTerminalSubtitle(en, held, std::nullopt), "tmux · not shared");
  // Only the shared state gives "shared"; a stopped SSH server is not told apart here.
  EXPECT_EQ(localTerminalSubtitle(en, held, infoOf(LocalShareState::sshdOff)), "tmux · not shared");
  EXPECT_EQ(localTerminalSubtitle(en, held, infoOf(LocalShareState::shared)), "tmux · shared");
  const AppLocalizationsFr fr;
  EXPECT_EQ(localTerminalSubtitle(fr, plain, std::nullopt), "local seulement");
  EXPECT_EQ(localTerminalSubtitle(fr, held, infoOf(LocalShareState::shared)), "tmux · partagé");
}

TEST(LocalShareKeysTest, OneKeyPerDeviceFirstThenTheOtherKeysWithFingerprintsCut) {
  EXPECT_EQ(shortFingerprint("SHA256:abc"), "SHA256:abc");
  // The limit is 16 characters: exactly 16 stay whole, while 17 keep their first 16 and get an
  // ellipsis in place of the rest.
  EXPECT_EQ(shortFingerprint("0123456789abcdef"), "0123456789abcdef");
  EXPECT_EQ(shortFingerprint("0123456789abcdefg"), "0123456789abcdef…");
  EXPECT_EQ(shortFingerprint("q0Yv3gGd2bJm9XcC1kq9mTsdQe8c3W7y3Q2w1Xk3mZs"), "q0Yv3gGd2bJm9XcC…");

  const AppLocalizationsEn en;
  const SshKeyItemPtr own = sshKey("k-own", "this device", "SHA256:own");
  QStringList shown;
  // The first entry has an empty id, which stands for no chosen key, so its joined text begins
  // with "=". The own key is left out although it is in the list, and the others keep the order
  // given: k-b stays ahead of k-a.
  for (const LocalShareKeyEntry& entry :
       localShareKeyEntries(en,
                            {sshKey("k-b", "deploy", "0123456789"), own,
                             sshKey("k-a", "backup", "q0Yv3gGd2bJm9XcC1kq9mTsdQe8c3W7y3Q2w1Xk3mZs")},
                            own))
    shown << entry.id + "=" + entry.label;
  EXPECT_EQ(shown, (QStringList{"=One key per device of the account (recommended)", "k-b=deploy (0123456789)",
                                "k-a=backup (q0Yv3gGd2bJm9XcC…)"}));
}

TEST(LocalShareOutcomeTest, VaultFailuresOfAuthorizingBecomeOutcomesOthersPassOn) {
  const struct {
    // The code of the VaultException the double throws; without one the authorization succeeds.
    // Both "local_write_denied" and "locked" end as cannotWrite.
    std::optional<QString> failure;
    LocalShareOutcome outcome;
  } cases[] = {
      {std::nullopt, LocalShareOutcome::authorized},
      {QString("local_sshd_unavailable"), LocalShareOutcome::sshdOff},
      {QString("local_write_denied"), LocalShareOutcome::cannotWrite},
      {QString("locked"), LocalShareOutcome::cannotWrite},
  };
  for (const auto& c : cases) {
    auto share = std::make_shared<LocalShareDouble>();
    share->authorizeFails = c.failure;
    EXPECT_EQ(runTask(authorizeLocalShare(share, QString("k1"))), c.outcome)
        << c.failure.value_or("none").toStdString();
    // The service is asked once with the chosen id, whether or not it fails.
    EXPECT_EQ(share->calls, QStringList{"authorize k1"});
  }
  auto share = std::make_shared<LocalShareDouble>();
  // A word of the double's own, not a vault code: it makes authorize throw InvalidArgumentError,
  // which is not turned into an outcome and comes out of runTask.
  share->authorizeFails = "argument";
  EXPECT_THROW(runTask(authorizeLocalShare(share, std::nullopt)), InvalidArgumentError);

  const AppLocalizationsEn en;
  EXPECT_EQ(localShareOutcomeText(en, LocalShareOutcome::cannotWrite),
            "Cannot write ~/.ssh/authorized_keys on this device.");
}

TEST(LocalShareOutcomeTest, RemovingTurnsRemoteAccessOffFirstEvenWhenRevokingFails) {
  for (const bool revokeFails : {false, true}) {
    // Fresh for each round, so the recorded calls and the setting start anew.
    ShareState state;
    // Turned on beforehand, so that the check below can see it go off.
    runTask(state.deviceSettings().setRemoteAccess(true));
    if (revokeFails) state.share.revokeFails = "local_write_denied";
    // The function takes shared pointers, but both services are members of state. The empty
    // deleter keeps the pointers from deleting them, and being declared after state they are gone
    // before it.
    std::shared_ptr<LocalShareDouble> share(&state.share, [](auto*) {});
    std::shared_ptr<FakeRemoteAccess> remote(&state.remote, [](auto*) {});
    const LocalShareOutcome outcome =
        runTask(removeLocalShareAuthorization(share, remote, state.state.container->read(deviceSettingsProvider)));
    EXPECT_EQ(outcome, revokeFails ? LocalShareOutcome::cannotWrite : LocalShareOutcome::removed);
    // Holds in both rounds: a failed revocation does not bring remote access back.
    EXPECT_FALSE(state.deviceSettings().settings().remoteAccess);
    EXPECT_EQ(state.remote.calls, QStringList{"off"});
    EXPECT_EQ(state.share.calls, QStringList{"revoke"});
  }
  // Without a remote-access service the revocation still happens.
  ShareState state;
  std::shared_ptr<LocalShareDouble> share(&state.share, [](auto*) {});
  // The null pointer stands for the absent remote-access service.
  EXPECT_EQ(runTask(removeLocalShareAuthorization(share, nullptr, state.state.container->read(deviceSettingsProvider))),
            LocalShareOutcome::removed);
  EXPECT_EQ(state.share.calls, QStringList{"revoke"});
}

// A local terminal's view in a shown window, over the state with sharing.
class LocalShareWindowTest : public ::testing::Test {
 protected:
  // False leaves the engine without the two services; LocalShareAbsentTest uses that.
  explicit LocalShareWindowTest(bool withShare = true) : share(withShare) {}

  // Has to run before the helpers below, which all search under view. A second call replaces
  // terminal and view, so the helpers then read the new one.
  SessionView* mountLocal(bool shareable) {
    terminal = std::make_shared<FakeLocalTerminal>("t1", shareable);
    share.state.manager.add(terminal);
    view = window.put(new SessionView(terminal, true, &window));
    QCoreApplication::processEvents();
    return view;
  }
  // Looked up afresh at each call, so no pointer to an earlier view's bar is kept.
  LocalShareBar* bar() { return view->findChild<LocalShareBar*>(); }
  QString barText() { return bar()->findChild<VoText*>("local-share-text")->text(); }
  VoLinkButton* barAction() { return bar()->findChild<VoLinkButton*>("local-share-action"); }
  QString subtitle() { return view->findChild<LocalTerminalSubtitle*>()->text(); }
  // The shown one: a closed dialog or menu stays a child until it is deleted.
  template <class T>
  T* shown(const QString& name = {}) {
    // An empty name matches by type alone. Null means that no such widget is visible, which the
    // waits below use as "not open yet" or "closed".
    for (T* child : window.findChildren<T*>(name)) {
      if (child->isVisible()) return child;
    }
    return nullptr;
  }
  LocalShareDialog* dialog() { return shown<LocalShareDialog>(); }
  // Opens the dialog from the bar's action, as a person would.
  LocalShareDialog* openDialog() {
    QTest::mouseClick(barAction(), Qt::LeftButton);
    // Null comes back if no dialog shows within 3 seconds, so callers check the result before
    // using it.
    waitUntil([&] { return dialog() != nullptr; }, 3s);
    return dialog();
  }
  // Rows count from the recommended choice: 0 is one key per device, 1 the first key listed after
  // it. The dialog must be open.
  void pickKey(int row) {
    QTest::mouseClick(dialog()->keySelect(), Qt::LeftButton);
    VoMenuPanel* panel = nullptr;
    // The wait also stores the panel it found. A failed ASSERT leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(waitUntil([&] { return (panel = shown<VoMenuPanel>("menu-panel")) != nullptr; }));
    // The rows are areas of one panel rather than widgets, so the click goes to the panel at the
    // centre of the row.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(row).center());
    QCoreApplication::processEvents();
  }
  // Takes the object name of a button in the open dialog, such as "local-share-cancel".
  void press(const char* key) {
    auto* button = dialog()->findChild<VoButton*>(key);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  ShareState share;
  // Declared after share because it is built from its container; members are destroyed in reverse,
  // so the window goes first.
  ShellWindow window{*share.state.container, {1000, 640}};
  std::shared_ptr<FakeLocalTerminal> terminal;
  SessionView* view = nullptr;
};

TEST_F(LocalShareWindowTest, AHeldTerminalGoesFromNotSharedToSharedThroughTheDialog) {
  share.share.setState(LocalShareState::notShared);
  share.share.ownKey = sshKey("k-own", "this device", "SHA256:own");
  // The own key is in the vault too, under the same id. The list leaves it out, which is why row 1
  // below is "deploy".
  runTask(share.state.vault().upsert(sshKey("k-own", "this device", "SHA256:own")));
  runTask(share.state.vault().upsert(sshKey("k-deploy", "deploy", "q0Yv3gGd2bJm9XcC1kq9mTsdQe8c3W7y3Q2w1Xk3mZs")));
  mountLocal(true);
  EXPECT_EQ(subtitle(), "tmux · not shared");
  // A local terminal offers neither the files nor the link button.
  EXPECT_EQ(view->findChild<QWidget*>("session-files"), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>("session-link-button"), nullptr);
  ASSERT_TRUE(bar()->isVisible());
  EXPECT_EQ(barText(), "Your other devices cannot resume this terminal yet.");
  EXPECT_EQ(barAction()->label(), "Authorize my devices…");

  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(dialog()->preview(), "restrict,pty this device @quorindal") << "no key chosen: this device's own line";
  EXPECT_EQ(dialog()->keySelect()->displayText(), "One key per device of the account (recommended)");
  pickKey(1);
  EXPECT_EQ(dialog()->keySelect()->displayText(), "deploy (q0Yv3gGd2bJm9XcC…)");
  // The double builds this from its options, the key's label and its ending, so the label shows
  // which key the dialog passed.
  EXPECT_EQ(dialog()->preview(), "restrict,pty deploy @quorindal");
  pickKey(0);  // back to the recommended choice: no key goes to the service
  EXPECT_EQ(dialog()->selectedKeyId(), std::nullopt);
  press("local-share-authorize");
  ASSERT_TRUE(waitUntil([&] { return window.toast() == "Devices authorized: this terminal is shared"; }))
      << window.toast().toStdString();
  // "devices" is how the double records a call without a key id.
  EXPECT_EQ(share.share.calls, QStringList{"authorize devices"});

  // The double's authorize left the state at notShared. Setting it here shows that the mounted
  // view follows the notifier without being built again.
  share.share.setState(LocalShareState::shared);
  EXPECT_EQ(subtitle(), "tmux · shared");
  EXPECT_EQ(barText(), "Your other devices can resume this terminal through atelier.");
  EXPECT_EQ(barAction()->label(), "Remove authorization");
}

TEST_F(LocalShareWindowTest, AChosenKeyIsAuthorizedAndTheServerOffIsToldCancelAuthorizesNothing) {
  share.share.setState(LocalShareState::notShared);
  runTask(share.state.vault().upsert(sshKey("k-deploy", "deploy", "SHA256:abc")));
  mountLocal(true);

  ASSERT_NE(openDialog(), nullptr);
  press("local-share-cancel");
  ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
  // Leaves a little time after the dialog has closed, so that a late call or toast would still be
  // seen by the two checks below.
  QTest::qWait(50);
  EXPECT_TRUE(share.share.calls.isEmpty());
  EXPECT_EQ(window.toast(), "");

  // Set only now: the first dialog was cancelled and never reached authorize.
  share.share.authorizeFails = "local_sshd_unavailable";
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(dialog()->preview(), "restrict,pty no key @quorindal") << "no own key: the line without a key";
  pickKey(1);
  press("local-share-authorize");
  ASSERT_TRUE(waitUntil([&] { return window.toast().startsWith("Sharing unavailable"); }))
      << window.toast().toStdString();
  // One call for both dialogs, made by the second.
  EXPECT_EQ(share.share.calls, QStringList{"authorize k-deploy"});
}

TEST_F(LocalShareWindowTest, TheShowDialogAnswersWhetherDevicesWereAuthorized) {
  share.share.setState(LocalShareState::notShared);
  mountLocal(true);
  // Cancelling comes first; the single recorded call at the end then belongs to the second round.
  for (const bool authorize : {false, true}) {
    std::optional<bool> answer;
    // The view and the answer are passed as parameters, which the coroutine keeps in its own
    // frame. Captures would live in the closure, a temporary that is gone once this statement
    // ends.
    auto asking = [](QWidget* over, std::optional<bool>* out) -> QCoro::Task<void> {
      QCoro::Task<bool> task = showLocalShareDialog(over);
      *out = co_await std::move(task);
    }(view, &answer);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    press(authorize ? "local-share-authorize" : "local-share-cancel");
    // The answer is empty until the dialog has closed, so a cancelled dialog's false cannot be
    // mistaken for one still open.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, authorize);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(share.share.calls, QStringList{"authorize devices"});
}

TEST_F(LocalShareWindowTest, RemovingTheAuthorizationLeavesRemoteAccessOffEvenWhenRevokingFails) {
  share.share.setState(LocalShareState::shared, "");
  share.share.revokeFails = "local_write_denied";
  runTask(share.deviceSettings().setRemoteAccess(true));
  mountLocal(true);
  EXPECT_EQ(barText(), "Your other devices can resume this terminal through This device.");
  // Removing asks nothing first: the click alone starts it.
  QTest::mouseClick(barAction(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window.toast() == "Cannot write ~/.ssh/authorized_keys on this device."; }))
      << window.toast().toStdString();
  EXPECT_FALSE(share.deviceSettings().settings().remoteAccess);
  EXPECT_EQ(share.remote.calls, QStringList{"off"});

  share.share.revokeFails.reset();
  // The double is still in the shared state after the failure, so the same action is offered again
  // and now succeeds.
  QTest::mouseClick(barAction(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return window.toast() == "Authorization removed"; })) << window.toast().toStdString();
}

TEST_F(LocalShareWindowTest, WithoutMultiplexerTheTerminalStaysLocalAndTheServerOffOffersItsCommand) {
  share.share.setState(LocalShareState::notShared);
  // Not held by a multiplexer, which decides the note although the state is notShared.
  mountLocal(false);
  EXPECT_EQ(subtitle(), "local only");
  EXPECT_EQ(barText(), "Neither tmux nor screen on this device: this terminal stays local. Install tmux to share it.");
  // The action stays a child of the bar and is only hidden, so it can be asked here.
  EXPECT_FALSE(barAction()->isVisible());

  share.share.setState(LocalShareState::unsupported);
  // The unsupported state outranks the missing multiplexer: the whole bar goes, its note included.
  EXPECT_FALSE(bar()->isVisible());

  // A held terminal with no SSH server: the action copies the command and looks again.
  view->deleteLater();
  QCoreApplication::processEvents();
  share.share.setState(LocalShareState::sshdOff);
  mountLocal(true);
  ASSERT_TRUE(barAction()->isVisible());
  QTest::mouseClick(barAction(), Qt::LeftButton);
  // Waits for the last step of the action; the list below then gives the order, first the
  // settings, then the fresh look at the state.
  ASSERT_TRUE(waitUntil([&] { return share.share.calls.contains("refresh"); }));
  EXPECT_EQ(share.share.calls, (QStringList{"openRemoteLoginSettings", "refresh"}));
  // The double answers false, having opened no settings, and the toast then speaks of a copied
  // command.
  EXPECT_TRUE(window.toast().startsWith("Command copied")) << window.toast().toStdString();
}

class LocalShareAbsentTest : public LocalShareWindowTest {
 protected:
  // Builds the same window over an engine that was given neither of the two services.
  LocalShareAbsentTest() : LocalShareWindowTest(false) {}
};

TEST_F(LocalShareAbsentTest, WithoutSharingTheBarShowsNothingAndTheSubtitleCountsNotShared) {
  mountLocal(true);
  // The bar exists but is hidden, so bar() still finds it.
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(subtitle(), "tmux · not shared");
  // Answers false by itself; a dialog waiting for a click would keep runTask from returning.
  EXPECT_FALSE(runTask(showLocalShareDialog(view)));
  // Searches hidden widgets too, unlike dialog(), so it shows that none is left in the window at
  // all.
  EXPECT_EQ(window.findChild<LocalShareDialog*>(), nullptr);
}

}  // namespace
}  // namespace quorindal::test
