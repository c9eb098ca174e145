#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace quorindal {

// Listings are shown folders first, then by name without regard to case. Each name is folded
// once, not at every comparison: a folder of a million names sorts in a fraction of the time.
template <typename Entry>
void sortInListingOrder(QList<Entry>& entries) {
  struct Key {
    bool file;
    QString folded;
    qsizetype index;
  };
  std::vector<Key> keys;
  keys.reserve(size_t(entries.size()));
  for (qsizetype i = 0; i < entries.size(); ++i) keys.push_back({!entries[i].isDir, entries[i].name.toLower(), i});
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.file != b.file) return b.file;
    if (const int order = a.folded.compare(b.folded); order != 0) return order < 0;
    return a.index < b.index;
  });
  QList<Entry> sorted;
  sorted.reserve(entries.size());
  for (const Key& key : keys) sorted.append(std::move(entries[key.index]));
  entries = std::move(sorted);
}

// Listings longer than this are sorted on Qt's pool, so the UI thread does not wait on them.
constexpr qsizetype kSortOffThreadFrom = 20000;

template <typename Entry>
QCoro::Task<QList<Entry>> sortedInListingOrder(QList<Entry> entries) {
  if (entries.size() < kSortOffThreadFrom) {
    sortInListingOrder(entries);
    co_return entries;
  }
  QFuture<QList<Entry>> sorting = QtConcurrent::run([entries = std::move(entries)]() mutable {
    sortInListingOrder(entries);
    return entries;
  });
  co_return co_await sorting;
}

}  // namespace quorindal
