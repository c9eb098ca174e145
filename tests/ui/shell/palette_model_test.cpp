/*
 * Tests the function that turns a query into the palette's ranked rows, without any window.
 * Sources supply the hosts, snippets, sessions and other devices' sessions to search, and effects
 * supply what a row does when it runs. The tests compare titles, kinds and order, then run a row's
 * action and read what the recorder wrote down, which shows that the row carries the right target
 * and not just the right words. Rows are worked out afresh on each call, so a changed source needs
 * a new call.
 */
#include "ui/shell/palette_model.h"

#include "l10n/app_localizations.h"
#include "shell_support.h"
#include "support/run_task.h"
#include "ui/app/nav_controller.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const AppLocalizationsEn paletteEn;

// Effects that write down what they were asked.
struct Recorder {
  // One line per effect that ran, in order, with its arguments written out so that a test can
  // compare them as text.
  QStringList calls;
  // Starts on session s1, a place no tested screen leads to, so a move is visible and so is its
  // absence.
  NavController nav{NavState{.target = SessionTarget{"s1"}}};
  // The effects hold a pointer to this recorder, so it must outlive the commands built from them.
  // Calling it again gives new effects that write to the same list. None of the bodies waits for
  // anything: each notes its call and returns.
  PaletteEffects effects() {
    PaletteEffects e;
    e.openDirect = [this](DirectEndpoint d) -> QCoro::Task<void> {
      // The port is written out even when it is 22, whereas the row's title leaves that one out.
      calls << QString("direct %1@%2:%3").arg(d.user, d.host).arg(d.port);
      co_return;
    };
    e.openHost = [this](QString id) -> QCoro::Task<void> {
      calls << "host " + id;
      co_return;
    };
    e.showSession = [this](QString id) -> QCoro::Task<void> {
      calls << "session " + id;
      co_return;
    };
    e.jumpTo = [this](TerminalJump j) -> QCoro::Task<void> {
      // The end column is one past the match: two letters found at column 5 give "5-7".
      calls << QString("jump %1 %2 %3-%4").arg(j.sessionId).arg(j.line).arg(j.startColumn).arg(j.endColumn);
      co_return;
    };
    e.runSnippet = [this](TerminalSessionPtr s, QString id) -> QCoro::Task<void> {
      calls << "snippet " + id + " in " + s->id();
      co_return;
    };
    e.setTheme = [this](QString id) -> QCoro::Task<void> {
      calls << "theme " + id;
      co_return;
    };
    e.lockVault = [this]() -> QCoro::Task<void> {
      calls << "lock";
      co_return;
    };
    e.toggleFiles = [this]() -> QCoro::Task<void> {
      calls << "files";
      co_return;
    };
    e.newGroup = [this]() -> QCoro::Task<void> {
      calls << "new group";
      co_return;
    };
    e.manageGroups = [this]() -> QCoro::Task<void> {
      calls << "groups";
      co_return;
    };
    // The caller hands over a navigation step rather than a name. Applying it to nav lets a test
    // check where it leads; no other effect here touches nav.
    e.openScreen = [this](NavStep open) -> QCoro::Task<void> {
      open(nav);
      calls << "screen";
      co_return;
    };
    e.openBrowserPage = [this](std::optional<QString> url) -> QCoro::Task<void> {
      // A dash stands for no address at all, so that case can be told from an address that was
      // passed.
      calls << "browser " + url.value_or("-");
      co_return;
    };
    e.resumeLive = [this](OtherDeviceSession s) -> QCoro::Task<void> {
      calls << "resume " + s.record->id();
      co_return;
    };
    e.openLocalFolderInEditor = [this]() -> QCoro::Task<void> {
      calls << "local folder";
      co_return;
    };
    return e;
  }
};

QStringList titles(const QList<PaletteCommand>& commands) {
  QStringList result;
  for (const PaletteCommand& c : commands) result << c.title;
  return result;
}

SnippetItemPtr snippet(const QString& id, const QString& label, const QString& script) {
  // The default timestamp will do, as no test here looks at a snippet's date.
  return std::make_shared<const SnippetItem>(id, Timestamp(), SnippetItem::Fields{.label = label, .script = script});
}

TEST(PaletteModelTest, ATypedEndpointGivesADirectConnectionFirst) {
  Recorder recorder;
  // The host shares both the word "root" and the address with the queries, so the direct row has a
  // rival to come before. For "root" alone, which has no @, no direct row may lead.
  const PaletteSources sources{.hosts = {host("h1", {.label = "root box", .address = "10.0.0.5"})}};
  const struct {
    QString query;
    std::optional<QString> title;
  } cases[] = {
      {"root@10.0.0.5", "Direct connection to root@10.0.0.5"},
      {" root@10.0.0.5:22 ", "Direct connection to root@10.0.0.5"},
      {"root@10.0.0.5:2222", "Direct connection to root@10.0.0.5:2222"},
      {"root@10.0.0.5:0", std::nullopt},
      {"root@10.0.0.5:70000", std::nullopt},
      {"root", std::nullopt},
  };
  for (const auto& c : cases) {
    const QList<PaletteCommand> commands = paletteCommands(paletteEn, c.query, sources, recorder.effects());
    const bool direct = !commands.isEmpty() && commands.first().kind == PaletteKind::direct;
    EXPECT_EQ(direct ? std::optional(commands.first().title) : std::nullopt, c.title) << c.query.toStdString();
  }
  const QList<PaletteCommand> commands = paletteCommands(paletteEn, "root@10.0.0.5:2222", sources, recorder.effects());
  // The detail repeats the endpoint, and running the row passes on user, host and port as separate
  // values.
  EXPECT_EQ(commands.first().detail, "root@10.0.0.5:2222");
  runTask(commands.first().action());
  EXPECT_EQ(recorder.calls, QStringList({"direct root@10.0.0.5:2222"}));
}

TEST(PaletteModelTest, AWebAddressComesFirstAndOpensInTheBrowserButWordsWithASpaceDoNot) {
  Recorder recorder;
  // A host that also matches "localhost", so the web row has to be placed ahead of it, and a query
  // such as "localhost test" can still find something that is not a web row.
  const PaletteSources sources{.hosts = {host("h1", {.label = "localhost box", .address = "localhost"})}};
  // An address without a scheme gets one: http for localhost, https for example.com. A typed
  // scheme is kept letter for letter, capitals included. A space makes the query plain words, and
  // "a.b" is not taken for an address.
  const struct {
    QString query;
    std::optional<QString> url;
  } cases[] = {
      {"localhost:3000", "http://localhost:3000"},
      {"example.com/docs", "https://example.com/docs"},
      {"HTTPS://Example.com", "HTTPS://Example.com"},
      {"localhost test", std::nullopt},
      {"a.b", std::nullopt},
      {"localhost", "http://localhost"},
  };
  for (const auto& c : cases) {
    const QList<PaletteCommand> commands = paletteCommands(paletteEn, c.query, sources, recorder.effects());
    const bool web = !commands.isEmpty() && commands.first().kind == PaletteKind::web;
    EXPECT_EQ(web, c.url.has_value()) << c.query.toStdString();
    // At most one web row is offered, and only at the top.
    for (const PaletteCommand& command : commands.mid(1)) EXPECT_NE(command.kind, PaletteKind::web);
    // Queries that are not addresses have no web row to run, so the checks on title and action do
    // not apply.
    if (!web) continue;
    EXPECT_EQ(commands.first().title, "Open in the browser: " + *c.url);
    EXPECT_EQ(commands.first().detail, "Browser");
    runTask(commands.first().action());
    // The recorder is shared by the whole table, so only the latest call belongs to this case.
    EXPECT_EQ(recorder.calls.last(), "browser " + *c.url);
  }
  // The "Browser" action opens the browser on no address.
  const QList<PaletteCommand> commands = paletteCommands(paletteEn, "Browser", sources, recorder.effects());
  // Searched for by kind and title, since other rows may match the word too and the action's place
  // is not what is tested.
  const auto action = std::find_if(commands.begin(), commands.end(), [](const PaletteCommand& c) {
    return c.kind == PaletteKind::action && c.title == "Browser";
  });
  ASSERT_NE(action, commands.end());
  runTask(action->action());
  EXPECT_EQ(recorder.calls.last(), "browser -");
}

TEST(PaletteModelTest, AnEmptyQueryListsSessionsThenHostsAndNothingElse) {
  Recorder recorder;
  // Session "a" is the current one and runs on h1, "b" has no saved host, and the closed one must
  // not be listed.
  auto a = session("a", "h1", "alpha");
  auto b = session("b", std::nullopt, "beta");
  auto closed = session("c", std::nullopt, "gamma");
  closed->setState(LinkState::closed);
  // The snippet is there to be left out, as an empty query offers none. h2 was connected one
  // microsecond after the epoch: however old, a known connection ranks above none, so "db" comes
  // before "web".
  const PaletteSources sources{
      .hosts = {host("h1", {.label = "web", .address = "10.0.0.5"}),
                host("h2", {.label = "db", .address = "10.0.0.6", .lastConnectedAt = Timestamp::fromMicros(1)})},
      .snippets = {snippet("sn", "uptime", "uptime")},
      .sessions = {a, b, closed},
      .currentSessionId = "a",
  };
  const QList<PaletteCommand> commands = paletteCommands(paletteEn, "", sources, recorder.effects());
  EXPECT_EQ(titles(commands), QStringList({"beta", "alpha", "db", "web"}))
      << "the session that is not current, then the host connected before";
  EXPECT_EQ(commands.first().detail, "Open session · root@10.0.0.5:22");
}

TEST(PaletteModelTest, TwoLettersFindTerminalTextAndJumpToIt) {
  Recorder recorder;
  auto a = session("a", std::nullopt, "alpha");
  // Three of the five lines hold the two letters, one of them in capitals: the search ignores
  // case.
  a->print({"ok", "disk zz full", "nothing", "zz top", "ZZ again"});
  const PaletteSources sources{.sessions = {a}};
  EXPECT_TRUE(paletteCommands(paletteEn, "z", sources, recorder.effects()).isEmpty()) << "one letter finds no text";

  QList<PaletteCommand> hits;
  // Only text rows are kept, so that rows of other kinds could not disturb the order being
  // checked.
  for (const PaletteCommand& c : paletteCommands(paletteEn, "zz", sources, recorder.effects())) {
    if (c.kind == PaletteKind::text) hits << c;
  }
  // Hits run from the bottom of the terminal upwards, the latest output first.
  ASSERT_EQ(titles(hits), QStringList({"ZZ again", "zz top", "disk zz full"}));
  EXPECT_EQ(hits.first().detail, "In alpha");
  runTask(hits.last().action());
  // The last hit is the line with index 1, "disk zz full". "disk " fills columns 0 to 4, so the
  // match is at 5 and 6 and ends before 7.
  EXPECT_EQ(recorder.calls, QStringList({"jump a 1 5-7"}));
}

TEST(PaletteModelTest, SnippetsNeedACurrentSession) {
  Recorder recorder;
  auto a = session("a", std::nullopt, "alpha");
  // The session exists but is not named as current, and an open session alone is not enough to run
  // a snippet in.
  PaletteSources sources{.snippets = {snippet("sn", "Restart nginx", "systemctl restart nginx")}, .sessions = {a}};
  QList<PaletteCommand> commands = paletteCommands(paletteEn, "nginx", sources, recorder.effects());
  ASSERT_EQ(commands.size(), 1);
  // The row stays in the list when it cannot run, and its detail says what to do first.
  EXPECT_FALSE(commands.first().enabled);
  EXPECT_EQ(commands.first().detail, "Open a session on the target host first.");

  // Only the current session changes, and the rows are asked for again, since those already built
  // keep their old state.
  sources.currentSessionId = "a";
  commands = paletteCommands(paletteEn, "nginx", sources, recorder.effects());
  EXPECT_TRUE(commands.first().enabled);
  EXPECT_EQ(commands.first().detail, "Run in the current session: alpha");
  runTask(commands.first().action());
  EXPECT_EQ(recorder.calls, QStringList({"snippet sn in a"}));
}

TEST(PaletteModelTest, TypedTextAlsoFindsThemesAndActions) {
  Recorder recorder;
  // Empty sources: themes and actions are found without them, so whatever matches here comes from
  // the palette's own entries.
  const QList<PaletteCommand> themes = paletteCommands(paletteEn, "theme", {}, recorder.effects());
  ASSERT_FALSE(themes.isEmpty());
  EXPECT_EQ(themes.first().kind, PaletteKind::theme);
  EXPECT_EQ(themes.first().detail, "Appearance");

  const QList<PaletteCommand> lock = paletteCommands(paletteEn, "lock vault", {}, recorder.effects());
  ASSERT_EQ(titles(lock), QStringList({"Lock vault"}));
  EXPECT_EQ(lock.first().detail, "Actions");
  EXPECT_TRUE(paletteCommands(paletteEn, "local terminal", {}, recorder.effects()).isEmpty())
      << "not offered where local terminals are not supported";
}

TEST(PaletteModelTest, TheShellsActionsAreFoundByTheirWordsAndDoWhatTheySay) {
  const AppLocalizationsFr paletteFr;
  const struct {
    const AppLocalizations* l10n;
    QString query;
    QString title;
    QString call;
    // Empty when the action does not navigate; the check below then expects nav to be still on s1,
    // where the recorder starts.
    std::optional<WorkspaceTarget> shows;  // after it ran
  } cases[] = {
      {&paletteEn, "open the library", "Open the Library", "screen", ParcTarget{ParcSection::hosts}},
      {&paletteFr, "ouvrir le parc", "Ouvrir le Parc", "screen", ParcTarget{ParcSection::hosts}},
      {&paletteEn, "session files", "Session files (SFTP, trash, editor)", "files", std::nullopt},
      {&paletteFr, "fichiers", "Fichiers de la session (SFTP, corbeille, éditeur)", "files", std::nullopt},
      {&paletteEn, "new group", "New group", "new group", std::nullopt},
      {&paletteFr, "gérer les groupes", "Gérer les groupes", "groups", std::nullopt},
      {&paletteEn, "open settings", "Open settings", "screen", SettingsTarget{}},
      {&paletteEn, "local folder in the editor", "Open a local folder in the editor", "local folder", std::nullopt},
      {&paletteFr, "dossier local", "Ouvrir un dossier local dans l'éditeur", "local folder", std::nullopt},
  };
  for (const auto& c : cases) {
    // A new recorder for each case puts nav back on s1 and keeps calls down to the one action just
    // run.
    Recorder recorder;
    const QList<PaletteCommand> commands = paletteCommands(*c.l10n, c.query, {}, recorder.effects());
    ASSERT_FALSE(commands.isEmpty()) << c.query.toStdString();
    EXPECT_EQ(commands.first().title, c.title);
    EXPECT_EQ(commands.first().kind, PaletteKind::action);
    runTask(commands.first().action());
    EXPECT_EQ(recorder.calls, QStringList{c.call}) << c.query.toStdString();
    // Actions that open a screen all record the same word, "screen", so the target is what tells
    // the library from the settings.
    EXPECT_EQ(recorder.nav.current().target, c.shows.value_or(SessionTarget{"s1"})) << c.query.toStdString();
  }
}

TEST(PaletteModelTest, OtherDevicesSessionsAreOfferedToResumeAboveHostsUnlessStale) {
  Recorder recorder;
  const HostItemPtr web = host("web", {.label = "web", .address = "10.0.0.5"});
  // Builds a session as seen from another device. Passing no host gives an empty endpoint as well,
  // the state of a session whose host has been deleted.
  const auto other = [&](const QString& id, const QString& title, bool stale, SessionPersistence persistence,
                         HostItemPtr on) {
    return OtherDeviceSession{
        std::make_shared<const LiveSessionItem>(
            id, Timestamp(),
            LiveSessionItem::Fields{.persistence = persistence, .deviceName = "laptop", .title = title}),
        on, on ? QStringLiteral("10.0.0.5") : QString(), stale};
  };
  // "plain" has no persistence and "gone" has no host, so neither can be resumed here and both are
  // left out. "stale" can be, and stays in the list.
  const PaletteSources sources{.hosts = {web},
                               .others = {other("fresh", "deploy", false, SessionPersistence::tmux, web),
                                          other("stale", "logs", true, SessionPersistence::tmux, web),
                                          other("plain", "top", false, SessionPersistence::none, web),
                                          other("gone", "build", false, SessionPersistence::tmux, nullptr)}};
  const QList<PaletteCommand> all = paletteCommands(paletteEn, "", sources, recorder.effects());
  // By the figures below, the stale session comes to 6000 - 1500 = 4500. The host sits between the
  // two sessions, so being stale costs a session its place above the hosts but not its place in
  // the list.
  EXPECT_EQ(titles(all), QStringList({"Resume deploy from laptop", "web", "Resume logs from laptop"}))
      << "6000 for a fresh one, 1500 less when stale; nothing that cannot open here";
  EXPECT_EQ(all.first().kind, PaletteKind::handoff);
  EXPECT_EQ(all.first().detail, "10.0.0.5");
  runTask(all.first().action());
  EXPECT_EQ(recorder.calls, QStringList({"resume fresh"}));
  // Each word has to match somewhere: "deploy" in the title, "10.0" in the endpoint. The host and
  // the stale session share the address but not the first word, so they drop out.
  EXPECT_EQ(titles(paletteCommands(paletteEn, "deploy 10.0", sources, recorder.effects())),
            QStringList({"Resume deploy from laptop"}))
      << "the title and the endpoint are searched too";
}

TEST(PaletteModelTest, AHostNamedAsTypedComesBeforeASessionThatOnlyHoldsItsLetters) {
  Recorder recorder;
  auto open = session("s1", "h1", "web-01");
  // The open session has the same name as its host h1, and it is current, so ranking must settle
  // both a tie between session and host and a rival host with a similar name.
  const PaletteSources sources{
      .hosts = {host("h1", {.label = "web-01", .address = "10.0.0.5"}),
                host("h2", {.label = "web-02", .address = "10.0.0.6"})},
      .sessions = {open},
      .currentSessionId = "s1",
  };
  // Named, because the loop's braced list needs a type to be written with each element.
  struct Case {
    QString query;
    QString first;
    PaletteKind kind;
  };
  // "web-02" is exactly the label of a host, which puts it above the session. For "web-01" both
  // session and host fit equally well and the session wins, as it does for "web", the start of
  // every name here.
  for (const Case& c : {Case{"web-02", "web-02", PaletteKind::host}, Case{"web-01", "web-01", PaletteKind::session},
                        Case{"web", "web-01", PaletteKind::session}}) {
    const QList<PaletteCommand> commands = paletteCommands(paletteEn, c.query, sources, recorder.effects());
    ASSERT_FALSE(commands.isEmpty()) << c.query.toStdString();
    EXPECT_EQ(commands.first().title, c.first) << c.query.toStdString();
    EXPECT_EQ(commands.first().kind, c.kind) << c.query.toStdString();
  }
}

TEST(PaletteModelTest, KeepsTheFortyBest) {
  Recorder recorder;
  PaletteSources sources;
  for (int i = 0; i < 60; ++i) {
    // The number is padded to two digits with zeros, giving node-00 to node-59. All sixty match
    // "node", so the limit of forty is what cuts the list.
    sources.hosts << host(QString("h%1").arg(i), {.label = QString("node-%1").arg(i, 2, 10, QChar('0'))});
  }
  const QList<PaletteCommand> commands = paletteCommands(paletteEn, "node", sources, recorder.effects());
  EXPECT_EQ(commands.size(), 40);
}

}  // namespace
}  // namespace quorindal::test
