#include "ui/widgets/vo_list_entries.h"

namespace quorindal {

namespace {

std::vector<int> rowEntryIndexes(const std::vector<VoListEntry>& entries) {
  std::vector<int> rows;
  rows.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].isGroup) rows.push_back(int(i));
  }
  return rows;
}

int positionOf(const std::vector<VoListEntry>& entries, const std::vector<int>& rows,
               const std::optional<QString>& id) {
  if (!id) return -1;
  for (std::size_t p = 0; p < rows.size(); ++p) {
    if (entries[std::size_t(rows[p])].id == *id) return int(p);
  }
  return -1;
}

}  // namespace

int voListEntryIndex(const std::vector<VoListEntry>& entries, const QString& id) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].isGroup && entries[i].id == id) return int(i);
  }
  return -1;
}

QSet<QString> voListSelect(VoListCursor& cursor, const std::vector<VoListEntry>& entries, const QString& id,
                           const QSet<QString>& selected, bool multiSelect, bool range, bool toggle) {
  cursor.cursorId = id;
  if (multiSelect) {
    if (range && cursor.anchorId) {
      const std::vector<int> rows = rowEntryIndexes(entries);
      const int from = positionOf(entries, rows, cursor.anchorId);
      const int to = positionOf(entries, rows, id);
      if (from >= 0 && to >= 0) {
        QSet<QString> between;
        for (int p = std::min(from, to); p <= std::max(from, to); ++p) {
          between.insert(entries[std::size_t(rows[std::size_t(p)])].id);
        }
        return between;
      }
    }
    if (toggle) {
      QSet<QString> copy = selected;
      if (!copy.remove(id)) copy.insert(id);
      cursor.anchorId = id;
      return copy;
    }
  }
  cursor.anchorId = id;
  return {id};
}

VoListKeyOutcome voListKey(VoListCursor& cursor, const VoListKeyContext& context, int key,
                           Qt::KeyboardModifiers modifiers) {
  VoListKeyOutcome outcome;
  const std::vector<int> rows = rowEntryIndexes(context.entries);
  if (rows.empty()) return outcome;
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const int current = positionOf(context.entries, rows, cursor.cursorId);
  const int last = int(rows.size()) - 1;

  auto moveTo = [&](int position) {
    // Lower bound last so an empty list can never produce a negative index.
    position = std::max(0, std::min(position, last));
    const int entry = rows[std::size_t(position)];
    outcome.report = voListSelect(cursor, context.entries, context.entries[std::size_t(entry)].id, context.selected,
                                  context.multiSelect, shift, false);
    outcome.revealEntry = entry;
    outcome.handled = true;
  };

  const bool command = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
  switch (key) {
    case Qt::Key_Down:
      moveTo(current < 0 ? 0 : current + 1);
      break;
    case Qt::Key_Up:
      moveTo(current <= 0 ? 0 : current - 1);
      break;
    case Qt::Key_Home:
      moveTo(0);
      break;
    case Qt::Key_End:
      moveTo(last);
      break;
    case Qt::Key_PageDown:
      moveTo(current + 10);
      break;
    case Qt::Key_PageUp:
      moveTo(current - 10);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (current >= 0 && context.canOpen) {
        outcome.openEntry = rows[std::size_t(current)];
        outcome.handled = true;
      }
      break;
    case Qt::Key_Space:
      if (context.multiSelect && current >= 0) {
        outcome.report = voListSelect(cursor, context.entries, *cursor.cursorId, context.selected, true, false, true);
        outcome.handled = true;
      }
      break;
    case Qt::Key_A:
      if (command && context.multiSelect) {
        QSet<QString> all;
        for (int entry : rows) all.insert(context.entries[std::size_t(entry)].id);
        outcome.report = all;
        outcome.handled = true;
      }
      break;
    case Qt::Key_Escape:
      if (!context.selected.isEmpty()) {
        outcome.report = QSet<QString>{};
        outcome.handled = true;
      }
      break;
    default:
      break;
  }
  return outcome;
}

}  // namespace quorindal
