// The GitHub tab against a GitHub of our own on 127.0.0.1, in a shown window: connecting an
// account with its token, the repositories of the shown account (fetched again only when the
// account or its token changes, or on request), the account menu, and the clone dialog with the
// real git, which opens the clone in the editor.
#include "ui/screens/editor/github_panel.h"

#include "ssh/editor/git_clone.h"
#include "ssh/editor/github_api.h"
#include "support/fake_github_server.h"
#include "ui/app/editor_providers.h"
#include "ui/app/editor_sidebar_state.h"
#include "ui/app/github_providers.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_row_list.h"
#include "ui/screens/editor/editor_session_view.h"
#include "ui/screens/editor/github_clone.h"
#include "ui/screens/editor/github_connect.h"
#include "ui/screens/editor/github_panel_controller.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The timestamp is a default one, so records made here differ just by id, login and token. Calling
// it again with the same id makes a replacement for that record, which is how a changed token is
// tested.
GithubAccountItemPtr account(const QString& id, const QString& login, const QString& token = "t") {
  return std::make_shared<const GithubAccountItem>(id, Timestamp(),
                                                   GithubAccountItem::Fields{.login = login, .token = token});
}

// The short name is what follows the first slash: "octo/Web" gives "Web". The description is
// optional, so a missing one and an empty one can both be tried.
GithubRepo repo(const QString& fullName, std::optional<QString> description) {
  return GithubRepo{.fullName = fullName, .name = fullName.section('/', 1), .description = std::move(description)};
}

TEST(GithubPanelModel, AccountsSortByLoginWhateverTheCaseAndTheFilterReadsNamesAndDescriptions) {
  QStringList logins;
  // Given as Bob, carol, alice; a plain comparison of character codes would put Bob before alice,
  // so the expected order shows that case is ignored.
  for (const GithubAccountItemPtr& a :
       githubAccountsByLogin({account("1", "Bob"), account("2", "carol"), account("3", "alice")})) {
    logins << a->login();
  }
  EXPECT_EQ(logins, (QStringList{"alice", "Bob", "carol"}));

  const QList<GithubRepo> repos{repo("octo/Web", std::nullopt), repo("octo/api", QString("The WEB backend")),
                                repo("team/tools", QString())};
  // Reduces a filtered list to its full names, in the order the filter returns them.
  const auto kept = [&](const QString& filter) {
    QStringList names;
    for (const GithubRepo& r : filterGithubRepos(repos, filter)) names << r.fullName;
    return names;
  };
  const std::vector<std::pair<QString, QStringList>> cases{
      {"", {"octo/Web", "octo/api", "team/tools"}},
      {"  web ", {"octo/Web", "octo/api"}},  // a name, and a description only
      {"team/", {"team/tools"}},             // the owner is part of the full name
      {"backend", {"octo/api"}},             // no description: only the name counts
      {"nothing", {}},
  };
  // The filter text is added to the failure message, since the cases share this one line.
  for (const auto& [filter, expected] : cases) EXPECT_EQ(kept(filter), expected) << filter.toStdString();
}

// A target's value is "local" for this computer and the vault id for a host, while its place is
// the name shown to the user. The hosts go in as web, Api and come out as Api, web. With local
// editing off and no hosts, the list is empty, the case in which cloning shows a note instead of
// the dialog.
TEST(GithubPanelModel, CloneTargetsOfferThisComputerFirstThenTheHostsByLabel) {
  const QList<HostItemPtr> hosts{std::make_shared<const HostItem>("h1", Timestamp(), HostItem::Fields{.label = "web"}),
                                 std::make_shared<const HostItem>("h2", Timestamp(), HostItem::Fields{.label = "Api"})};
  QStringList values;
  for (const CloneTarget& t : cloneTargets(true, "box", hosts)) values << t.value() + "=" + t.place();
  EXPECT_EQ(values, (QStringList{"local=box", "h2=Api", "h1=web"}));
  EXPECT_TRUE(cloneTargets(false, "box", {}).isEmpty());
}

class GithubPanelTest : public testing::Test {
 protected:
  // Twelve repositories, repo-0 to repo-11, so that a filter on "repo-1" has three matches:
  // repo-1, repo-10 and repo-11.
  GithubPanelTest() { server_.setRepoCount(12); }

  // Called while state_ is being initialised, so it may use nothing but server_, which is declared
  // before it.
  std::shared_ptr<GithubAddresses> addresses() {
    return std::make_shared<GithubAddresses>(GithubAddresses{server_.apiAddress(), server_.webAddress()});
  }
  VaultRepository& vault() { return state_.vault(); }
  QList<GithubAccountItemPtr> accounts() { return vault().allOf<GithubAccountItem>(); }
  // Counts the requests for the repository list alone; other calls to the same server, such as the
  // check of a token, have other paths and are left out.
  int repoRequests() const {
    int n = 0;
    for (const auto& r : server_.apiRequests()) n += r.path == "/user/repos" ? 1 : 0;
    return n;
  }
  template <class W = QWidget>
  W* inRoute(const QString& name) const {
    // Gives null when no dialog is open or when it has no such child, so wait loops can call it
    // before the dialog appears.
    return window_.route() ? window_.route()->findChild<W*>(name) : nullptr;
  }
  // Collects just the visible, non-empty texts of the open dialog, so a hidden error line can't
  // satisfy a check.
  QStringList routeTexts() const {
    QStringList texts;
    if (!window_.route()) return texts;
    for (VoText* t : window_.route()->findChildren<VoText*>()) {
      if (t->isVisible() && !t->text().isEmpty()) texts << t->text();
    }
    return texts;
  }
  // Needs panel_ to be set first. It asks whether a row is visible relative to the panel, so rows
  // that are hidden inside the panel are left out, and it returns short names such as "repo-1".
  QStringList repoRows() const {
    QStringList names;
    for (EditorSourceRow* row : panel_->repos()->rows()) {
      if (row->isVisibleTo(panel_)) names << row->spec().title;
    }
    return names;
  }
  // A missing or hidden message reads as an empty string, which lets a wait loop compare it at any
  // moment.
  QString message() const {
    auto* text = window_.findChild<VoText*>("github-message");
    return text && text->isVisible() ? text->text() : QString();
  }
  // Chooses the menu row `fromEnd` rows above the last (0: the last).
  void chooseFromMenu(int fromEnd) {
    // Counting from the end keeps the numbers stable while the list of accounts changes: 0
    // disconnects with two accounts and with one, 2 refreshes, and 3 is the last account.
    QTest::mouseClick(window_.findChild<QWidget*>("github-account-more"), Qt::LeftButton);
    auto* menu = inRoute<VoMenuPanel>("menu-panel");
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_End);
    for (int i = 0; i < fromEnd; ++i) QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Return);
    // The choice takes effect on a later turn of the event loop, so one round is run before the
    // test goes on.
    QCoreApplication::processEvents();
  }
  void typeToken(const QString& token) {
    auto* field = inRoute<VoTextField>("github-token");
    ASSERT_NE(field, nullptr);
    auto* line = qobject_cast<QLineEdit*>(field->editor());
    ASSERT_NE(line, nullptr);
    // A rejected token stays in the field, so it has to be selected for the new one to replace it
    // instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, token);
    QTest::keyClick(line, Qt::Key_Return);
  }

  FakeGithubServer server_;
  // The order of these members matters: the provider override reads the addresses of server_, and
  // window_ reads the container of state_. They are destroyed in reverse, the window first and the
  // server last.
  ShellState state_{nullptr, {ProviderContainer::overrideWithValue(githubAddressesProvider, addresses())}};
  ShellWindow window_{*state_.container, {1000, 700}};
  // Set by the tests that show the panel, and null in the others; the window is its parent.
  GithubPanel* panel_ = nullptr;
};

TEST_F(GithubPanelTest, ATokenIsCheckedThenStoredOncePerLoginAndItsRepositoriesShow) {
  panel_ = window_.put(new GithubPanel(&window_));
  auto* empty = window_.findChild<QWidget*>("github-empty");
  ASSERT_TRUE(empty->isVisible());
  // One mark, GitHub's: not the empty state's own mark beside it.
  QStringList marks;
  // Hidden marks are skipped, as the check is about what the user sees and not about which widgets
  // exist.
  for (BrandMarkIcon* m : empty->findChildren<BrandMarkIcon*>())
    if (m->isVisible()) marks << (m->mark() == BrandMark::github ? "github" : "other brand");
  for (SignalMark* m : empty->findChildren<SignalMark*>())
    if (m->isVisible()) marks << "signal";
  EXPECT_EQ(marks, QStringList{"github"});
  QTest::mouseClick(window_.findChild<QWidget*>("github-connect"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return inRoute("github-token") != nullptr; }));

  // Rejected: the sentence under the field, the token kept there, nothing stored.
  typeToken("ghp_wrong");
  ASSERT_TRUE(
      waitUntil([&] { return routeTexts().contains("GitHub rejects this token: check it or create a new one."); }));
  EXPECT_EQ(inRoute<VoTextField>("github-token")->text(), "ghp_wrong");
  EXPECT_TRUE(accounts().isEmpty());
  // The rejected token may stand in the input field, but no text of the dialog, the error sentence
  // included, may repeat it.
  for (const QString& text : routeTexts()) EXPECT_FALSE(text.contains("ghp_wrong"));

  // The spaces around the token are typed on purpose: the stored token is compared below with the
  // bare one, so it must have been trimmed.
  typeToken(" " + server_.token() + " ");
  ASSERT_TRUE(waitUntil([&] { return window_.route() == nullptr; }));
  ASSERT_EQ(accounts().size(), 1);
  const QString id = accounts().first()->id();
  EXPECT_EQ(accounts().first()->login(), "octo");
  EXPECT_EQ(accounts().first()->token(), server_.token());
  EXPECT_EQ(accounts().first()->name(), "Octo Cat");
  // Nothing tells the panel to load here: storing the account in the vault is enough to make it
  // fetch the list.
  ASSERT_TRUE(waitUntil([&] { return repoRows().size() == 12; }));
  EXPECT_EQ(window_.findChild<EditorSourceRow*>("github-account")->spec().title, "@octo");
  EXPECT_EQ(repoRows().first(), "repo-0");
  EXPECT_TRUE(window_.findChild<QWidget*>("github-repo-octo/repo-11")->isVisible());

  // The same login in another case replaces the token of the same record.
  server_.setUserJson(R"({"login":"OCTO"})");
  // Opens the dialog directly, not through the panel, to get at the account it returns. The task
  // is held while the test types and is finished by runTask below.
  QCoro::Task<std::optional<GithubAccountItemPtr>> again = showGithubConnectDialog(&window_, *state_.container);
  ASSERT_TRUE(waitUntil([&] { return inRoute("github-token") != nullptr; }));
  typeToken(server_.token());
  const std::optional<GithubAccountItemPtr> saved = runTask(std::move(again));
  ASSERT_TRUE(saved.has_value());
  // The login now comes back as OCTO and was stored as octo. The same id and a count of one show
  // that the record was updated and no second one added.
  EXPECT_EQ((*saved)->id(), id);
  ASSERT_EQ(accounts().size(), 1);
  EXPECT_EQ(accounts().first()->login(), "OCTO");
  ASSERT_TRUE(
      waitUntil([&] { return window_.findChild<EditorSourceRow*>("github-account")->spec().title == "@OCTO"; }));
}

TEST_F(GithubPanelTest, RepositoriesAreFetchedPerAccountAndTokenOrOnRequestAndAFailureOffersRetry) {
  // Bravo is stored first, yet Alpha is the account shown, because the panel takes the first by
  // login and not by the order of storing.
  runTask(vault().upsert(account("b", "bravo", server_.token())));
  runTask(vault().upsert(account("a", "Alpha", server_.token())));
  panel_ = window_.put(new GithubPanel(&window_));
  ASSERT_TRUE(waitUntil([&] { return repoRows().size() == 12; }));
  EXPECT_EQ(window_.findChild<EditorSourceRow*>("github-account")->spec().title, "@Alpha");
  // With two accounts in the vault, only the list of the shown one has been asked for.
  EXPECT_EQ(repoRequests(), 1);

  // Typing and a vault change fetch nothing.
  auto* filter = qobject_cast<QLineEdit*>(window_.findChild<VoTextField*>("github-filter")->editor());
  QTest::keyClicks(filter, "REPO-1");
  // The text is matched anywhere in the name and without regard to case, so "REPO-1" finds repo-1,
  // repo-10 and repo-11.
  EXPECT_EQ(repoRows(), (QStringList{"repo-1", "repo-10", "repo-11"}));
  // Added to what is already typed, this makes "REPO-19", which matches nothing.
  QTest::keyClicks(filter, "9");
  EXPECT_EQ(message(), "No repository.");
  // A new host changes the vault but no account, so the panel has no reason to fetch.
  state_.addHost("h1", {.label = "web", .address = "10.0.0.1"});
  QCoreApplication::processEvents();
  filter->selectAll();
  QTest::keyClick(filter, Qt::Key_Backspace);
  // The twelve rows return from the list already held, which is why the number of requests is
  // still 1.
  EXPECT_EQ(repoRows().size(), 12);
  EXPECT_EQ(repoRequests(), 1);

  // Refresh fetches again; a failure stays with its sentence until Retry.
  server_.answerApi(403, R"({"message":"rate"})", QByteArray("0"));
  chooseFromMenu(2);
  ASSERT_TRUE(waitUntil([&] { return message() == "GitHub rate limit reached, try again in a few minutes."; }));
  // One request came from opening the panel and one from Refresh; the failure started no further
  // attempt by itself.
  EXPECT_EQ(repoRequests(), 2);
  auto* retry = window_.findChild<VoButton*>("github-retry");
  ASSERT_TRUE(retry->isVisible());
  // The prepared failure has to be removed before the click, or Retry would get the same answer
  // again.
  server_.clearApiAnswer();
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return repoRows().size() == 12; }));
  EXPECT_EQ(repoRequests(), 3);

  // Another account: its own request. Its token changed in the vault: fetched again.
  chooseFromMenu(3);
  // Both conditions are needed: twelve rows alone could still be those of Alpha, and the fourth
  // request alone doesn't mean that its answer has been shown.
  ASSERT_TRUE(waitUntil([&] { return repoRequests() == 4 && repoRows().size() == 12; }));
  EXPECT_EQ(window_.findChild<EditorSourceRow*>("github-account")->spec().title, "@bravo");
  // Same id and same login, so the token is the only difference, and that is enough for the fifth
  // request.
  runTask(vault().upsert(account("b", "bravo", "ghp_revoked")));
  ASSERT_TRUE(waitUntil([&] { return message() == "GitHub rejects this token: check it or create a new one."; }));
  EXPECT_EQ(repoRequests(), 5);

  // Disconnect asks first; then the first remaining account shows, and after the last, the
  // invitation.
  chooseFromMenu(0);
  ASSERT_TRUE(waitUntil([&] { return inRoute("confirm-ok") != nullptr; }));
  EXPECT_TRUE(routeTexts().contains("Disconnect @bravo?"));
  QTest::mouseClick(inRoute("confirm-ok"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return accounts().size() == 1; }));
  // The vault loses the account first and the panel follows, so the title is waited for
  // separately.
  ASSERT_TRUE(
      waitUntil([&] { return window_.findChild<EditorSourceRow*>("github-account")->spec().title == "@Alpha"; }));
  chooseFromMenu(0);
  ASSERT_TRUE(waitUntil([&] { return inRoute("confirm-ok") != nullptr; }));
  QTest::mouseClick(inRoute("confirm-ok"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window_.findChild<QWidget*>("github-empty")->isVisible(); }));
  EXPECT_TRUE(accounts().isEmpty());
}

// The controller alone, watched as the panel watches it: only real changes are announced, and
// the answer for an account no longer shown never lands.
TEST_F(GithubPanelTest, TheControllerAnnouncesRealChangesOnlyAndDropsTheAnswerOfAnAccountLeft) {
  // Built over the container's API without a panel, so that the states seen below come from the
  // calls made here and not from a widget.
  GithubPanelController controller(state_.container->read(githubApiProvider));
  QList<GithubPanelState> seen;
  // Keeps a copy of the state at each announcement, so that a state that lasted only a moment can
  // still be found afterwards.
  QObject::connect(&controller.state(), &NotifierSignals::changed, [&] { seen << controller.current(); });
  // Alpha, the first by login, has a valid token and bravo a revoked one. A loaded state could
  // therefore come only from alpha, and the failure only from bravo.
  const QList<GithubAccountItemPtr> accounts{account("b", "bravo", "ghp_revoked"),
                                             account("a", "alpha", server_.token())};
  controller.setAccounts(accounts);
  EXPECT_EQ(controller.current().shown()->login(), "alpha");
  EXPECT_EQ(controller.current().load, GithubPanelState::Load::loading);
  controller.select("b");  // before alpha's repositories arrive
  ASSERT_TRUE(waitUntil([&] { return controller.current().load == GithubPanelState::Load::failed; }));
  // Two requests mean that alpha's did go out before the switch. Without this wait and the round
  // of events after it, the checks could pass simply because alpha's answer had not arrived yet.
  ASSERT_TRUE(waitUntil([&] { return repoRequests() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.current().failure->kind, GithubFailure::invalidToken);
  EXPECT_TRUE(controller.current().repos.isEmpty());
  // Looks through the whole history and not just the final state, since a late answer could have
  // shown alpha's repositories briefly before the failure replaced them.
  for (const GithubPanelState& state : seen) EXPECT_NE(state.load, GithubPanelState::Load::loaded);

  // The same accounts again (the vault moved for another record), the same filter: nothing.
  const qsizetype announced = seen.size();
  // The same accounts with the same tokens must neither announce a change nor start a fetch;
  // setting the filter to the empty text it already has must not either.
  controller.setAccounts(accounts);
  controller.setFilter(QString());
  EXPECT_EQ(seen.size(), announced);
  EXPECT_EQ(repoRequests(), 2);
  controller.setFilter("x");
  // The counterpart of the check above: a filter that really changes is announced exactly once, so
  // the silence before was not due to a lost connection.
  EXPECT_EQ(seen.size(), announced + 1);
}

// Reuses the server, state and window of the panel tests but shows no GithubPanel. panel_ stays
// null here, so repoRows() must not be called from these tests.
class GithubCloneTest : public GithubPanelTest {
 protected:
  GithubRepo demo() const {
    return GithubRepo{.fullName = "octo/demo",
                      .name = "demo",
                      .owner = "octo",
                      .cloneUrl = server_.cloneUrl(),
                      .defaultBranch = "main"};
  }
  // The controller is found as a child of the open dialog. It is null before the dialog opens, and
  // a pointer taken from here must not be used after the dialog has closed.
  GithubCloneController* controller() const {
    return window_.route() ? window_.route()->findChild<GithubCloneController*>() : nullptr;
  }
  // Replaces the proposed "~/demo" by typing, as a user would. The dialog must be open, since the
  // field is used without a null check.
  void setFolder(const QString& folder) {
    auto* line = qobject_cast<QLineEdit*>(inRoute<VoTextField>("github-clone-folder")->editor());
    line->selectAll();
    QTest::keyClicks(line, folder);
  }
  QString machine() { return *state_.container->read(localMachineNameProvider); }

  // Built after the base class, so the server already exists and can give its token.
  GithubAccountItemPtr account_ = account("a", "octo", server_.token());
  // An existing folder serves both cases: cloning into it must fail, and a new folder inside it is
  // a valid target. It is removed with the fixture.
  QTemporaryDir dir_;
};

TEST_F(GithubCloneTest, OnThisComputerAFailureKeepsTheDialogAndASuccessOpensTheCloneInTheEditor) {
  window_.put(new QWidget(&window_));
  // The task runs as far as the open dialog and is then held in flow. It ends when the dialog is
  // done, so the test works on the dialog first and calls runTask afterwards.
  QCoro::Task<void> flow = cloneGithubRepo(&window_, *state_.container, account_, demo());
  // The dialog opens before the branches have arrived, so the controller being there is not enough
  // to wait for.
  ASSERT_TRUE(waitUntil([&] { return controller() && controller()->current().branches.size() == 3; }));
  EXPECT_EQ(controller()->current().branches, (QStringList{"main", "dev", "feature"}));
  EXPECT_EQ(inRoute<VoTextField>("github-clone-folder")->text(), "~/demo");
  EXPECT_EQ(inRoute<VoSelect<QString>>("github-clone-target")->displayText(), machine() + " (this computer)");
  EXPECT_FALSE(inRoute("github-clone-host-notice")->isVisible());

  // A blank folder does nothing; one that exists fails with the place named and stays typed.
  setFolder("   ");
  QTest::mouseClick(inRoute("github-clone-ok"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(controller()->current().busy);
  // No git request reached the server, so the blank folder was stopped before any clone began.
  EXPECT_TRUE(server_.gitRequests().isEmpty());
  setFolder(dir_.path());
  QTest::mouseClick(inRoute("github-clone-ok"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return inRoute("github-clone-error") && inRoute("github-clone-error")->isVisible(); }));
  EXPECT_EQ(inRoute<VoText>("github-clone-error")->text(),
            "This folder already exists on " + machine() + ": choose another one.");
  // The typed path is still there after the failure, so the user can correct it instead of typing
  // it again.
  EXPECT_EQ(inRoute<VoTextField>("github-clone-folder")->text(), dir_.path());

  // Another branch than the default one, in a new folder: the editor opens on the clone.
  controller()->chooseBranch("dev");
  const QString target = dir_.filePath("demo");
  setFolder(target);
  QTest::keyClick(qobject_cast<QLineEdit*>(inRoute<VoTextField>("github-clone-folder")->editor()), Qt::Key_Return);
  // A real git process does the cloning here, hence the long limit.
  runTask(std::move(flow), std::chrono::seconds(60));
  EXPECT_EQ(window_.route(), nullptr);
  QFile readme(target + "/README");
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  // The README differs by branch, so "hello dev" proves that the chosen branch was checked out and
  // not the default main.
  EXPECT_EQ(readme.readAll(), "hello dev\n");
  const EditorSessionPtr opened = state_.container->read(editorSessionsProvider)->last();
  ASSERT_NE(opened, nullptr);
  // The target is an absolute path, and the editor's root must equal it exactly.
  EXPECT_EQ(opened->root().value(), target);
  EXPECT_EQ(opened->localMachine(), machine());
}

TEST_F(GithubCloneTest, OnAHostWhoseSessionCannotCloneTheDialogSaysSoAndWithoutPlacesNoDialogShows) {
  state_.addHost("h1", {.label = "web", .address = "10.0.0.1"});
  window_.put(new QWidget(&window_));
  QCoro::Task<void> flow = cloneGithubRepo(&window_, *state_.container, account_, demo());
  ASSERT_TRUE(waitUntil([&] { return controller() != nullptr; }));
  // Chosen by the host's vault id, the value that a host target carries; the label "web" is what
  // the error sentence then shows.
  controller()->chooseTarget("h1");
  QCoreApplication::processEvents();
  EXPECT_TRUE(inRoute("github-clone-host-notice")->isVisible());
  QTest::mouseClick(inRoute("github-clone-ok"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return inRoute("github-clone-error") && inRoute("github-clone-error")->isVisible(); }));
  // The clone fails because the host's session is not connected, and the sentence appears in the
  // dialog, which stays open until Cancel.
  EXPECT_EQ(inRoute<VoText>("github-clone-error")->text(), "The session of web is not connected.");
  QTest::mouseClick(inRoute("github-clone-cancel"), Qt::LeftButton);
  runTask(std::move(flow));
  // A cancelled clone must leave no editor session behind.
  EXPECT_TRUE(state_.container->read(editorSessionsProvider)->value().isEmpty());

  // No host and no editing of this computer's folders: a note instead of the dialog.
  ShellState bare{nullptr,
                  {ProviderContainer::overrideWithValue(localEditorSupportedProvider, std::make_shared<bool>(false))}};
  // A second window over its own container, so the host added above is not in its vault and there
  // is no place left to clone to.
  ShellWindow window{*bare.container, {800, 600}};
  window.put(new QWidget(&window));
  QCoro::Task<void> noted = cloneGithubRepo(&window, *bare.container, account_, demo());
  ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<VoButton*>("confirm-ok"); }));
  QStringList texts;
  for (VoText* t : window.route()->findChildren<VoText*>()) texts << t->text();
  EXPECT_TRUE(texts.contains("No host in the vault: add one in the Parc.")) << texts.join("|").toStdString();
  // The note reuses the confirm dialog, so its one button is found under the name "confirm-ok" but
  // reads "Done".
  EXPECT_EQ(window.route()->findChild<VoButton*>("confirm-ok")->label(), "Done");
  QTest::mouseClick(window.route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
  runTask(std::move(noted));
  EXPECT_TRUE(waitUntil([&] { return window.route() == nullptr; }));
}

// Pictures for a person to look at, light and dark: the invitation, the connect dialog with a
// rejected token, the repositories, and the clone dialog with a failure.
TEST(GithubScreenshots, PanelConnectAndCloneDialogs) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  // Without the environment variable the test is skipped, so an ordinary run writes no files.
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  FakeGithubServer server;
  server.setRepoCount(9);
  QTemporaryDir dir;
  // The theme service is shared by the whole process, so the current theme is kept here and put
  // back after the loop.
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    // The colours are looked up by id among the application's themes and set before the window is
    // built.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    // Each theme gets a new state with no account, which is why the first picture can show the
    // invitation again.
    ShellState state{nullptr,
                     {ProviderContainer::overrideWithValue(
                         githubAddressesProvider, std::make_shared<GithubAddresses>(
                                                      GithubAddresses{server.apiAddress(), server.webAddress()}))}};
    state.addHost("h1", {.label = "web-1", .address = "10.0.0.5"});
    ShellWindow window(*state.container, {1100, 680});
    window.put(new EditorSessionView(std::nullopt, &window));
    state.container->read(editorSidebarTabProvider)->set(EditorSidebarTab::github);
    const auto save = [&](const QString& name) {
      // Several rounds of events let pending layout and painting finish before the window is
      // grabbed. The file name joins step and theme, as in github-empty-papier.png.
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      window.grab().save(QDir(folder).filePath(QStringLiteral("github-%1-%2.png").arg(name, themeId)));
    };
    save("empty");

    QCoro::Task<std::optional<GithubAccountItemPtr>> connecting = showGithubConnectDialog(&window, *state.container);
    ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<VoTextField*>("github-token"); }));
    auto* line = qobject_cast<QLineEdit*>(window.route()->findChild<VoTextField*>("github-token")->editor());
    QTest::keyClicks(line, "ghp_wrong");
    QTest::keyClick(line, Qt::Key_Return);
    // The picture has to show the rejection, so it waits until the check of the token has ended.
    ASSERT_TRUE(waitUntil([&] { return !window.route()->findChild<GithubConnectController*>()->current().checking; }));
    save("connect");
    // Dismissing the dialog lets the waiting task finish; runTask then sees it through before the
    // next step opens another dialog.
    window.route()->dismiss();
    runTask(std::move(connecting));

    const GithubAccountItemPtr octo = account("a", "octo", server.token());
    runTask(state.vault().upsert(octo));
    // Nine repositories are numbered from 0, so repo-8 is the last and its row shows that the list
    // has been built.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QWidget*>("github-repo-octo/repo-8") != nullptr; }));
    save("repos");

    const GithubRepo demo{.fullName = "octo/demo",
                          .name = "demo",
                          .owner = "octo",
                          .cloneUrl = server.cloneUrl(),
                          .defaultBranch = "main"};
    QCoro::Task<void> flow = cloneGithubRepo(&window, *state.container, octo, demo);
    ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<GithubCloneController*>(); }));
    auto* clone = window.route()->findChild<GithubCloneController*>();
    ASSERT_TRUE(waitUntil([&] { return clone->current().branches.size() == 3; }));
    save("clone");
    // The temporary folder already exists, so this clone fails at once and leaves its error
    // sentence for the next picture.
    runTask(clone->clone(dir.path()));
    save("clone-failed");
    clone->chooseTarget("h1");
    save("clone-host");
    window.route()->dismiss();
    runTask(std::move(flow));
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
