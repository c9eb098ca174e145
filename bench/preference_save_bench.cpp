// What a preference change costs the UI thread, beside what it costs to wait for the file: a
// store of the size a used device has (bookmarks, history, tabs, notices), one value changed.
#include "bench_support.h"
#include "ui/app/preference_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorindal;

namespace {

void fill(SettingsPreferenceStore& store) {
  for (int i = 0; i < 24; ++i) store.setValue(QStringLiteral("vo.key%1").arg(i), QStringLiteral("value %1").arg(i));
  QString history;
  for (int i = 0; i < 200; ++i)
    history += QStringLiteral("{\"url\":\"https://example.com/page/%1\",\"title\":\"Page %1\"},").arg(i);
  store.setValue(QStringLiteral("vo.browserHistory"), history);
  store.finishWrites();
}

// The UI thread's share: the change is kept and handed to the writer.
void BM_PreferenceChange(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir dir;
  SettingsPreferenceStore store(dir.filePath("preferences.json"));
  fill(store);
  int n = 0;
  for (auto _ : state) {
    store.setValue(QStringLiteral("vo.editorSidebarWidth"), QString::number(++n));
    state.PauseTiming();
    store.finishWrites();  // each change measured alone, not queued behind the last
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PreferenceChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Changes in a burst, as a dragged splitter makes them: the writer coalesces them.
void BM_PreferenceChangeBurst(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir dir;
  SettingsPreferenceStore store(dir.filePath("preferences.json"));
  fill(store);
  int n = 0;
  for (auto _ : state) store.setValue(QStringLiteral("vo.editorSidebarWidth"), QString::number(++n));
  store.finishWrites();
}
BENCHMARK(BM_PreferenceChangeBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole write to the disk, which the UI thread used to wait for on every change.
void BM_PreferenceChangeWritten(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir dir;
  SettingsPreferenceStore store(dir.filePath("preferences.json"));
  fill(store);
  int n = 0;
  for (auto _ : state) {
    store.setValue(QStringLiteral("vo.editorSidebarWidth"), QString::number(++n));
    store.finishWrites();
  }
}
BENCHMARK(BM_PreferenceChangeWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
