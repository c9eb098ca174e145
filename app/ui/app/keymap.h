#pragma once

// The effective shortcuts: every action's default, replaced on this device by the user's
// overrides (action id → stored combo text, an empty text meaning no shortcut).

#include "ui/app/app_action.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorindal {

// True when the activator is Ctrl alone with a key whose control code a shell reads (^A–^Z,
// ^@, ^[, ^\, ^], ^^, ^_, ^/ and Ctrl+Space).
bool takesShellControlKey(const ShortcutActivator& activator);
// How the activator is reached while a terminal has focus: a shell's control key gets Shift
// added, as Linux terminals do (Ctrl+W closes the session with Ctrl+Shift+W there); any other
// activator is unchanged.
ShortcutActivator forFocusedTerminal(const ShortcutActivator& activator);

class Keymap {
 public:
  // Every action with its default combo and no override.
  Keymap() : Keymap(from({})) {}
  static Keymap from(const QMap<QString, QString>& overrides);

  std::optional<KeyCombo> comboOf(AppAction action) const { return combos_.at(static_cast<size_t>(action)); }
  bool isOverridden(AppAction action) const { return overridden_.at(static_cast<size_t>(action)); }

  // The combo's own activator first; an action without override also gets its extra combos.
  QList<ShortcutActivator> activatorsOf(AppAction action, bool apple) const;
  // Other actions whose effective combo triggers on the same keys, in declaration order. Extra
  // combos are not compared.
  QList<AppAction> conflictsOf(AppAction action, bool apple) const;
  // The label of the action's combo ("Ctrl Shift T"), "" when unbound.
  QString labelOf(AppAction action, bool apple) const;

  // Activator → value for an action table, in table order: entries of actions without override
  // first, then overridden ones, and a later entry takes over the chord of an earlier one (keeping
  // its place). So a user's override wins on the keys it uses.
  template <class V>
  std::vector<std::pair<ShortcutActivator, V>> resolve(const std::vector<std::pair<AppAction, V>>& table,
                                                       bool apple) const;
  // The same table while a terminal has focus (not on Apple, where Primary is Command): each
  // activator passes through forFocusedTerminal, except one whose moved chord an action holds
  // itself, which stays where it is.
  template <class V>
  std::vector<std::pair<ShortcutActivator, V>> resolveForTerminal(
      const std::vector<std::pair<AppAction, V>>& table) const;

 private:
  Keymap(std::vector<std::optional<KeyCombo>> combos, std::vector<bool> overridden)
      : combos_(std::move(combos)), overridden_(std::move(overridden)) {}

  template <class V>
  std::vector<std::pair<AppAction, V>> overriddenLast(const std::vector<std::pair<AppAction, V>>& table) const;

  std::vector<std::optional<KeyCombo>> combos_;
  std::vector<bool> overridden_;
};

namespace keymap_detail {

template <class V>
class ChordTable {
 public:
  // Replaces the value of a chord already there, keeping its place; `yield` leaves it alone.
  void put(const ShortcutActivator& activator, const V& value, bool yield = false) {
    const QString chord = activator.chord();
    if (const auto it = index_.find(chord); it != index_.end()) {
      if (!yield) entries_[*it].second = value;
      return;
    }
    index_.insert(chord, entries_.size());
    entries_.emplace_back(activator, value);
  }
  std::vector<std::pair<ShortcutActivator, V>> take() { return std::move(entries_); }

 private:
  QHash<QString, size_t> index_;
  std::vector<std::pair<ShortcutActivator, V>> entries_;
};

}  // namespace keymap_detail

template <class V>
std::vector<std::pair<AppAction, V>> Keymap::overriddenLast(const std::vector<std::pair<AppAction, V>>& table) const {
  std::vector<std::pair<AppAction, V>> ordered;
  for (const auto& entry : table) {
    if (!isOverridden(entry.first)) ordered.push_back(entry);
  }
  for (const auto& entry : table) {
    if (isOverridden(entry.first)) ordered.push_back(entry);
  }
  return ordered;
}

template <class V>
std::vector<std::pair<ShortcutActivator, V>> Keymap::resolve(const std::vector<std::pair<AppAction, V>>& table,
                                                             bool apple) const {
  keymap_detail::ChordTable<V> chords;
  for (const auto& [action, value] : overriddenLast(table)) {
    for (const ShortcutActivator& activator : activatorsOf(action, apple)) chords.put(activator, value);
  }
  return chords.take();
}

template <class V>
std::vector<std::pair<ShortcutActivator, V>> Keymap::resolveForTerminal(
    const std::vector<std::pair<AppAction, V>>& table) const {
  const std::vector<std::pair<AppAction, V>> ordered = overriddenLast(table);
  keymap_detail::ChordTable<V> chords;
  QSet<QString> held;
  for (const auto& [action, value] : ordered) {
    for (const ShortcutActivator& activator : activatorsOf(action, false)) {
      if (takesShellControlKey(activator)) continue;
      chords.put(activator, value);
      held.insert(activator.chord());
    }
  }
  for (const auto& [action, value] : ordered) {
    for (const ShortcutActivator& activator : activatorsOf(action, false)) {
      if (!takesShellControlKey(activator)) continue;
      const ShortcutActivator moved = forFocusedTerminal(activator);
      // Where another action holds the Shift form, the key cannot move: the shell keeps it, or the
      // action could not be reached from a terminal at all (Ctrl+T beside Ctrl+Shift+T).
      chords.put(held.contains(moved.chord()) ? activator : moved, value, true);
    }
  }
  return chords.take();
}

}  // namespace quorindal
