// The snippets section's rules: the search, the session a snippet runs in, and the editor's
// tags, required fields and saves.
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/fake_terminal_session.h"
#include "ui/app/nav_controller.h"
#include "ui/screens/parc/snippets/snippet_editor_controller.h"
#include "ui/screens/parc/snippets/snippets_model.h"
#include "ui/shell/shell_navigation.h"
#include "vault/vault_exception.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The id is chosen by the caller, so the tests can compare plain ids such as "a" or "snip".
SnippetItemPtr snippet(const QString& id, const QString& label, const QString& script, QStringList tags = {}) {
  return std::make_shared<const SnippetItem>(id, Timestamp::epoch(),
                                             SnippetItem::Fields{.label = label, .script = script, .tags = tags});
}

QStringList idsOf(const QList<SnippetItemPtr>& snippets) {
  QStringList ids;
  for (const auto& s : snippets) ids << s->id();
  return ids;
}

TEST(SnippetsModel, TheSearchReadsLabelScriptAndTagsInTheVaultsOrder) {
  const QList<SnippetItemPtr> all = {snippet("a", "Disk usage", "df -h"),
                                     snippet("b", "Logs", "journalctl -f", {"ops"}),
                                     snippet("c", "Restart nginx", "systemctl restart nginx", {"web", "production"})};
  // An empty list of ids means that nothing matches. A query of blanks filters nothing, just like
  // an empty one, and case is ignored: "DISK" finds "Disk usage".
  struct Case {
    const char* query;
    QStringList ids;
  };
  const Case cases[] = {
      {"", {"a", "b", "c"}}, {"   ", {"a", "b", "c"}},
      {"journal", {"b"}},    {"produc", {"c"}},  // part of a tag
      {"DISK", {"a"}},       {"zzz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(filterSnippets(all, c.query)), c.ids) << c.query;
}

TEST(SnippetsModel, TheScriptCellIsOneLine) {
  // Each line break becomes one space, and "\r\n" counts as a single break. The lone "\r" at the
  // end also turns into a space, which is why the result ends in one.
  EXPECT_EQ(scriptOnOneLine("cd /srv\r\nls -la\nexit\r"), "cd /srv ls -la exit ");
}

class RecordingSession : public FakeTerminalSession {
 public:
  using FakeTerminalSession::FakeTerminalSession;
  // Finishes without suspending, so `ran` is complete as soon as the call returns.
  QCoro::Task<void> runSnippet(QString id) override {
    ran << id;
    co_return;
  }
  QStringList ran;
};

TEST(SnippetsModel, ASnippetRunsOnlyInTheConnectedSessionShownOrShownLast) {
  NavController nav;
  auto first = std::make_shared<RecordingSession>("s1", std::nullopt, "one");
  auto second = std::make_shared<RecordingSession>("s2", std::nullopt, "two");
  const QList<TerminalSessionPtr> sessions = {first, second};
  const SnippetItemPtr uptime = snippet("snip", "Uptime", "uptime");
  first->setState(LinkState::connected);
  second->setState(LinkState::connected);

  // Both sessions are connected, but being connected is not enough: one must have been shown.
  EXPECT_FALSE(runSnippetInActiveSession(*uptime, nav, sessions)) << "no session shown yet";

  // s2 is shown first and s1 after it, so s1 is the one the snippet has to run in.
  nav.openSession("s2");
  nav.openSession("s1");
  nav.openParc(ParcSection::snippets);
  EXPECT_EQ(activeSession(nav.current(), sessions), TerminalSessionPtr(first)) << "the last one shown before the parc";
  EXPECT_TRUE(runSnippetInActiveSession(*uptime, nav, sessions));
  EXPECT_EQ(first->ran, QStringList{"snip"});
  EXPECT_TRUE(second->ran.isEmpty());
  // get_if returns null when the current target is not a session, so the pointer is checked before
  // its id is read.
  const auto* shown = std::get_if<SessionTarget>(&nav.current().target);
  ASSERT_NE(shown, nullptr) << "running brings the session to the front";
  EXPECT_EQ(shown->id, "s1");

  // The run above left s1 in front. It is still the active session in each of these states, and
  // the link state alone causes the refusal.
  for (LinkState state : {LinkState::connecting, LinkState::reconnecting, LinkState::offline, LinkState::failed}) {
    first->setState(state);
    EXPECT_FALSE(runSnippetInActiveSession(*uptime, nav, sessions)) << int(state);
  }
  first->setState(LinkState::connected);
  // s2 is connected and in the list, yet it must not step in for s1: a script never goes to a
  // session other than the one shown.
  EXPECT_FALSE(runSnippetInActiveSession(*uptime, nav, {second})) << "the session shown was closed";
  EXPECT_EQ(first->ran, QStringList{"snip"});
  EXPECT_TRUE(second->ran.isEmpty());
}

// An editor over the real vault.
struct SnippetEditorHarness {
  // The editor's callbacks hold the harness's address, so a harness must not be copied or moved.
  explicit SnippetEditorHarness(SnippetItemPtr snippet = nullptr)
      : editor(std::move(snippet),
               {.newId = [this] { return vaults.vault->newId(); },
                .save =
                    [this](SnippetItemPtr item) {
                      // Counted before the vault is asked, so a write that fails counts as well. A
                      // count of 0 means that the editor refused before it called here.
                      ++saves;
                      return vaults.vault->upsert(std::move(item));
                    }},
               vaults.clock) {}
  QList<SnippetItemPtr> stored() const { return vaults.vault->allOf<SnippetItem>(); }

  // Declared before `editor`, because the editor's constructor is given the clock in here and
  // members are built in the order of declaration.
  VaultHarness vaults;
  int saves = 0;
  SnippetEditorController editor;
};

TEST(SnippetEditor, TagsAreTrimmedLowerCasedAndNeverTwice) {
  SnippetEditorHarness h;
  EXPECT_TRUE(h.editor.addTag("  Web "));
  // "WEB" becomes "web", which "  Web " has already added. False is the answer for a duplicate as
  // well as for a blank tag.
  EXPECT_FALSE(h.editor.addTag("WEB")) << "the input keeps its text";
  EXPECT_FALSE(h.editor.addTag("   "));
  EXPECT_TRUE(h.editor.addTag("db"));
  // Tags keep the order in which they were added and are not sorted.
  EXPECT_EQ(h.editor.current().tags, (QStringList{"web", "db"}));
  EXPECT_TRUE(h.editor.current().dirty);
  h.editor.removeTag("web");
  EXPECT_EQ(h.editor.current().tags, QStringList{"db"});
}

TEST(SnippetEditor, ABlankNameOrScriptIsRefusedAndNothingIsStored) {
  SnippetEditorHarness h;
  // canSave() does not check the required fields. save() does, and it sets the two missing flags.
  EXPECT_TRUE(h.editor.current().canSave()) << "a new snippet may be saved untouched";
  EXPECT_FALSE(runTask(h.editor.save()));
  EXPECT_TRUE(h.editor.current().nameMissing);
  EXPECT_TRUE(h.editor.current().scriptMissing);
  // Two blanks count as no name, so the next save still reports the name while the script passes.
  h.editor.setLabel("  ");
  h.editor.setScript("ls");
  EXPECT_TRUE(h.editor.current().scriptMissing) << "errors stay until the next save";
  EXPECT_FALSE(runTask(h.editor.save()));
  EXPECT_TRUE(h.editor.current().nameMissing);
  EXPECT_FALSE(h.editor.current().scriptMissing);
  // Both saves were refused before the save callback, so the vault was not even asked.
  EXPECT_EQ(h.saves, 0);
  EXPECT_TRUE(h.stored().isEmpty());
}

TEST(SnippetEditor, ANewSnippetSavedTwiceIsOneRecordAndKeepsItsScriptAsTyped) {
  SnippetEditorHarness h;
  h.editor.setLabel("  Uptime ");
  h.editor.setScript("  uptime\n");
  h.editor.addTag("ops");
  ASSERT_TRUE(runTask(h.editor.save()));
  ASSERT_EQ(h.stored().size(), 1);
  const SnippetItemPtr first = h.stored().front();
  // The label is trimmed, but the script keeps its leading blanks and its line feed, since they
  // may matter to the shell.
  EXPECT_EQ(first->label(), "Uptime");
  EXPECT_EQ(first->script(), "  uptime\n");
  EXPECT_EQ(first->tags(), QStringList{"ops"});
  const SnippetEditorState& after = h.editor.current();
  // After the first save the editor takes over the stored record with its id. The second save
  // below relies on this to replace the record and not add another.
  EXPECT_FALSE(after.isNew()) << "the editor now holds the stored record";
  EXPECT_EQ(after.stored->id(), first->id());
  EXPECT_FALSE(after.dirty);
  EXPECT_FALSE(after.canSave()) << "nothing left to save";

  h.editor.setLabel("Uptime and load");
  ASSERT_TRUE(runTask(h.editor.save()));
  ASSERT_EQ(h.stored().size(), 1) << "a further save replaces the record";
  EXPECT_EQ(h.stored().front()->id(), first->id());
  EXPECT_EQ(h.stored().front()->label(), "Uptime and load");
}

TEST(SnippetEditor, AFailedSaveKeepsTheFieldsAndTheDirtyFlag) {
  SnippetEditorHarness h;
  h.editor.setLabel("Uptime");
  h.editor.setScript("uptime");
  // A locked vault makes the write fail. save() reports that as false and lets no exception out,
  // or runTask would not return a value here.
  h.vaults.lock();
  EXPECT_FALSE(runTask(h.editor.save()));
  EXPECT_TRUE(h.editor.current().dirty);
  EXPECT_TRUE(h.editor.current().isNew());
  // The busy flag has to drop after a failure too, as the same editor saves again below.
  EXPECT_FALSE(h.editor.current().busy);
  EXPECT_EQ(h.editor.current().label, "Uptime");
  h.vaults.unlock();
  // The fields are not set again: the retry stores what the editor kept.
  EXPECT_TRUE(runTask(h.editor.save()));
  EXPECT_EQ(h.stored().size(), 1);
}

}  // namespace
}  // namespace quorindal::test
