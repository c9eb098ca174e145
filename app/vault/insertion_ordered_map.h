#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <utility>

namespace quorindal {

// A map from text keys that iterates in insertion order; replacing a value keeps its place.
// Pointers returned by find() stay valid until the next remove. The entries sit in a deque: a
// vault's rows and records grow by thousands at a sync, and a vector would keep up to as many
// again in spare capacity (and hold both copies while it grows).
template <class V>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<QString, V>;
  using const_iterator = typename std::deque<Entry>::const_iterator;
  using iterator = typename std::deque<Entry>::iterator;

  qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
  bool isEmpty() const { return entries_.empty(); }
  bool contains(const QString& key) const { return index_.contains(key); }

  V* find(const QString& key) {
    const auto at = index_.constFind(key);
    return at == index_.constEnd() ? nullptr : &entries_[*at].second;
  }
  const V* find(const QString& key) const {
    const auto at = index_.constFind(key);
    return at == index_.constEnd() ? nullptr : &entries_[*at].second;
  }

  // Adds at the end, or replaces the value in place when the key is present.
  // One look-up of the key: an unlock inserts every record of the vault.
  V& insert(const QString& key, V value) {
    const qsizetype before = index_.size();
    size_t& slot = index_[key];
    if (index_.size() == before) {
      entries_[slot].second = std::move(value);
      return entries_[slot].second;
    }
    slot = entries_.size();
    try {
      entries_.emplace_back(key, std::move(value));
    } catch (...) {
      index_.remove(key);
      throw;
    }
    return entries_.back().second;
  }

  bool remove(const QString& key) {
    const auto at = index_.constFind(key);
    if (at == index_.constEnd()) return false;
    const size_t position = *at;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.remove(key);
    for (auto& slot : index_) {
      if (slot > position) --slot;
    }
    return true;
  }

  void clear() {
    entries_.clear();
    index_.clear();
  }

  void reserve(qsizetype size) { index_.reserve(size); }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  iterator begin() { return entries_.begin(); }  // values may change in place, keys must not
  iterator end() { return entries_.end(); }

  // Equal when they hold the same keys and values, in whatever order.
  friend bool operator==(const InsertionOrderedMap& a, const InsertionOrderedMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.entries_) {
      const V* other = b.find(key);
      if (!other || !(*other == value)) return false;
    }
    return true;
  }

 private:
  std::deque<Entry> entries_;
  QHash<QString, size_t> index_;
};

}  // namespace quorindal
