// Command palette keystroke latency: the palette's candidates computed afresh for each keystroke
// with 20 open sessions of 2,000 scrollback lines each and 5,000 hosts, beside a plain
// QSortFilterProxyModel filtering the same labels for the same query.
//
// Each benchmark types the same 50 keystrokes and reports the median and the worst keystroke
// in milliseconds (counters median_ms and worst_ms).

#include "bench_support.h"
#include "l10n/app_localizations.h"
#include "ui/shell/palette_model.h"
#include "ui/shell/shell_support.h"

#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quorindal::bench {
namespace {

constexpr int kHosts = 5000;
constexpr int kSessions = 20;
constexpr int kLinesPerSession = 2000;

struct Fixture {
  Fixture() {
    ensureApplication();
    for (int i = 0; i < kHosts; ++i) {
      const QString id = QStringLiteral("h%1").arg(i);
      sources.hosts << test::host(
          id, {.label = QStringLiteral("%1-%2").arg(i % 3 ? "web" : "db").arg(i, 4, 10, QChar('0')),
               .address = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256),
               .username = QStringLiteral("deploy")});
    }
    for (int s = 0; s < kSessions; ++s) {
      auto session =
          test::session(QStringLiteral("s%1").arg(s), sources.hosts.at(s)->id(), sources.hosts.at(s)->label());
      QStringList lines;
      for (int l = 0; l < kLinesPerSession; ++l) {
        lines << QStringLiteral("[%1] GET /api/v1/items/%2 200 %3ms worker-%4")
                     .arg(l)
                     .arg(l * 7 % 1000)
                     .arg(l % 97)
                     .arg(s);
      }
      session->print(lines);
      sources.sessions.append(session);
    }
    sources.currentSessionId = QStringLiteral("s0");
    for (const HostItemPtr& host : sources.hosts) labels << host->label() + u' ' + host->address();
  }

  PaletteSources sources;
  QStringList labels;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// 50 keystrokes: three words typed letter by letter, each from an empty field.
QStringList keystrokes() {
  QStringList queries;
  for (const QString& word :
       {QStringLiteral("web-0421 deploy"), QStringLiteral("worker-13 items/"), QStringLiteral("db-09 10.0.3.9 dep")}) {
    for (int i = 1; i <= word.size() && queries.size() < 50; ++i) queries << word.left(i);
  }
  while (queries.size() < 50) queries << queries.last();
  return queries;
}

void report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.at(ms.size() / 2);
  state.counters["worst_ms"] = ms.back();
}

// range(0) = 1: the terminals' text read once as the palette opens (as the dialog does);
// 0: read again at each keystroke.
void BM_PaletteKeystroke(benchmark::State& state) {
  Fixture& f = fixture();
  static const AppLocalizationsEn english;
  const PaletteEffects effects;
  PaletteSources sources = f.sources;
  if (state.range(0) == 1) {
    sources.textCache = std::make_shared<TerminalTextCache>();
    for (const TerminalSessionPtr& session : sources.sessions) sources.textCache->warm(session->terminal());
  }
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (const QString& query : keystrokes()) {
      QElapsedTimer timer;
      timer.start();
      const QList<PaletteCommand> commands = paletteCommands(english, query, sources, effects);
      benchmark::DoNotOptimize(commands.size());
      ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  report(state, ms);
}
BENCHMARK(BM_PaletteKeystroke)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ProxyModelKeystroke(benchmark::State& state) {
  Fixture& f = fixture();
  QStandardItemModel model;
  for (const QString& label : f.labels) model.appendRow(new QStandardItem(label));
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  proxy.sort(0);
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (const QString& query : keystrokes()) {
      QElapsedTimer timer;
      timer.start();
      proxy.setFilterFixedString(query);
      benchmark::DoNotOptimize(proxy.rowCount());
      ms.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  report(state, ms);
}
BENCHMARK(BM_ProxyModelKeystroke)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal::bench
