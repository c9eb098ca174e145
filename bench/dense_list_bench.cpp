// Dense list of 100,000 rows: drawing one page after a page scroll, and sorting.
#include "bench_support.h"
#include "ui/widgets/vo_dense_list.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace quorindal;

namespace {

// `id` has no column of its own: it only feeds setIdOf, as the row's identity.
struct Row {
  QString id;
  QString name;
  QString address;
  qint64 port;
};

std::unique_ptr<VoDenseList<Row>> makeList(int rows) {
  bench::widgetApplication();
  auto list = std::make_unique<VoDenseList<Row>>();
  VoColumn<Row> name{"name", "Name", [](const Row& r) { return VoCellText{r.name}; }};
  name.sortKey = [](const Row& r) -> std::optional<VoSortKey> { return r.name; };
  VoColumn<Row> address{"address", "Address", [](const Row& r) { return VoCellText{r.address, true}; }};
  VoColumn<Row> port{"port", "Port", [](const Row& r) { return VoCellText{QString::number(r.port), true, true}; }};
  port.width = 80;
  port.alignEnd = true;
  // The key is the number, not the cell's text, so 9000 comes before 10000; `name` sorts as a
  // string and `address` has no key.
  port.sortKey = [](const Row& r) -> std::optional<VoSortKey> { return r.port; };
  list->setColumns({name, address, port});
  std::vector<Row> data;
  data.reserve(std::size_t(rows));
  for (int i = 0; i < rows; ++i) {
    // Names out of order so sorting does real work.
    const int scrambled = int((qint64(i) * 7919) % rows);
    // 7919 shares no factor with 100,000, so at that size each row gets its own name: row 1
    // becomes host-7919 and row 13 host-2947 (102,947 mod 100,000). Ports run from 1024 to 61023
    // and repeat: scrambled 0 and 60000 both give 1024, so the port sort meets ties.
    data.push_back({QString::number(i), QString("host-%1.example.net").arg(scrambled),
                    QString("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256),
                    1024 + (scrambled % 60000)});
  }
  list->setGroups({{"all", "", std::move(data)}});
  list->setIdOf([](const Row& r) { return r.id; });
  list->resize(1000, 700);
  list->show();
  return list;
}

void BM_DenseListScrollOnePage(benchmark::State& state) {
  auto list = makeList(100000);
  QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  (void)list->entries();
  QScrollBar* bar = list->verticalScrollBar();
  int value = 0;
  for (auto _ : state) {
    value += bar->pageStep();
    // Past the end the scroll starts again at the top; setValue would otherwise hold at the
    // maximum and the same page would be drawn over and over.
    if (value > bar->maximum()) value = 0;
    bar->setValue(value);
    image.fill(Qt::transparent);
    list->viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_DenseListScrollOnePage)->Unit(benchmark::kMillisecond);

void BM_DenseListSort(benchmark::State& state) {
  auto list = makeList(100000);
  bool ascending = true;
  const QString column = state.range(0) == 0 ? "name" : "port";
  for (auto _ : state) {
    // The direction flips each time, so no iteration asks for the order the previous one left.
    list->setSort(column, ascending);
    ascending = !ascending;
    benchmark::DoNotOptimize(list->entries().data());
  }
}
BENCHMARK(BM_DenseListSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
