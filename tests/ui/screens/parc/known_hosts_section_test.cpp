// The known-hosts section over a real vault, in a window with its side panel:
// the pins, their columns by width, the inspector, and forgetting one or
// several pins.
#include "ui/screens/parc/known_hosts/known_hosts_section.h"
#include "l10n/localization_scope.h"
#include "section_bench.h"
#include "ui/screens/parc/known_hosts/known_host_inspector.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Drives the known-hosts section with real mouse clicks in a window and checks what the list,
// toolbar, inspector and vault then show. Each test stores its pins first and creates the bench
// afterwards, so the section opens on a filled vault. Clicks on rows set the selection, which
// decides between the inspector for one pin and the toolbar's controls for several. Both ways of
// forgetting pass through a confirmation before the vault changes.
struct KnownHostsSectionTest : ::testing::Test {
  // The id is made before the item so it can be returned and compared with the row ids. All pins
  // share one fingerprint, so only the address and port tell them apart.
  QString pin(const QString& address, int port = 22) {
    const QString id = state.vault().newId();
    runTask(state.vault().upsert(std::make_shared<const KnownHostItem>(
        id, Timestamp::epoch(),
        KnownHostItem::Fields{
            .address = address,
            .port = port,
            .keyType = "ssh-ed25519",
            .fingerprintSha256 = "SHA256:Hv8bV0PtwL0e2WB1Uq6j4aKkIMtRQwDSGr4w0NNcYbA",
            .firstSeenAt = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC))})));
    return id;
  }
  QStringList rowIds() const {
    QStringList ids;
    for (const VoListEntry& entry : bench->section->list()->entries()) ids << entry.id;
    return ids;
  }
  void select(const QSet<QString>& ids) {
    // The list reports a selection the way a click or Ctrl+click does.
    auto* list = bench->section->list();
    const auto& entries = list->entries();
    bool first = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!ids.contains(entries[i].id)) continue;
      // The first match gets a plain click, which starts a new selection; the later ones hold Ctrl
      // to add to it. Clicks follow list order, as the set has none. Without the switch each click
      // would replace the one before.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                        list->entryRect(int(i)).center());
      first = false;
    }
    QCoreApplication::processEvents();
  }

  ParcState state;
  ParcWindow window{*state.container, {1280, 800}};
  // Declared last, so it is destroyed before the window and the state it works on. It stays null
  // until a test creates it, and the two helpers above that read the list need it.
  std::unique_ptr<SectionBench<KnownHostsSection>> bench;
};

TEST_F(KnownHostsSectionTest, PinsShowTheirEndpointAndHostsAndColumnsJoinAsTheListWidens) {
  state.addHost("h1", {.label = "web", .address = "10.0.0.1"});
  state.addHost("h2", {.label = "web-bis", .address = "10.0.0.1"});
  pin("10.0.0.1");
  // Same address on another port: a pin of its own, with a row of its own.
  pin("10.0.0.1", 2222);
  bench = std::make_unique<SectionBench<KnownHostsSection>>(window);
  auto* list = bench->section->list();
  ASSERT_EQ(rowIds().size(), 2);
  EXPECT_EQ(bench->section->toolbar()->summaryView()->text(), "2 items");

  // The list reports visible columns as indexes, which are turned into names here in the order the
  // columns are declared.
  const auto shownColumns = [&](int width) {
    list->resize(width, 400);
    QStringList ids;
    for (int i : list->visibleColumns()) ids << QStringList({"address", "host", "type", "fp", "seen"})[i];
    return ids;
  };
  // One pixel decides: at 559 the type is hidden, at 560 it joins. The host is there at 700 and
  // the fingerprint at 900, while address and date show at every width tried.
  EXPECT_EQ(shownColumns(559), QStringList({"address", "seen"}));
  EXPECT_EQ(shownColumns(560), QStringList({"address", "type", "seen"}));
  EXPECT_EQ(shownColumns(700), QStringList({"address", "host", "type", "seen"}));
  EXPECT_EQ(shownColumns(900), QStringList({"address", "host", "type", "fp", "seen"}));
  window.shoot("known-hosts-list");
}

TEST_F(KnownHostsSectionTest, OnePinOpensItsInspectorAndSeveralShowTheSelectionControls) {
  const QString a = pin("a.example");
  const QString b = pin("b.example");
  bench = std::make_unique<SectionBench<KnownHostsSection>>(window);
  select({a});
  auto* inspector = qobject_cast<KnownHostInspector*>(bench->inspector.data());
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->pin()->id(), a);
  window.shoot("known-host-inspector");

  select({a, b});
  // A second pin in the selection closes the inspector, and the toolbar counts the pins instead.
  EXPECT_EQ(bench->inspector, nullptr);
  EXPECT_EQ(bench->section->toolbar()->selectionView()->text(), "2 selected");
}

TEST_F(KnownHostsSectionTest, AnOpenPinTakesANewLanguage) {
  const QString a = pin("a.example");
  bench = std::make_unique<SectionBench<KnownHostsSection>>(window);
  select({a});
  auto* inspector = qobject_cast<KnownHostInspector*>(bench->inspector.data());
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->forgetButton()->label(), "Forget");
  // Static, because the fixture's window outlives the test body and a local object would be gone
  // before it.
  static const AppLocalizationsFr french;
  LocalizationScope::install(&window, french);
  // The same inspector is read again without reopening the pin, so its label must have changed in
  // place.
  EXPECT_EQ(inspector->forgetButton()->label(), "Oublier");
}

TEST_F(KnownHostsSectionTest, ForgettingThreeSelectedPinsAsksOnceAndRemovesThem) {
  const QString a = pin("a.example");
  const QString b = pin("b.example");
  const QString c = pin("c.example");
  const QString kept = pin("d.example");
  bench = std::make_unique<SectionBench<KnownHostsSection>>(window);
  select({a, b, c});

  QTest::mouseClick(bench->section->toolbar()->deleteSelectionButton(), Qt::LeftButton);
  ASSERT_NE(window.route(), nullptr);
  window.click("confirm-cancel");
  // The dialog has to be gone before the rows are counted: cancelling must leave all four pins.
  ASSERT_TRUE(waitUntil([&] { return window.route() == nullptr; }));
  EXPECT_EQ(rowIds().size(), 4);

  QTest::mouseClick(bench->section->toolbar()->deleteSelectionButton(), Qt::LeftButton);
  ASSERT_NE(window.route(), nullptr);
  window.click("confirm-ok");
  // The deletion finishes through the event loop, so the test waits for the rows to drop from four
  // to one.
  ASSERT_TRUE(waitUntil([&] { return rowIds().size() == 1; }));
  EXPECT_EQ(rowIds(), QStringList({kept}));
  EXPECT_EQ(window.route(), nullptr);  // asked once
  EXPECT_TRUE(bench->section->controller()->current().selected.isEmpty());
}

TEST_F(KnownHostsSectionTest, TheInspectorsForgetRemovesThePinAndEmptiesThePanel) {
  const QString a = pin("a.example");
  bench = std::make_unique<SectionBench<KnownHostsSection>>(window);
  select({a});
  ASSERT_NE(bench->inspector, nullptr);
  // The inspector's button asks for confirmation as well; the pin goes only after the second
  // click.
  window.click("known-host-forget");
  window.click("confirm-ok");
  ASSERT_TRUE(waitUntil([&] { return bench->inspector == nullptr; }));
  EXPECT_TRUE(state.vault().allOf<KnownHostItem>().isEmpty());
  // With the last pin gone, the section shows its empty view in place of the list.
  EXPECT_EQ(bench->section->shownView()->objectName(), "known-hosts-empty");
}

}  // namespace
}  // namespace quorindal::test
