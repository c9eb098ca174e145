// The host editor's rules without a window: what a save builds from the fields, the errors it
// shows, tags, the access paths' order, and what the editor holds after a save.
#include "ui/screens/parc/hosts/host_editor_controller.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks the host editor's controller directly, with no window and no vault. A test fills in the
// fields and path rows, then calls validate(), which returns either a finished host or nothing,
// with the messages left on the editor. Building and storing are separate steps, so a test that
// goes on after a save has to call saved() itself. Error texts, ids and the time are all passed
// in, which makes every result exact.
const HostEditorErrors kErrors{"Required", "Port between 1 and 65535"};
// A fixed time, so that nothing a save builds depends on the real clock.
const Timestamp kNow = Timestamp::fromMicros(1'700'000'000'000'000);

HostItemPtr host(const QString& id, HostItem::Fields fields) {
  return std::make_shared<const HostItem>(id, Timestamp::fromMicros(1), std::move(fields));
}

// Ids handed out in turn, as the vault would.
struct Ids {
  // Raised before it is used, so the first id is "id-1" and the value is also the number of ids
  // handed out.
  int next = 0;
  // The function refers to this object, so the Ids must outlive it.
  std::function<QString()> fn() {
    return [this] { return QStringLiteral("id-%1").arg(++next); };
  }
};

// A new host with the name and each row given as "label|address|port".
std::optional<HostItemPtr> saveNew(const QString& label, const QStringList& rows, Ids& ids,
                                   HostEditorController* editor = nullptr) {
  HostEditorController own(nullptr, true);
  // Fills the caller's editor when one is given, so the test can go on with it; otherwise a
  // throwaway one is used.
  HostEditorController& e = editor ? *editor : own;
  e.label = label;
  for (int i = 0; i < rows.size(); ++i) {
    // A new editor already has one path row, so rows are added only from the second on.
    if (i > 0) e.addPath();
    // Empty parts are kept, so "|host|" still gives three: no label, the address and an empty
    // port. Each row needs both bars.
    const QStringList parts = rows.at(i).split('|');
    e.setPathField(i, parts.at(0), parts.at(1), parts.at(2));
  }
  return e.validate(kErrors, ids.fn(), kNow);
}

TEST(HostEditorControllerTest, ValidationShowsEveryErrorAtOnce) {
  HostEditorController editor(nullptr, true);
  editor.addPath();
  // Each row breaks one rule and meets the other, so the checks below show that a message lands on
  // its own row and field and nowhere else.
  editor.setPathField(0, "", "  ", "22");
  editor.setPathField(1, "lan", "10.0.0.5", "");
  Ids ids;
  EXPECT_EQ(editor.validate(kErrors, ids.fn(), kNow), std::nullopt);
  EXPECT_EQ(editor.nameError(), "Required");
  EXPECT_EQ(editor.paths()[0].addressError, "Required");
  EXPECT_EQ(editor.paths()[0].portError, std::nullopt);
  EXPECT_EQ(editor.paths()[1].addressError, std::nullopt);
  EXPECT_EQ(editor.paths()[1].portError, "Port between 1 and 65535");
  EXPECT_EQ(ids.next, 0) << "nothing is made of a refused form";

  // Zero and 70000 are out of range, and an empty port is refused instead of falling back to a
  // default. Spaces around a number are accepted.
  const struct {
    const char* port;
    bool accepted;
  } ports[] = {{"0", false}, {"70000", false}, {"", false}, {" 22 ", true}, {"65535", true}, {"1", true}};
  for (const auto& p : ports) {
    EXPECT_EQ(saveNew("web", {QString("|host|") + p.port}, ids).has_value(), p.accepted) << p.port;
  }
}

TEST(HostEditorControllerTest, OnlySeveralOrLabelledPathsAreStoredAsAccessPaths) {
  Ids ids;
  // The label and the address are trimmed. A single path without a label is fully described by
  // address and port, so the path list stays empty.
  const HostItemPtr single = *saveNew(" web ", {"| 10.0.0.5 |2222"}, ids);
  EXPECT_EQ(single->label(), "web");
  EXPECT_EQ(single->address(), "10.0.0.5");
  EXPECT_EQ(single->port(), 2222);
  EXPECT_TRUE(single->paths().isEmpty());

  // The label has no place in address and port alone, so it is enough to make the single path a
  // stored one.
  const HostItemPtr labelled = *saveNew("web", {"lan|10.0.0.5|22"}, ids);
  EXPECT_EQ(labelled->paths(), (QList<HostPath>{HostPath("lan", "10.0.0.5", 22)}));

  // With two rows both are stored, including the one without a label, and the first row also
  // supplies the host's address.
  const HostItemPtr two = *saveNew("web", {"|10.0.0.5|22", "relay|relay:device-7|22"}, ids);
  EXPECT_EQ(two->paths(), (QList<HostPath>{HostPath("", "10.0.0.5", 22), HostPath("relay", "relay:device-7", 22)}));
  EXPECT_EQ(two->address(), "10.0.0.5");
  EXPECT_EQ(ids.next, 3) << "each new host takes a new id";
}

TEST(HostEditorControllerTest, TheCredentialsSavedFollowTheIdentityChoice) {
  // Sets each field that a save could lose by mistake, including a group id that the editor cannot
  // know to exist.
  const HostItemPtr given = host("h", {.label = "web",
                                       .address = "10.0.0.5",
                                       .groupId = "gone",
                                       .username = "root",
                                       .password = "pw",
                                       .sshKeyId = "k",
                                       .tags = {"a"},
                                       .lastConnectedAt = Timestamp::fromMicros(9)});
  {
    HostEditorController editor(given, false);
    EXPECT_FALSE(editor.useIdentity) << "a host without identity starts on its own credentials";
    editor.username = "  admin  ";
    editor.password = "  secret  ";
    // The id function is empty because an existing host keeps its id; calling it would throw.
    const HostItemPtr saved = *editor.validate(kErrors, {}, kNow);
    EXPECT_EQ(saved->id(), "h");
    EXPECT_EQ(saved->username(), "admin");
    EXPECT_EQ(saved->password(), "  secret  ") << "a password is kept exactly as typed";
    EXPECT_EQ(saved->sshKeyId(), "k");
    EXPECT_EQ(saved->identityId(), std::nullopt);
    EXPECT_EQ(saved->groupId(), "gone") << "a missing group stays unless another is chosen";
    EXPECT_EQ(saved->lastConnectedAt(), Timestamp::fromMicros(9));
  }
  {
    HostEditorController editor(given, false);
    // Choosing a saved identity drops the host's own user name, password and key even though no
    // identity was picked, so old credentials do not stay behind unseen.
    editor.useIdentity = true;  // "Saved identity" with none picked
    const HostItemPtr saved = *editor.validate(kErrors, {}, kNow);
    EXPECT_EQ(saved->identityId(), std::nullopt);
    EXPECT_EQ(saved->username(), std::nullopt);
    EXPECT_EQ(saved->password(), std::nullopt);
    EXPECT_EQ(saved->sshKeyId(), std::nullopt);
  }
  EXPECT_TRUE(HostEditorController(nullptr, true).useIdentity) << "a brand-new host starts on a saved identity";
}

TEST(HostEditorControllerTest, TagsAreTrimmedLowerCasedAndNeverTwice) {
  HostEditorController editor(host("h", {.label = "web", .address = "a", .tags = {"prod"}}), false);
  // Becomes "prod" once trimmed and lower-cased, which the host already has. A refused tag must
  // not mark the editor as changed.
  EXPECT_FALSE(editor.addTag("  PROD "));
  EXPECT_FALSE(editor.isDirty());
  EXPECT_FALSE(editor.addTag("   "));
  EXPECT_TRUE(editor.addTag(" EU "));
  EXPECT_EQ(editor.tags(), (QStringList{"prod", "eu"}));
  EXPECT_TRUE(editor.isDirty());
  editor.removeTag("prod");
  EXPECT_EQ(editor.tags(), (QStringList{"eu"}));
}

TEST(HostEditorControllerTest, TheThirdPathMovedToTheTopBecomesThePrimaryEndpoint) {
  HostEditorController editor(host("h", {.label = "web",
                                         .address = "10.0.0.5",
                                         .paths = {HostPath("lan", "10.0.0.5", 22), HostPath("vpn", "100.64.0.5", 22),
                                                   HostPath("relay", "relay:pc-1", 2222)}}),
                              false);
  ASSERT_EQ(editor.paths().size(), 3u);
  // Moves the row at index 2 to index 0 and shifts the others down: lan, vpn, relay becomes relay,
  // lan, vpn.
  editor.reorderPath(2, 0);
  EXPECT_TRUE(editor.isDirty());
  const HostItemPtr saved = *editor.validate(kErrors, {}, kNow);
  // Address and port are taken from whichever row is first, so reordering alone changes the
  // endpoint, here to port 2222.
  EXPECT_EQ(saved->address(), "relay:pc-1");
  EXPECT_EQ(saved->port(), 2222);
  QStringList order;
  for (const HostPath& p : saved->paths()) order << p.label();
  EXPECT_EQ(order, (QStringList{"relay", "lan", "vpn"}));

  // The first two calls remove relay and lan. The third finds only vpn left and does nothing,
  // since the form needs a row.
  editor.removePath(0);
  editor.removePath(0);
  editor.removePath(0);  // the last row stays
  ASSERT_EQ(editor.paths().size(), 1u);
  EXPECT_EQ(editor.paths()[0].label, "vpn");
}

TEST(HostEditorControllerTest, AfterTheFirstSaveANewHostIsTheStoredOne) {
  Ids ids;
  HostEditorController editor(nullptr, true);
  const HostItemPtr first = *saveNew("web", {"|10.0.0.5|22"}, ids, &editor);
  // validate() only builds the host. This call tells the editor that it was stored, which turns it
  // from a new host into an edit of that one.
  editor.saved(first);
  EXPECT_FALSE(editor.isNew());
  EXPECT_FALSE(editor.canSave()) << "Save waits for the next change";
  editor.label = "web-2";
  // The label is a plain field and assigning it notifies nobody, so the change is announced by
  // hand.
  editor.touch();
  const HostItemPtr second = *editor.validate(kErrors, ids.fn(), kNow);
  EXPECT_EQ(second->id(), first->id()) << "a rename replaces the stored host";
  // The id function was available to the second save too, but it was not called: the count is
  // still the one from the first.
  EXPECT_EQ(ids.next, 1);
}

}  // namespace
}  // namespace quorindal::test
