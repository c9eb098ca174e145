/*
 * Checks the shell commands built for tmux and screen, and the parsing of what those programs
 * print, without running either of them. Command texts are compared character by character, and a
 * local /bin/sh confirms that quoted words come back unchanged. The parsers get fixed listings
 * that mix valid sessions with foreign, damaged and repeated lines. Session ids tie the two halves
 * together: commands put "vo-" before an id, and the listings are filtered by that prefix and the
 * id's form.
 */
#include "ssh/session/remote_persistence.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using RP = RemotePersistence;

// The double quotes let the host's shell expand $PATH and $HOME. The extra directories come after
// the user's own PATH, so a tmux found there wins. "-f /dev/null" keeps the user's tmux
// configuration out.
const QString kBase =
    "env PATH=\"$PATH:/opt/homebrew/bin:/usr/local/bin:/home/linuxbrew/.linuxbrew/bin:/snap/bin:"
    "$HOME/.local/opt/quorindal/bundle/bin:/Applications/Quorindal.app/Contents/MacOS\" tmux -L quorindal -f /dev/null";

// Returns what a shell makes of `word`, by printing it without a line end. A badly quoted word
// shows up as a difference: a bare "two words" becomes two arguments, for which printf repeats its
// format, giving "twowords".
QString shellValue(const QString& word) {
  QProcess sh;
  sh.start("/bin/sh", {"-c", "printf '%s' " + word});
  sh.closeWriteChannel();
  EXPECT_TRUE(sh.waitForFinished(10000));
  return QString::fromUtf8(sh.readAllStandardOutput());
}

// 400 ids of 12 characters make 4800 draws from 32 characters, so one that stays unseen means it
// cannot be drawn, not bad luck.
TEST(RemotePersistenceIds, NewIdsAreValidAndUseTheWholeAlphabet) {
  QSet<QChar> seen;
  for (int i = 0; i < 400; ++i) {
    const QString id = RP::newSessionId();
    ASSERT_TRUE(RP::isValidSessionId(id)) << id.toStdString();
    for (QChar c : id) seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 32);

  // Equal seeds must give equal ids, which holds only if the id depends on nothing but the
  // generator passed in.
  QRandomGenerator a(7), b(7);
  EXPECT_EQ(RP::newSessionId(a), RP::newSessionId(b));
}

// The alphabet is a to z and 2 to 7. Several rejected texts, such as "vo-abcdefgh2", are exactly
// twelve characters long, so they fail for a character and not for their length.
TEST(RemotePersistenceIds, OnlyTwelveCharactersOfTheAlphabetAreAnId) {
  struct Case {
    QString text;
    bool valid;
  };
  const Case cases[] = {
      {"abcdefgh2345", true},  {"zzzzzzzzzzzz", true},   {"777777777777", true},
      {"abcdefgh234", false},  {"abcdefgh23456", false}, {"", false},
      {"Abcdefgh2345", false}, {"abcdefgh2340", false},  {"abcdefgh2341", false},
      {"abcdefgh2348", false}, {"abcdefgh2349", false},  {"abcdefgh234-", false},
      {"vo-abcdefgh2", false}, {" abcdefgh234", false},  {"abcdefgh234é", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RP::isValidSessionId(c.text), c.valid) << c.text.toStdString();
}

TEST(RemotePersistenceQuoting, PlainWordsStayBareAndEverythingElseIsQuotedSafely) {
  struct Case {
    QString text;
    QString word;
  };
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again. The empty text needs '' or the argument would vanish, and ~ is quoted
  // because a shell would expand it to the home directory.
  const Case cases[] = {
      {"vo-abcdefgh2345", "vo-abcdefgh2345"},
      {"A_b.c=d-9", "A_b.c=d-9"},
      {"it's", "'it'\\''s'"},
      {"", "''"},
      {"two words", "'two words'"},
      {"$(touch x);`id`", "'$(touch x);`id`'"},
      {"=vo-x", "=vo-x"},
      {"~/a", "'~/a'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(RP::shellWord(c.text), c.word);
    EXPECT_EQ(shellValue(RP::shellWord(c.text)), c.text);
  }
}

TEST(RemotePersistenceCommands, TextsAreExactlyWhatTheMultiplexersAreSent) {
  const QString id = "abcdefgh2345";
  const QString base = kBase;
  // The search text includes "-L " because "quorindal" also occurs in the bundle path, which must
  // stay as it is.
  const QString mirabelt = QString(kBase).replace("-L quorindal", "-L mirabelt");
  struct Case {
    QString actual;
    QString expected;
  };
  // In tmuxCreate the options come before new-session, since tmux applies history-limit to a
  // window when it is made; "\;" reaches tmux as its own command separator. The "=" in a target
  // asks for the exact name, where tmux would otherwise accept a longer name starting with it. The
  // listings end in "true", so a host with no sessions still gives exit code 0.
  const Case cases[] = {
      {RP::tmuxBaseFor("quorindal"), base},
      {RP::tmuxCreate(id, 120, 40),
       base + " start-server \\; set -g status off \\; set -g mouse on \\; set -g history-limit 50000 \\; set -g "
              "escape-time 0 \\; new-session -d -s vo-abcdefgh2345 -x 120 -y 40"},
      {RP::tmuxAttach(id, true), base + " -u new-session -A -D -s vo-abcdefgh2345"},
      {RP::tmuxAttach(id, false), base + " -u new-session -A -s vo-abcdefgh2345"},
      {RP::tmuxAttach(id, false, "mirabelt"), mirabelt + " -u new-session -A -s vo-abcdefgh2345"},
      {RP::tmuxHasSession(id), base + " has-session -t '=vo-abcdefgh2345' 2>/dev/null"},
      {RP::tmuxHasSession(id, "mirabelt"), mirabelt + " has-session -t '=vo-abcdefgh2345' 2>/dev/null"},
      {RP::tmuxListSessions(),
       base + " list-sessions -F '#{session_name}\t#{session_created}\t#{session_attached}' 2>/dev/null; " + base +
           " list-windows -a -F 'w\t#{session_name}\t#{window_name}' 2>/dev/null; true"},
      {RP::tmuxListClients(id), base + " list-clients -t '=vo-abcdefgh2345'"},
      {RP::tmuxKill(id), base + " kill-session -t '=vo-abcdefgh2345'"},
      {RP::tmuxCapturePane(id, "pellacor"), QString(kBase).replace("-L quorindal", "-L pellacor") +
                                                " capture-pane -p -e -J -S -2000 -t '=vo-abcdefgh2345:'"},
      {RP::tmuxSetWindowSizeLatest("quorindal"), base + " set -g window-size latest"},
      {RP::screenAttach(id), "screen -xRR vo-abcdefgh2345"},
      {RP::screenAttachShared(id), "screen -x vo-abcdefgh2345"},
      {RP::screenKill(id), "screen -S vo-abcdefgh2345 -X quit"},
      {RP::screenHasOtherClients(id), "screen -ls vo-abcdefgh2345 2>/dev/null | grep -qi 'multi'"},
      {RP::screenList(), "screen -ls 2>/dev/null; true"},
      {RP::screenHasSession(id), "screen -ls vo-abcdefgh2345 2>/dev/null | grep -qF -- vo-abcdefgh2345"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(RemotePersistenceCommands, IdsFromOutsideAreQuotedInEveryCommand) {
  // A live-session record from another device carries an id we did not make.
  const QString hostile = "x'; touch /tmp/owned; '";
  // Each quote of the id turns into '\''. The id ends in a quote, so its last '\'' is followed
  // directly by the one that closes the word.
  const QString name = "'vo-x'\\''; touch /tmp/owned; '\\'''";
  const QString target = "'=vo-x'\\''; touch /tmp/owned; '\\'''";
  EXPECT_EQ(RP::tmuxAttach(hostile, false), kBase + " -u new-session -A -s " + name);
  EXPECT_TRUE(RP::tmuxCreate(hostile, 80, 24).endsWith(" new-session -d -s " + name + " -x 80 -y 24"));
  EXPECT_EQ(RP::tmuxKill(hostile), kBase + " kill-session -t " + target);
  EXPECT_EQ(RP::screenHasSession(hostile), "screen -ls " + name + " 2>/dev/null | grep -qF -- " + name);
  // Read back by a shell, both words are plain text again, and the touch inside them is not run.
  EXPECT_EQ(shellValue(name), "vo-" + hostile);
  EXPECT_EQ(shellValue(target), "=vo-" + hostile);
  // A socket name is a word of the command too.
  EXPECT_TRUE(RP::tmuxBaseFor("a b;c").endsWith(" tmux -L 'a b;c' -f /dev/null"));
}

TEST(RemotePersistenceProbe, ScriptsPerHostChoiceAndTheirAnswers) {
  const QString path =
      "PATH=\"$PATH:/opt/homebrew/bin:/usr/local/bin:/home/linuxbrew/.linuxbrew/bin:/snap/bin:"
      "$HOME/.local/opt/quorindal/bundle/bin:/Applications/Quorindal.app/Contents/MacOS\"";
  // The braces matter: && and || have equal rank, so without them a host with both programs would
  // print "tmux" and then "screen", and parseDetect would take the last line.
  EXPECT_EQ(RP::probeScript(SessionPersistence::auto_),
            path +
                "; tmux -V >/dev/null 2>&1 && echo tmux || { command -v screen >/dev/null 2>&1 && echo screen || "
                "echo none; }");
  EXPECT_EQ(RP::probeScript(SessionPersistence::tmux), path + "; tmux -V >/dev/null 2>&1 && echo tmux || echo none");
  EXPECT_EQ(RP::probeScript(SessionPersistence::screen),
            path + "; command -v screen >/dev/null 2>&1 && echo screen || echo none");
  // With persistence off there is nothing to ask the host, so callers must check for a value
  // before using the script.
  EXPECT_EQ(RP::probeScript(SessionPersistence::none), std::nullopt);

  struct Case {
    QString output;
    ActivePersistence detected;
  };
  // The last line with text decides, trimmed and compared exactly, including case. Login banners
  // above it are ignored, and an error message that merely starts with "tmux" does not count.
  const Case cases[] = {
      {"", ActivePersistence::none},
      {"tmux\n", ActivePersistence::tmux},
      {"Welcome to the host!\nlast login: today\n  screen  \r\n", ActivePersistence::screen},
      {"tmux\nnone\n", ActivePersistence::none},
      {"Tmux", ActivePersistence::none},
      {"tmux: command not found", ActivePersistence::none},
  };
  for (const Case& c : cases) EXPECT_EQ(RP::parseDetect(c.output), c.detected) << c.output.toStdString();
}

TEST(RemotePersistenceListing, TmuxListingKeepsOnlyEngineSessionsWithTheirFirstWindow) {
  // Three fields describe a session: name, creation time in seconds, attached clients. Lines
  // starting with "w" give a window's name. The last time overflows narrowly: 9223372036855 s is
  // 9223372036855000000 µs, above the 64-bit limit of 9223372036854775807.
  const QString output =
      "vo-abcdefgh2345\t1767268800\t2\n"
      "vo-zzzzzzzzzzzz\t0\n"              // no creation time, no attached field
      "vo-ABCDEFGH2345\t1767268800\t1\n"  // upper case: not ours
      "work\t1767268800\t1\n"             // no prefix: not ours
      "vo-short\t1767268800\t1\n"         // not a valid id
      "vo-qqqqqqqqqqqq\tlater\tmany  \n"  // unreadable numbers
      "\n"
      "w\tvo-abcdefgh2345\t htop \n"
      "w\tvo-abcdefgh2345\tsecond window\n"  // the first window wins
      "w\tvo-zzzzzzzzzzzz\t-zsh\n"
      "w\tvo-qqqqqqqqqqqq\tname\twith tab\n"
      "w\twork\tvim\n"
      "w\tvo-ABCDEFGH2345\tvim\n"
      "vo-zzzzzzzzzzzz\t-5\t1\n"              // a later line replaces, keeping the first place
      "vo-mmmmmmmmmmmm\t9223372036855\t0\n";  // seconds whose microseconds overflow: no time
  const QList<RemoteSessionInfo> sessions = RP::parseTmuxList(output);
  // The second entry keeps its place from the first line of that session but takes its values from
  // the later one: one client, and no time because -5 is not a usable time.
  const QList<RemoteSessionInfo> expected{
      {.sessionId = "abcdefgh2345",
       .createdAt = Timestamp::fromMicros(1767268800LL * 1000000),
       .attachedClients = 2,
       .title = "htop"},
      {.sessionId = "zzzzzzzzzzzz", .createdAt = std::nullopt, .attachedClients = 1, .title = std::nullopt},
      {.sessionId = "qqqqqqqqqqqq", .createdAt = std::nullopt, .attachedClients = 0, .title = "name\twith tab"},
      {.sessionId = "mmmmmmmmmmmm", .createdAt = std::nullopt, .attachedClients = 0, .title = std::nullopt},
  };
  // Stops here on a different size, as the loop indexes both lists.
  ASSERT_EQ(sessions.size(), expected.size());
  for (qsizetype i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sessions[i].sessionId, expected[i].sessionId);
    EXPECT_EQ(sessions[i].createdAt, expected[i].createdAt);
    EXPECT_EQ(sessions[i].attachedClients, expected[i].attachedClients);
    EXPECT_EQ(sessions[i].title, expected[i].title);
  }
}

// tmux 3 prints the tabs of a format as "_" when the client has no UTF-8 locale.
TEST(RemotePersistenceListing, TmuxListingFromAClientWithoutUtf8LocaleReadsTheSame) {
  // An id holds no underscore, so the fields can still be told apart. The window name is the rest
  // of the line, which keeps "deploy_logs" whole.
  const QString output =
      "vo-abcdefgh2345_1767268800_1\n"
      "vo-zzzzzzzzzzzz_0_0\n"
      "my_own_session_1767268800_1\n"
      "w_vo-abcdefgh2345_deploy_logs\n"
      "w_vo-zzzzzzzzzzzz_bash\n"
      "w_my_own_session_vim\n";
  const QList<RemoteSessionInfo> sessions = RP::parseTmuxList(output);
  ASSERT_EQ(sessions.size(), 2);
  EXPECT_EQ(sessions[0], (RemoteSessionInfo{.sessionId = "abcdefgh2345",
                                            .createdAt = Timestamp::fromMicros(1767268800LL * 1000000),
                                            .attachedClients = 1,
                                            .title = "deploy_logs"}));
  // A creation time of 0 counts as unknown and "bash" gives no title, so only the id differs from
  // a default record.
  EXPECT_EQ(sessions[1], (RemoteSessionInfo{.sessionId = "zzzzzzzzzzzz"}));
}

// "tmux" names a window whose shell has not started yet (seen on a busy machine right after the
// session was made).
TEST(RemotePersistenceListing, ShellNamesAreNoTitle) {
  for (const char* shell :
       {"zsh", "bash", "sh", "fish", "dash", "ksh", "tcsh", "csh", "login", "-zsh", "-bash", "tmux", "  "}) {
    const auto sessions = RP::parseTmuxList(QString("vo-abcdefgh2345\t1\t0\nw\tvo-abcdefgh2345\t%1\n").arg(shell));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].title, std::nullopt) << shell;
  }
  // Shell names are compared whole: "bashful" starts with one and is still a title.
  EXPECT_EQ(RP::parseTmuxList("vo-abcdefgh2345\t1\t0\nw\tvo-abcdefgh2345\tbashful\n").value(0).title, "bashful");
  EXPECT_TRUE(RP::parseTmuxList("").isEmpty());
  EXPECT_TRUE(RP::parseTmuxList("no server running on /tmp/tmux-1000/quorindal\n").isEmpty());
}

TEST(RemotePersistenceListing, ScreenListingReadsAttachedState) {
  // The last bracket holds the state, read without regard to case. A line without one is dropped,
  // and so are foreign names and invalid ids. Two sessions with the same process number are both
  // kept.
  const QString output =
      "There are screens on:\n"
      "\t4242.vo-abcdefgh2345\t(12/14/26 14:21:07)\t(Detached)\n"
      "\t4243.vo-bbbbbbbbbbbb\t(12/14/26 14:21:07)\t(Attached)\n"
      "  77.vo-cccccccccccc\t(Multi, attached)\n"
      "\t78.vo-dddddddddddd\t(Multi, detached)\n"
      "\t79.vo-gggggggggggg\t(Attached)\n"
      "\t79.vo-eeeeeeeeeeee\t(detached, attached?)\n"
      "\t80.vo-toolongidentifier\t(Attached)\n"
      "\t81.work\t(Attached)\n"
      "\t82.vo-ffffffffffff\n"
      "5 Sockets in /run/screen/S-me.\n";
  const QList<RemoteSessionInfo> sessions = RP::parseScreenList(output);
  QStringList ids;
  QList<int> clients;
  for (const RemoteSessionInfo& s : sessions) {
    ids << s.sessionId;
    clients << s.attachedClients;
    EXPECT_EQ(s.createdAt, std::nullopt);
    EXPECT_EQ(s.title, std::nullopt);
  }
  EXPECT_EQ(ids, (QStringList{"abcdefgh2345", "bbbbbbbbbbbb", "cccccccccccc", "dddddddddddd", "gggggggggggg",
                              "eeeeeeeeeeee"}));
  // screen does not say how many clients are attached, so "Multi, attached" counts as 1. A state
  // that mentions detached gives 0, even if "attached" follows it.
  EXPECT_EQ(clients, (QList<int>{0, 1, 1, 0, 1, 0}));
}

TEST(RemotePersistenceScrollback, CapturedLinesBecomeTerminalLines) {
  struct Case {
    QString captured;
    QString terminal;
  };
  // Each line ends in a carriage return and line feed, because a line feed alone moves a terminal
  // down without returning to the first column. Blank lines at the end are dropped, so "a\nb\n\n
  // " keeps two lines, while inner blank lines, indentation and colour codes stay.
  const Case cases[] = {
      {"a\nb\n\n  ", "a\r\nb\r\n"},
      {"\n \n\t\n", ""},
      {"", ""},
      {"  indented \x1b[31mred\x1b[0m\n\nafter gap", "  indented \x1b[31mred\x1b[0m\r\n\r\nafter gap\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RP::scrollbackToTerminal(c.captured), c.terminal) << c.captured.toStdString();
}

}  // namespace
}  // namespace quorindal
