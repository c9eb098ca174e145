// The hosts list of the hosts-and-keys screen over a real vault of 5,000 hosts in 50 groups with
// 20 open sessions, in a window (offscreen), driven as a person would:
//
// - BM_FilterKeystroke: a key typed into the search field until the window has painted again;
//   50 keystrokes (three words, each typed from an empty field). Counters median_ms, worst_ms.
// - BM_SortByLastSession: a click on the "Last session" header (ascending, then descending)
//   until the window has painted again. Counters median_ms, worst_ms.

#include "bench_support.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_interactive.h"
#include "vault/local_vault.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quorindal::bench {
namespace {

constexpr int kHosts = 5000;
constexpr int kGroups = 50;
constexpr int kSessions = 20;

// Made before the state: the vault's tasks need the application object.
struct WidgetApplication {
  WidgetApplication() { widgetApplication(); }
};

struct Fixture {
  Fixture() {
    QList<VaultItemPtr> records;
    for (int g = 0; g < kGroups; ++g) {
      records << std::make_shared<const GroupItem>(
          QStringLiteral("g%1").arg(g), Timestamp::now(),
          GroupItem::Fields{.label = QStringLiteral("group-%1").arg(g, 2, 10, QChar('0')),
                            .color = GroupColor(g % 8),
                            .sortOrder = g});
    }
    for (int i = 0; i < kHosts; ++i) {
      records << std::make_shared<const HostItem>(
          QStringLiteral("h%1").arg(i), Timestamp::now(),
          HostItem::Fields{.label = QStringLiteral("%1-%2").arg(i % 3 ? "web" : "db").arg(i, 4, 10, QChar('0')),
                           .address = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256),
                           .groupId = QStringLiteral("g%1").arg(i % kGroups),
                           .username = QStringLiteral("deploy"),
                           .tags = {QStringLiteral("prod"), QStringLiteral("eu")},
                           .lastConnectedAt = i % 4
                                                  ? std::optional<Timestamp>(Timestamp::fromMicros(qint64(i) * 1000000))
                                                  : std::nullopt});
    }
    run(state.vaults.vault->putAll(records));
    for (int s = 0; s < kSessions; ++s) state.open(QStringLiteral("s%1").arg(s), QStringLiteral("h%1").arg(s * 7));
    window = std::make_unique<test::ShellWindow>(*state.container, QSize(1440, 900));
    screen = window->put(new ParcScreen(WidthClass::wide));
    section = qobject_cast<HostsSection*>(screen->sectionView());
    QCoreApplication::processEvents();
  }

  WidgetApplication application;
  test::ShellState state;
  std::unique_ptr<test::ShellWindow> window;
  ParcScreen* screen = nullptr;
  HostsSection* section = nullptr;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

QStringList words() { return {"web-04 deploy", "group-1 10.0.3", "db-0999 eu prod"}; }

void report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.at(ms.size() / 2);
  state.counters["worst_ms"] = ms.back();
}

void BM_FilterKeystroke(benchmark::State& state) {
  Fixture& f = fixture();
  QLineEdit* editor = f.section->toolbar()->search()->editor();
  editor->setFocus();
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (const QString& word : words()) {
      editor->clear();
      f.section->setQuery(QString());
      for (QChar c : word) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(editor, c.toLatin1());
        f.window->repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
      }
    }
  }
  report(state, ms);
}
BENCHMARK(BM_FilterKeystroke)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SortByLastSession(benchmark::State& state) {
  Fixture& f = fixture();
  f.section->toolbar()->search()->editor()->clear();
  f.section->setQuery(QString());
  // The header cells in column order; "Last session" is the fifth.
  QList<VoInteractive*> cells = f.section->list()->header()->findChildren<VoInteractive*>();
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (int i = 0; i < 10; ++i) {
      QElapsedTimer timer;
      timer.start();
      QTest::mouseClick(cells.value(4), Qt::LeftButton);
      f.window->repaint();
      ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  if (f.section->list()->sortColumnId() != QStringLiteral("last")) state.SkipWithError("not sorted by last session");
  report(state, ms);
}
BENCHMARK(BM_SortByLastSession)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal::bench
