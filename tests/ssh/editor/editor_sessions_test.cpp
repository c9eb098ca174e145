// Editor sessions and their workspaces: one per terminal or local folder, ids that never come
// back, the last session used, and closing that tells navigation.
#include "ssh/editor/editor_sessions.h"

#include "ssh/editor/editor_fixtures.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class EditorSessionsTest : public testing::Test {
 protected:
  // Each file interface the sessions ask for is a new counter, also kept in made_. Its size tells
  // how often the factory was called, and made_[0] belongs to the first terminal opened.
  EditorSessions::BrowserFactory factory() {
    return [this](TerminalSession&) {
      auto made = std::make_shared<DisposalCounter>();
      made_ << made;
      return made;
    };
  }

  // Order matters: sessions_ is built from workspaces_, and its callbacks write to made_ and
  // gone_. Declared before it, these three are constructed earlier and destroyed later.
  EditorWorkspaces workspaces_{PlainEditingController::factory()};
  QList<std::shared_ptr<DisposalCounter>> made_;
  QStringList gone_;
  EditorSessions sessions_{workspaces_, factory(), [this](const QString& id) { gone_ << id; }};
  std::shared_ptr<HostSession> web_ = std::make_shared<HostSession>("t1", "web-1");
  std::shared_ptr<HostSession> db_ = std::make_shared<HostSession>("t2", "db-1");
};

TEST_F(EditorSessionsTest, OneSessionPerTerminalWhoseRootAndTreeFollowTheRules) {
  int published = 0;
  QObject::connect(&sessions_, &NotifierSignals::changed, [&] { ++published; });
  const EditorSessionPtr first = sessions_.open("/srv//app/", std::nullopt, web_);
  EXPECT_EQ(first->id(), "ed-1");
  EXPECT_EQ(first->root().value(), "/srv//app/");  // as passed, not normalised
  EXPECT_TRUE(first->treeVisible().value());
  EXPECT_EQ(first->workspaceKey(), "t1");
  EXPECT_EQ(first->workspace(), workspaces_.find("t1"));
  EXPECT_EQ(first->hostTitle(), "web-1");
  EXPECT_EQ(first->endpoint(), "root@10.0.0.5");
  EXPECT_EQ(made_.size(), 1);
  EXPECT_EQ(published, 1);

  struct Case {
    QString root;
    std::optional<bool> tree;
    bool keepRoot;
    QString rootAfter;
    bool treeAfter;
  };
  // The cases run in order on one session, each starting from what the last one left. An empty
  // root or a missing tree value changes nothing, and keepRoot lets "/etc" pass without effect
  // while the tree still opens. Unlike the first open, a reopening tidies the path: "/etc//"
  // becomes "/etc".
  const Case cases[] = {
      {"/var/www", false, false, "/var/www", false},
      {"", std::nullopt, false, "/var/www", false},
      {"/etc", true, true, "/var/www", true},
      {"/etc//", std::nullopt, false, "/etc", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sessions_.open(c.root, c.tree, web_, std::make_shared<DisposalCounter>(), c.keepRoot), first);
    EXPECT_EQ(first->root().value(), c.rootAfter) << c.root.toStdString();
    EXPECT_EQ(first->treeVisible().value(), c.treeAfter) << c.root.toStdString();
  }
  EXPECT_EQ(sessions_.value().size(), 1);
  // Still 1: the reopenings brought their own file interface, and the session was already there.
  EXPECT_EQ(made_.size(), 1);
  // The title is the last part of the root; "/" has no such part and stands for itself.
  EXPECT_EQ(first->title(), "etc");
  first->setRoot("/");
  EXPECT_EQ(first->title(), "/");
}

TEST_F(EditorSessionsTest, ALocalFolderIsOneSessionOnceNormalised) {
  auto offered = std::make_shared<DisposalCounter>();
  const EditorSessionPtr local = sessions_.openLocal(offered, "laptop", "/srv//x/");
  EXPECT_EQ(local->root().value(), "/srv/x");
  // No terminal id exists to serve as key, so it is built from the session's own id.
  EXPECT_EQ(local->workspaceKey(), "local:ed-1");
  EXPECT_EQ(local->endpoint(), "laptop");
  EXPECT_EQ(local->link().state, LinkState::connected);
  // Moves the last id to "ed-2", so that its return to "ed-1" below can only come from the
  // reopening.
  sessions_.open("/", std::nullopt, web_);
  EXPECT_EQ(sessions_.lastId(), "ed-2");

  auto again = std::make_shared<DisposalCounter>();
  EXPECT_EQ(sessions_.openLocal(again, "laptop", "/srv/x"), local);
  // The session keeps the interface it already has, and the surplus one is disposed here because
  // nobody else would use it.
  EXPECT_EQ(again->disposed, 1);
  EXPECT_EQ(offered->disposed, 0);
  EXPECT_EQ(sessions_.lastId(), "ed-1");
  EXPECT_EQ(sessions_.forLocalRoot("/srv/x//"), local);
  EXPECT_EQ(sessions_.forTerminal("t1")->id(), "ed-2");
}

TEST_F(EditorSessionsTest, ClosingDropsTheWorkspaceMovesTheLastIdAndTellsNavigation) {
  const EditorSessionPtr a = sessions_.open("/a", std::nullopt, web_);
  const EditorSessionPtr b = sessions_.open("/b", std::nullopt, db_);
  auto localFiles = std::make_shared<DisposalCounter>();
  const EditorSessionPtr c = sessions_.openLocal(localFiles, "laptop", "/c");
  // Without this the last id would already be "ed-3", and the check after the close would not show
  // that closing moves it.
  sessions_.setLastId("ed-1");
  EXPECT_EQ(sessions_.last(), a);
  // Leaves an unsaved draft in the local session, for closeAll() to drop further down.
  c->workspace()->newDraft("notes.txt")->controller()->replaceText("unsaved");

  sessions_.close("ed-1");
  EXPECT_EQ(gone_, QStringList{"ed-1"});
  EXPECT_EQ(made_[0]->disposed, 1);
  EXPECT_EQ(workspaces_.find("t1"), nullptr);
  EXPECT_EQ(sessions_.lastId(), "ed-3");  // the last one still open
  EXPECT_EQ(sessions_.last(), c);

  sessions_.close("ed-9");  // unknown: nothing
  EXPECT_EQ(gone_.size(), 1);

  sessions_.closeAll();  // dirty tabs go without asking
  // Told in the order of opening, and "ed-1" isn't told a second time.
  EXPECT_EQ(gone_, (QStringList{"ed-1", "ed-2", "ed-3"}));
  EXPECT_TRUE(sessions_.value().isEmpty());
  EXPECT_EQ(localFiles->disposed, 1);
  // `c` still shares ownership, so a closed session and its workspace can be read, though the tabs
  // are gone.
  EXPECT_TRUE(c->workspace()->tabs().isEmpty());
  EXPECT_EQ(sessions_.lastId(), std::nullopt);
  EXPECT_EQ(sessions_.last(), nullptr);
  EXPECT_EQ(workspaces_.keys(), QStringList());

  // Numbers are never given again.
  EXPECT_EQ(sessions_.open("/a", std::nullopt, web_)->id(), "ed-4");
  EXPECT_EQ(b->root().value(), "/b");
}

TEST_F(EditorSessionsTest, TheLastSessionFallsBackToTheNewest) {
  EXPECT_EQ(sessions_.last(), nullptr);
  sessions_.open("/a", std::nullopt, web_);
  const EditorSessionPtr b = sessions_.open("/b", std::nullopt, db_);
  // No open session has this id, so last() passes over it and gives the newest one.
  sessions_.setLastId("ed-7");
  EXPECT_EQ(sessions_.last(), b);
}

}  // namespace
}  // namespace quorindal::test
