/*
 * Drives a NavController through its operations and checks the navigation state that results. Most
 * tests are tables: a row gives a starting NavState, an operation and the state expected
 * afterwards, and runCases gives the row a controller of its own. Whole states are compared, so a
 * row also proves that the fields it does not mention stayed as they were. Behaviour that depends
 * on what one controller remembers or signals, such as the last Library section, change signals
 * and reveal serials, is tested on a single controller across several calls.
 */
#include "ui/app/nav_controller.h"

#include <QSignalSpy>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

namespace quorindal {

// Readable failures: the whole state on one line.
inline void PrintTo(const NavState& s, std::ostream* os) {
  // Both name arrays are indexed by the enumerator's integer value, so their order has to follow
  // the enum declarations. A new section or tab needs an entry at the same position here, or the
  // index runs past the end.
  static const char* kSections[] = {"hosts", "keychain", "forwards", "snippets", "knownHosts", "logs"};
  static const char* kTabs[] = {"sessions", "parc", "vault", "settings"};
  // An absent id prints as "-", which keeps it distinct from an id that is present but empty.
  const auto text = [](const std::optional<QString>& v) { return v ? v->toStdString() : std::string("-"); };
  // The branches must be `if constexpr`: the lambda is instantiated for each target type, and
  // `t.id` or `t.section` would not compile for a type without that member. A target type with no
  // branch prints nothing, so a new one needs its own line here.
  std::visit(
      [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, SessionTarget>) *os << "session(" << t.id.toStdString() << ")";
        if constexpr (std::is_same_v<T, EditorTarget>) *os << "editor(" << text(t.id) << ")";
        if constexpr (std::is_same_v<T, DataTarget>) *os << "data(" << t.id.value_or("-").toStdString() << ")";
        if constexpr (std::is_same_v<T, ParcTarget>) *os << "parc(" << kSections[int(t.section)] << ")";
        if constexpr (std::is_same_v<T, VaultTarget>) *os << "vault";
        if constexpr (std::is_same_v<T, SettingsTarget>) *os << "settings";
        if constexpr (std::is_same_v<T, BrowserTarget>) *os << "browser";
      },
      s.target);
  *os << " rail=" << s.railCollapsed << " split=" << text(s.secondarySessionId) << " sftp=" << s.sftpOpen
      << " full=" << s.filesFullscreen << " assistant=" << s.assistantOpen << " reveal="
      << (s.filesReveal ? s.filesReveal->path.toStdString() + "#" + std::to_string(s.filesReveal->serial) : "-")
      << " tab=" << kTabs[int(s.phoneTab)] << " phoneOpen=" << s.phoneSessionOpen << " last=" << text(s.lastSessionId);
}

}  // namespace quorindal

using namespace quorindal;

namespace {

using Op = std::function<void(NavController&)>;

// One table row. `what` labels a failure, `op` may call the controller more than once, and
// `expected` is the complete state afterwards, not just the fields that change.
struct Case {
  const char* what;
  NavState from;
  Op op;
  NavState expected;
};

// Builds a state from the defaults plus the named changes. To vary another state instead, the
// tests call copyWith on that state.
NavState with(const NavState::Changes& changes) { return NavState{}.copyWith(changes); }

// Each row gets a fresh controller, so neither the remembered section nor the reveal serial leaks
// from one row into the next. EXPECT_EQ lets the remaining rows run after a failure, and PrintTo
// then shows both states beside the row's label.
void runCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    NavController nav(c.from);
    c.op(nav);
    EXPECT_EQ(nav.current(), c.expected) << c.what;
  }
}

// A session shown full screen on the phone with the files panel open: what most closes start from.
const NavState kInSession = with({.target = SessionTarget{"s2"},
                                  .secondarySessionId = QString("s1"),
                                  .sftpOpen = true,
                                  .filesFullscreen = true,
                                  .filesReveal = FilesRevealRequest{"/etc", 3},
                                  .phoneTab = PhoneTab::sessions,
                                  .phoneSessionOpen = true,
                                  .lastSessionId = QString("s2")});

}  // namespace

TEST(NavControllerTest, StartsOnTheHostsWorkspaceWithEverythingClosed) {
  // Held by value because the controller is a temporary that is gone at the end of this statement.
  const NavState start = NavController().current();
  EXPECT_EQ(start.target, WorkspaceTarget(ParcTarget{ParcSection::hosts}));
  EXPECT_FALSE(start.railCollapsed);
  EXPECT_EQ(start.secondarySessionId, std::nullopt);
  // The four flags share one expectation, so a single one being true fails it.
  EXPECT_FALSE(start.sftpOpen || start.filesFullscreen || start.assistantOpen || start.phoneSessionOpen);
  EXPECT_EQ(start.filesReveal, std::nullopt);
  EXPECT_EQ(start.phoneTab, PhoneTab::sessions);
  EXPECT_EQ(start.lastSessionId, std::nullopt);
}

// In copyWith an unset optional means "keep the old value", so it cannot also mean "remove the
// partner". That is why clearSecondary exists as a separate flag: starting from "a", no changes
// give "a", while "b" together with the flag gives no partner.
TEST(NavControllerTest, CopyWithClearSecondaryWinsOverAGivenPartner) {
  const NavState split = with({.secondarySessionId = QString("a")});
  EXPECT_EQ(split.copyWith({}).secondarySessionId, "a");
  EXPECT_EQ(split.copyWith({.secondarySessionId = QString("b"), .clearSecondary = true}).secondarySessionId,
            std::nullopt);
}

// Sessions, editors, data and the browser belong to the sessions tab, whereas parc, vault and
// settings each select their own tab and leave phoneSessionOpen alone.
TEST(NavControllerTest, OpeningTheMainAreaSetsTargetAndPhoneTab) {
  // The values differ from what the operations should set, so a missed assignment shows up: the
  // vault tab must change, and "old" must give way when a session opens. The partner "x" serves
  // the first two rows: opening "x" would show the same session twice, so the split is cleared,
  // while opening "y" leaves "x" beside it.
  const NavState panels = with({.target = ParcTarget{ParcSection::keychain},
                                .secondarySessionId = QString("x"),
                                .assistantOpen = true,
                                .phoneTab = PhoneTab::vault,
                                .phoneSessionOpen = true,
                                .lastSessionId = QString("old")});
  // Two rows start from NavState{} because `panels` already has phoneSessionOpen set and could not
  // show the flag being raised. openParc() without a section keeps the keychain when it is already
  // shown, but falls back to hosts from kInSession, where the controller began in a session and
  // has no section to return to.
  runCases({
      {"openSession of the split partner shows it alone", panels, [](NavController& n) { n.openSession("x"); },
       panels.copyWith({.target = SessionTarget{"x"},
                        .phoneTab = PhoneTab::sessions,
                        .lastSessionId = QString("x"),
                        .clearSecondary = true})},
      {"openSession of another session keeps the partner and the panels", panels,
       [](NavController& n) { n.openSession("y"); },
       panels.copyWith({.target = SessionTarget{"y"}, .phoneTab = PhoneTab::sessions, .lastSessionId = QString("y")})},
      {"openEditor without a session", panels, [](NavController& n) { n.openEditor(); },
       panels.copyWith({.target = EditorTarget{}, .phoneTab = PhoneTab::sessions})},
      {"openEditor of one session opens the phone session view", NavState{},
       [](NavController& n) { n.openEditor(QString("e1")); },
       with({.target = EditorTarget{QString("e1")}, .phoneSessionOpen = true})},
      {"openData", panels, [](NavController& n) { n.openData("db1"); },
       panels.copyWith({.target = DataTarget{QString("db1")}, .phoneTab = PhoneTab::sessions})},
      {"openData without an id", panels, [](NavController& n) { n.openData(); },
       panels.copyWith({.target = DataTarget{}, .phoneTab = PhoneTab::sessions})},
      {"openBrowser", NavState{}, [](NavController& n) { n.openBrowser(); },
       with({.target = BrowserTarget{}, .phoneSessionOpen = true})},
      {"openParc() keeps the keychain section", panels, [](NavController& n) { n.openParc(); },
       panels.copyWith({.phoneTab = PhoneTab::parc})},
      {"openParc() from a session shows hosts and keeps the phone session open", kInSession,
       [](NavController& n) { n.openParc(); },
       kInSession.copyWith({.target = ParcTarget{ParcSection::hosts}, .phoneTab = PhoneTab::parc})},
      {"openParc(logs) shows the logs from anywhere", panels, [](NavController& n) { n.openParc(ParcSection::logs); },
       panels.copyWith({.target = ParcTarget{ParcSection::logs}, .phoneTab = PhoneTab::parc})},
      {"openVault", kInSession, [](NavController& n) { n.openVault(); },
       kInSession.copyWith({.target = VaultTarget{}, .phoneTab = PhoneTab::vault})},
      {"openSettings", kInSession, [](NavController& n) { n.openSettings(); },
       kInSession.copyWith({.target = SettingsTarget{}, .phoneTab = PhoneTab::settings})},
  });
}

// Coming back to the Library without naming a section shows the one it was left at, whatever
// was shown in between; a section given by name wins and is remembered in turn.
TEST(NavControllerTest, TheLibraryOpensAtTheSectionItWasLeftAt) {
  // One controller serves the whole sequence, because the remembered section lives in the
  // controller and has to survive the steps in between.
  NavController nav;
  // Runs one step and reads the section from the target it leaves. Hosts is the fallback for a
  // target that has no section, so the snippets and keychain expectations below cannot be met by
  // the fallback.
  const auto sectionAfter = [&](const std::function<void()>& step) {
    step();
    return parcSectionOr(nav.current().target, ParcSection::hosts);
  };
  nav.openParc(ParcSection::snippets);
  nav.openSession("s1");
  EXPECT_EQ(sectionAfter([&] { nav.openParc(); }), ParcSection::snippets);
  // Replaces snippets as the remembered section. The next three calls move through settings, the
  // vault and back to session "s1", and none of them may disturb the keychain.
  nav.openParc(ParcSection::keychain);
  nav.openSettings();
  nav.openVault();
  nav.setPhoneTab(PhoneTab::sessions);
  EXPECT_EQ(sectionAfter([&] { nav.openParc(); }), ParcSection::keychain);
  // Choosing the phone's parc tab must use the same memory as openParc(), so both routes lead back
  // to the keychain.
  nav.openSettings();
  EXPECT_EQ(sectionAfter([&] { nav.setPhoneTab(PhoneTab::parc); }), ParcSection::keychain) << "the phone's tab";
  nav.openEditor();
  EXPECT_EQ(sectionAfter([&] { nav.openParc(ParcSection::hosts); }), ParcSection::hosts);
  // Leaving and returning shows that the explicit hosts choice was stored. Had it only been
  // displayed, the next openParc() would bring back the keychain.
  nav.openSession("s1");
  EXPECT_EQ(sectionAfter([&] { nav.openParc(); }), ParcSection::hosts);

  // The section in the state a controller is constructed with counts as visited too: logs comes
  // back although openParc(logs) was never called.
  NavController startedInLogs(with({.target = ParcTarget{ParcSection::logs}}));
  startedInLogs.openSettings();
  startedInLogs.openParc();
  EXPECT_EQ(startedInLogs.current().target, WorkspaceTarget(ParcTarget{ParcSection::logs}));
}

// The files panel and the assistant exclude each other, so opening either one closes the other.
// Closing files also drops full screen, but leaving full screen keeps files open.
TEST(NavControllerTest, SidePanelsNeverOpenTogetherAndFullScreenImpliesOpenFiles) {
  // These three states serve both as starting points and as expected results, which lets the rows
  // read as transitions between assistant, files and full.
  const NavState assistant = with({.assistantOpen = true});
  const NavState files = with({.sftpOpen = true});
  const NavState full = with({.sftpOpen = true, .filesFullscreen = true});
  // Full screen counts as on only when sftpOpen is set as well. With filesFullscreen true but
  // files closed, toggling therefore opens files full screen instead of switching the flag off.
  // revealInFiles opens the panel without touching the flag, so a flag left over from before takes
  // effect again.
  runCases({
      {"setSftp(true) closes the assistant", assistant, [](NavController& n) { n.setSftp(true); }, files},
      {"setSftp(false) while full screen leaves full screen", full, [](NavController& n) { n.setSftp(false); },
       NavState{}},
      {"toggleSftp opens", assistant, [](NavController& n) { n.toggleSftp(); }, files},
      {"toggleSftp closes", full, [](NavController& n) { n.toggleSftp(); }, NavState{}},
      {"setFilesFullscreen(true) opens files, closes the assistant", assistant,
       [](NavController& n) { n.setFilesFullscreen(true); }, full},
      {"setFilesFullscreen(false) keeps the panel open", full, [](NavController& n) { n.setFilesFullscreen(false); },
       files},
      {"toggleFilesFullscreen with files closed opens full screen", assistant,
       [](NavController& n) { n.toggleFilesFullscreen(); }, full},
      {"toggleFilesFullscreen with files closed but a stale full-screen flag still opens full screen",
       with({.filesFullscreen = true}), [](NavController& n) { n.toggleFilesFullscreen(); }, full},
      {"toggleFilesFullscreen with files open goes full screen", files,
       [](NavController& n) { n.toggleFilesFullscreen(); }, full},
      {"toggleFilesFullscreen pressed again leaves full screen, keeps files", full,
       [](NavController& n) { n.toggleFilesFullscreen(); }, files},
      {"setAssistant(true) closes files and full screen", full, [](NavController& n) { n.setAssistant(true); },
       assistant},
      {"setAssistant(false) touches nothing else", with({.filesFullscreen = true, .assistantOpen = true}),
       [](NavController& n) { n.setAssistant(false); }, with({.filesFullscreen = true})},
      {"toggleAssistant twice", files,
       [](NavController& n) {
         // The first call swaps files for the assistant and the second closes the assistant. Files
         // are not restored, so the result is the plain default state and not `files`.
         n.toggleAssistant();
         n.toggleAssistant();
       },
       NavState{}},
      {"revealInFiles opens files, closes the assistant, keeps full screen as it was",
       with({.filesFullscreen = true, .assistantOpen = true}), [](NavController& n) { n.revealInFiles("/var/log"); },
       with({.sftpOpen = true, .filesFullscreen = true, .filesReveal = FilesRevealRequest{"/var/log", 1}})},
      {"the same path revealed twice is two requests", NavState{},
       [](NavController& n) {
         // The serial goes from 1 to 2 while the path stays "/tmp". Without it the two states
         // would be equal, and observers, who hear only real changes, would miss the second
         // request.
         n.revealInFiles("/tmp");
         n.revealInFiles("/tmp");
       },
       with({.sftpOpen = true, .filesReveal = FilesRevealRequest{"/tmp", 2}})},
  });
}

TEST(NavControllerTest, SplitRailAndPhoneTabs) {
  // The last session is "s" although snippets is on show, so the sessions tab has something to
  // switch to that differs from the current target.
  const NavState lastS = with({.target = ParcTarget{ParcSection::snippets}, .lastSessionId = QString("s")});
  // Choosing the sessions tab shows the last session if there is one; with none, just the tab
  // changes and the vault stays the target. The first parc row starts in snippets and stays there.
  // Picking a tab leaves phoneSessionOpen as it was; closePhoneSession is what lowers it in this
  // table.
  runCases({
      {"splitWith(id)", NavState{}, [](NavController& n) { n.splitWith(QString("b")); },
       with({.secondarySessionId = QString("b")})},
      {"splitWith(none) clears", with({.secondarySessionId = QString("b")}),
       [](NavController& n) { n.splitWith(std::nullopt); }, NavState{}},
      {"toggleRail", NavState{}, [](NavController& n) { n.toggleRail(); }, with({.railCollapsed = true})},
      {"closePhoneSession", kInSession, [](NavController& n) { n.closePhoneSession(); },
       kInSession.copyWith({.phoneSessionOpen = false})},
      {"sessions tab shows the last session", lastS, [](NavController& n) { n.setPhoneTab(PhoneTab::sessions); },
       lastS.copyWith({.target = SessionTarget{"s"}})},
      {"sessions tab without a last session keeps the target",
       with({.target = VaultTarget{}, .phoneTab = PhoneTab::vault}),
       [](NavController& n) { n.setPhoneTab(PhoneTab::sessions); }, with({.target = VaultTarget{}})},
      {"parc tab keeps the hosts section", lastS.copyWith({.phoneSessionOpen = true}),
       [](NavController& n) { n.setPhoneTab(PhoneTab::parc); },
       lastS.copyWith({.phoneTab = PhoneTab::parc, .phoneSessionOpen = true})},
      {"parc tab from a session shows hosts", kInSession, [](NavController& n) { n.setPhoneTab(PhoneTab::parc); },
       kInSession.copyWith({.target = ParcTarget{}, .phoneTab = PhoneTab::parc})},
      {"vault tab", kInSession, [](NavController& n) { n.setPhoneTab(PhoneTab::vault); },
       kInSession.copyWith({.target = VaultTarget{}, .phoneTab = PhoneTab::vault})},
      {"settings tab", kInSession, [](NavController& n) { n.setPhoneTab(PhoneTab::settings); },
       kInSession.copyWith({.target = SettingsTarget{}, .phoneTab = PhoneTab::settings})},
  });
}

// sessionGone takes the closed id and the sessions still open. Losing the shown or the last
// session picks a replacement from the end of that list, or closes the panels when the list is
// empty. Losing the partner ends just the split.
TEST(NavControllerTest, NavigationFollowsSessionsAsTheyClose) {
  // The closed session "s2" is merely the last one here, not the target, so these rows show that
  // lastSessionId alone is enough to trigger a replacement. The collapsed rail and the parc tab
  // are set to prove that both survive.
  const NavState parcWithLast = with({.target = ParcTarget{ParcSection::snippets},
                                      .railCollapsed = true,
                                      .sftpOpen = true,
                                      .phoneTab = PhoneTab::parc,
                                      .lastSessionId = QString("s2")});
  // Back on the hosts workspace with every panel closed, the rail and phone tab kept.
  const NavState home = with({.railCollapsed = true, .phoneTab = PhoneTab::parc});
  // With no sessions left, the partner, files, full screen, the reveal request and the phone
  // session view all go. A Library target keeps its section, while a session or editor target
  // becomes hosts. The vault row has no last session, so "s2" matches nothing and the state stays
  // put.
  runCases({
      {"the only session closes while shown: hosts workspace, all closed", kInSession,
       [](NavController& n) { n.sessionGone("s2", {}); }, NavState{}},
      {"the last session closes while the snippets section shows: the section stays", parcWithLast,
       [](NavController& n) { n.sessionGone("s2", {}); }, home.copyWith({.target = ParcTarget{ParcSection::snippets}})},
      {"the shown session closes, others remain: the last of them is shown", kInSession,
       [](NavController& n) {
         // "s3" is chosen because it ends the list, even though "s1" is already visible as the
         // partner. The split with "s1" and the files panel remain.
         n.sessionGone("s2", {"s1", "s3"});
       },
       kInSession.copyWith({.target = SessionTarget{"s3"}, .lastSessionId = QString("s3")})},
      {"the shown session was also the partner: partner cleared too",
       kInSession.copyWith({.secondarySessionId = QString("s2")}),
       [](NavController& n) { n.sessionGone("s2", {"s1"}); },
       kInSession.copyWith({.target = SessionTarget{"s1"}, .lastSessionId = QString("s1"), .clearSecondary = true})},
      {"the last session closes while hosts show, others remain: a session becomes the target", parcWithLast,
       [](NavController& n) {
         // Snippets gives way to "s5" even though no session was on screen. The phone tab stays on
         // parc and the files panel stays open.
         n.sessionGone("s2", {"s4", "s5"});
       },
       parcWithLast.copyWith({.target = SessionTarget{"s5"}, .lastSessionId = QString("s5")})},
      {"the partner closes: only the partner is cleared", kInSession,
       [](NavController& n) { n.sessionGone("s1", {"s2"}); }, kInSession.copyWith({.clearSecondary = true})},
      {"neither shown, last nor partner: nothing changes", kInSession,
       [](NavController& n) {
         // "s9" is neither target, partner nor last session, so the list of open sessions is not
         // used to pick anything.
         n.sessionGone("s9", {"s1", "s2"});
       },
       kInSession},
      {"a target that is not a session and no last session: nothing changes", with({.target = VaultTarget{}}),
       [](NavController& n) { n.sessionGone("s2", {}); }, with({.target = VaultTarget{}})},
      {"the editor shows and the last session closes, none remain: hosts",
       with({.target = EditorTarget{QString("e")},
             .assistantOpen = true,
             .phoneSessionOpen = true,
             .lastSessionId = QString("s2")}),
       [](NavController& n) { n.sessionGone("s2", {}); }, NavState{}},
  });
}

// editorGone acts only when the target is the editor of exactly that id. An editor without an id
// never matches, and other targets are left alone.
TEST(NavControllerTest, NavigationFollowsEditorsAsTheyClose) {
  const NavState inEditor = with({.target = EditorTarget{QString("e1")},
                                  .sftpOpen = true,
                                  .phoneSessionOpen = true,
                                  .lastSessionId = QString("s1")});
  // With no sessions left the target becomes hosts and the phone session view closes, but the
  // files panel and lastSessionId are kept, unlike after sessionGone with an empty list.
  runCases({
      {"back to the last session when it is still open", inEditor,
       [](NavController& n) {
         // "s1" wins although "s2" ends the list: after an editor closes, the last session is
         // preferred for as long as it is still open.
         n.editorGone("e1", {"s1", "s2"});
       },
       inEditor.copyWith({.target = SessionTarget{"s1"}})},
      {"the last session is gone: the last open one", inEditor,
       [](NavController& n) {
         // The last session "s1" is missing from the list, so its final entry "s4" is shown and
         // becomes the last session too.
         n.editorGone("e1", {"s3", "s4"});
       },
       inEditor.copyWith({.target = SessionTarget{"s4"}, .lastSessionId = QString("s4")})},
      {"no terminals left: hosts, panels kept, phone session view closed", inEditor,
       [](NavController& n) { n.editorGone("e1", {}); },
       inEditor.copyWith({.target = ParcTarget{ParcSection::hosts}, .phoneSessionOpen = false})},
      {"another editor session closed: nothing", inEditor, [](NavController& n) { n.editorGone("e2", {}); }, inEditor},
      {"the editor without a session is not that editor", inEditor.copyWith({.target = EditorTarget{}}),
       [](NavController& n) { n.editorGone("e1", {}); }, inEditor.copyWith({.target = EditorTarget{}})},
      {"not in the editor: nothing", kInSession, [](NavController& n) { n.editorGone("e1", {}); }, kInSession},
  });
}

TEST(NavControllerTest, ObserversHearEachRealChangeOnce) {
  NavController nav;
  // The spy has to be attached before the first operation, since it counts only the signals sent
  // after it connects.
  QSignalSpy spy(&nav.state(), &NotifierSignals::changed);
  nav.openSession("a");
  nav.openSession("a");  // same state again
  // Three calls but two changes: opening "a" and collapsing the rail each signal once, and the
  // repeated open leaves an equal state and stays silent.
  nav.toggleRail();
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(nav.state().value().target, WorkspaceTarget(SessionTarget{"a"}));
}

// A files pane opened by a reveal takes it up; a pane opened later finds it taken.
TEST(NavControllerTest, EachRevealRequestIsTakenOnce) {
  // A request is identified by its serial, not its path. The first take of a serial returns true
  // and a second returns false; revealing the same path again issues a new serial that can be
  // taken once more.
  NavController nav;
  nav.revealInFiles("/etc/hosts");
  const int first = nav.current().filesReveal->serial;
  EXPECT_TRUE(nav.takeFilesReveal(first));
  EXPECT_FALSE(nav.takeFilesReveal(first)) << "a pane opened later";
  nav.revealInFiles("/etc/hosts");
  EXPECT_TRUE(nav.takeFilesReveal(nav.current().filesReveal->serial)) << "the same path asked again";
}
