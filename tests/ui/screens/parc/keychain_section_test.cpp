// The keychain section over a real vault, in a window with its side panel: the
// lists, their empty states, the toolbar, and the inspector and editor it
// opens.
#include "ui/screens/parc/keychain/keychain_section.h"
#include "section_bench.h"
#include "ui/screens/parc/keychain/identity_editor.h"
#include "ui/screens/parc/keychain/key_inspector.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_segmented.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

struct KeychainSectionTest : ::testing::Test {
  SshKeyItemPtr storeKey(const QString& label, std::optional<QString> passphrase = std::nullopt) {
    const QString id = state.vault().newId();
    runTask(state.vault().upsert(std::make_shared<const SshKeyItem>(
        id, Timestamp::epoch(),
        SshKeyItem::Fields{.label = label,
                           .privateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nx\n-----END "
                                         "OPENSSH PRIVATE KEY-----",
                           .publicKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIExample " + label,
                           .fingerprintSha256 = "SHA256:" + label + "Hv8bV0PtwL0e2WB1Uq6j4aKkIMtRQwDSGr4",
                           .passphrase = std::move(passphrase)})));
    return state.vault().byId<SshKeyItem>(id);
  }
  // Types into the toolbar's search field, as a person does.
  static void search(KeychainSection* section, const QString& text) {
    QLineEdit* editor = section->toolbar()->search()->editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QCoreApplication::processEvents();
  }
  QStringList rowIds(VoDenseListBase* list) const {
    QStringList ids;
    for (const VoListEntry& entry : list->entries()) ids << entry.id;
    return ids;
  }
  // Clicks the row with this id, as a person does.
  void clickRow(VoDenseListBase* list, const QString& id) {
    const auto& entries = list->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].id == id) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(int(i)).center());
        QCoreApplication::processEvents();
        return;
      }
    }
    ADD_FAILURE() << "no row " << id.toStdString();
  }

  ParcState state;
  ParcWindow window{*state.container, {1280, 800}};
};

TEST_F(KeychainSectionTest, AnEmptyVaultShowsEachListsEmptyStateWhateverTheSearch) {
  SectionBench<KeychainSection> bench(window);
  KeychainSection* section = bench.section;
  EXPECT_EQ(section->shownView()->objectName(), "keychain-no-keys");
  auto* empty = qobject_cast<VoEmptyState*>(section->shownView());
  EXPECT_EQ(empty->primaryButton()->label(), "New key");
  EXPECT_EQ(empty->secondaryButton()->label(), "Import key");
  search(section, "zzz");
  EXPECT_EQ(section->shownView()->objectName(), "keychain-no-keys");
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "0 items");

  storeKey("deploy");
  EXPECT_EQ(section->shownView(), section->keyList());
  EXPECT_TRUE(rowIds(section->keyList()).isEmpty());  // the search matches nothing

  section->showSub(KeychainSub::identities);
  EXPECT_EQ(section->shownView()->objectName(), "keychain-no-identities");
  EXPECT_EQ(section->toolbar()->search()->text(), "zzz");  // the search stays
}

TEST_F(KeychainSectionTest, CountsCoverAllRecordsAndTheSearchOnlyFiltersRows) {
  const SshKeyItemPtr a = storeKey("web deploy", "secret");
  storeKey("backup");
  const SshKeyItemPtr c = storeKey("deploy old");
  runTask(state.vault().upsert(std::make_shared<const IdentityItem>(
      "i1", Timestamp::epoch(), IdentityItem::Fields{.label = "ops", .username = "root", .sshKeyId = a->id()})));
  state.addHost("h1", {.label = "web", .address = "web.example", .sshKeyId = a->id()});
  SectionBench<KeychainSection> bench(window);
  KeychainSection* section = bench.section;

  EXPECT_EQ(section->toolbar()->summaryView()->text(), "3 items");
  search(section, "deploy");
  EXPECT_EQ(rowIds(section->keyList()), QStringList({a->id(), c->id()}));
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "3 items");
  search(section, "");
  // The used-by cell counts hosts and identities that name the key.
  EXPECT_TRUE(waitUntil([&] { return rowIds(section->keyList()).size() == 3; }));
  window.shoot("keychain-list");
}

TEST_F(KeychainSectionTest, ClickingAKeyOpensItsInspectorAndSwitchingListsEmptiesThePanel) {
  const SshKeyItemPtr key = storeKey("deploy");
  SectionBench<KeychainSection> bench(window);
  clickRow(bench.section->keyList(), key->id());
  auto* inspector = qobject_cast<KeyInspector*>(bench.inspector.data());
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->key()->id(), key->id());
  window.shoot("keychain-key-inspector");

  // Chosen in the segmented control, which the switch rebuilds under the click.
  QTest::mouseClick(bench.section->subChoice()->segment(1), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(bench.section->controller()->current().sub, KeychainSub::identities);
  EXPECT_EQ(bench.section->shownView()->objectName(), "keychain-no-identities");
  EXPECT_EQ(bench.inspector, nullptr);
  EXPECT_TRUE(bench.section->controller()->current().selected.isEmpty());
}

TEST_F(KeychainSectionTest, TheNarrowToolbarOffersOnlyNewKey) {
  storeKey("deploy");
  window.resize(560, 700);
  SectionBench<KeychainSection> bench(window, WidthClass::narrow);
  QStringList shown;
  for (QWidget* control : bench.section->toolbar()->shownTrailing()) shown << control->objectName();
  EXPECT_EQ(shown, QStringList({"keychain-new-key"}));
}

// Down to the narrowest window the Keys/Identities switch, the filter field and the new-record
// button each keep their own place in the toolbar: the switch overlapped the field.
TEST_F(KeychainSectionTest, TheNarrowToolbarsControlsNeverOverlap) {
  storeKey("deploy");
  for (const int width : {360, 420, 560}) {
    window.resize(width, 700);
    SectionBench<KeychainSection> bench(window, WidthClass::narrow);
    for (const int sub : {0, 1}) {
      QTest::mouseClick(bench.section->subChoice()->segment(sub), Qt::LeftButton);
      ParcToolbar* toolbar = bench.section->toolbar();
      // What overlaps or lies outside the toolbar, or runs past the window, once laid out.
      const auto faults = [&] {
        QStringList found;
        const auto place = [toolbar](const QWidget* w) { return QRect(w->mapTo(toolbar, QPoint(0, 0)), w->size()); };
        QList<std::pair<QString, QRect>> controls = {{"switch", place(bench.section->subChoice())},
                                                     {"filter", place(toolbar->search())}};
        for (QWidget* control : toolbar->shownTrailing()) controls.append({control->objectName(), place(control)});
        for (qsizetype i = 0; i < controls.size(); ++i) {
          if (!toolbar->rect().contains(controls[i].second)) found << controls[i].first + " outside";
          for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (controls[i].second.intersects(controls[j].second)) {
              found << controls[i].first + " over " + controls[j].first;
            }
          }
        }
        if (toolbar->mapTo(&window, QPoint(toolbar->width(), 0)).x() > width) found << "past the window";
        if (toolbar->search()->width() < ParcToolbar::kSearchMinWidth) found << "a filter too narrow to type in";
        return found;
      };
      waitUntil([&] { return toolbar->isVisible() && faults().isEmpty(); }, 2s);
      EXPECT_EQ(faults(), QStringList()) << width << (sub == 0 ? " keys" : " identities");
      if (width == 360 && sub == 1) window.shoot("keychain-narrow-toolbar");
    }
  }
}

TEST_F(KeychainSectionTest, AGeneratedKeyIsSelectedAndOpenedWithItsFingerprint) {
  SectionBench<KeychainSection> bench(window);
  window.click("keychain-new-key");
  ASSERT_TRUE(waitUntil([&] { return window.find("generate-name") != nullptr; }));
  window.type("generate-name", "laptop");
  QTest::keyClick(window.find<VoTextField>("generate-name")->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<KeyInspector*>(bench.inspector.data()) != nullptr; }));
  const SshKeyItemPtr key = qobject_cast<KeyInspector*>(bench.inspector.data())->key();
  EXPECT_EQ(key->label(), "laptop");
  EXPECT_TRUE(key->fingerprintSha256().startsWith("SHA256:"));
  EXPECT_EQ(bench.section->controller()->current().selected, QSet<QString>({key->id()}));
  EXPECT_EQ(bench.section->keyList()->selected(), QSet<QString>({key->id()}));
  auto* fingerprint = bench.inspector->findChild<VoKeyValue*>("key-fingerprint");
  ASSERT_NE(fingerprint, nullptr);
}

TEST_F(KeychainSectionTest, DeletingTheOpenKeyClosesItsInspector) {
  const SshKeyItemPtr key = storeKey("deploy");
  SectionBench<KeychainSection> bench(window);
  clickRow(bench.section->keyList(), key->id());
  ASSERT_NE(bench.inspector, nullptr);
  window.click("key-delete");
  window.click("confirm-ok");
  ASSERT_TRUE(waitUntil([&] { return bench.inspector == nullptr; }));
  EXPECT_TRUE(state.vault().allOf<SshKeyItem>().isEmpty());
  EXPECT_TRUE(bench.section->controller()->current().selected.isEmpty());
  EXPECT_EQ(bench.section->shownView()->objectName(), "keychain-no-keys");
}

TEST_F(KeychainSectionTest, ANewIdentityStaysOpenInTheWidePanelAfterItsSave) {
  SectionBench<KeychainSection> bench(window);
  bench.section->showSub(KeychainSub::identities);
  QCoreApplication::processEvents();
  window.click("keychain-new-identity");
  ASSERT_NE(qobject_cast<IdentityEditor*>(bench.inspector.data()), nullptr);
  window.type("identity-name", "ops");
  window.type("identity-user", "root");
  window.click("editor-save");
  ASSERT_TRUE(waitUntil([&] { return state.vault().allOf<IdentityItem>().size() == 1; }));
  EXPECT_NE(qobject_cast<IdentityEditor*>(bench.inspector.data()), nullptr);
  window.type("identity-name", "ops 2");
  window.click("editor-save");
  ASSERT_TRUE(waitUntil([&] { return state.vault().allOf<IdentityItem>().first()->label() == "ops 2"; }));
  EXPECT_EQ(state.vault().allOf<IdentityItem>().size(), 1);
  EXPECT_EQ(rowIds(bench.section->identityList()).size(), 1);
}

TEST_F(KeychainSectionTest, OutsideTheWideClassTheEditorOpensInASheetThatItsSaveCloses) {
  window.resize(800, 700);
  SectionBench<KeychainSection> bench(window, WidthClass::medium);
  bench.section->showSub(KeychainSub::identities);
  QCoreApplication::processEvents();
  window.click("keychain-new-identity");
  ASSERT_TRUE(waitUntil([&] { return window.find<IdentityEditor>("identity-editor") != nullptr; }));
  EXPECT_NE(window.route(), nullptr);
  EXPECT_EQ(bench.inspector, nullptr);  // no side panel outside the wide class
  window.type("identity-name", "ops");
  window.type("identity-user", "root");
  window.click("editor-save");
  ASSERT_TRUE(waitUntil([&] { return window.route() == nullptr; }));
  EXPECT_EQ(state.vault().allOf<IdentityItem>().size(), 1);
}

}  // namespace
}  // namespace quorindal::test
