#pragma once

#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quorindal {

// What a sortable column compares. Keys of one column share one alternative.
using VoSortKey = std::variant<qint64, double, QString>;

// One displayed line of a dense list: a group header or a row (by its index in the group).
struct VoListEntry {
  bool isGroup = false;
  int group = 0;
  int row = -1;
  QString id;  // the row's id, or the group's id for a header
  bool collapsed = false;
  bool operator==(const VoListEntry&) const = default;
};

// The order in which a group's rows are shown: rows without a key come last when ascending and
// first when descending (the whole comparison is reversed).
template <typename T>
std::vector<int> voSortedRowOrder(const std::vector<T>& rows,
                                  const std::function<std::optional<VoSortKey>(const T&)>& sortKey, bool ascending) {
  std::vector<std::pair<std::optional<VoSortKey>, int>> keyed;
  keyed.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keyed.emplace_back(sortKey(rows[i]), int(i));
  auto before = [](const std::optional<VoSortKey>& a, const std::optional<VoSortKey>& b) {
    if (!a) return false;
    if (!b) return true;
    return *a < *b;
  };
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return ascending ? before(a.first, b.first) : before(b.first, a.first);
  });
  std::vector<int> order;
  order.reserve(keyed.size());
  for (const auto& entry : keyed) order.push_back(entry.second);
  return order;
}

// The selection cursor of a dense list; rows are referred to by id.
struct VoListCursor {
  std::optional<QString> cursorId;
  std::optional<QString> anchorId;
};

// One selection step: moves the cursor and returns the selection to report.
QSet<QString> voListSelect(VoListCursor& cursor, const std::vector<VoListEntry>& entries, const QString& id,
                           const QSet<QString>& selected, bool multiSelect, bool range, bool toggle);

// The outcome of a key press on a dense list.
struct VoListKeyOutcome {
  bool handled = false;
  std::optional<QSet<QString>> report;  // a new selection for the owner
  std::optional<int> openEntry;         // entry index to open
  std::optional<int> revealEntry;       // entry index to scroll into view
};

struct VoListKeyContext {
  const std::vector<VoListEntry>& entries;
  const QSet<QString>& selected;
  bool multiSelect = false;
  bool canOpen = false;
};

VoListKeyOutcome voListKey(VoListCursor& cursor, const VoListKeyContext& context, int key,
                           Qt::KeyboardModifiers modifiers);

// Index of the row entry with `id` among the entries, or -1.
int voListEntryIndex(const std::vector<VoListEntry>& entries, const QString& id);

}  // namespace quorindal
