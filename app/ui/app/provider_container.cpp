/*
 * Builds provider objects on demand, caches them, and drops them together with their dependents. A
 * finished build is recorded in the entry table and the build order, and watching adds the reader
 * to the dependents of what it read. A drop walks those dependents depth first, disposes them and
 * announces them together at the end; rebuilding is left to the next read.
 */
#include "ui/app/provider_container.h"

#include <QString>

#include <utility>

namespace quorindal {

ProviderContainer::ProviderContainer(QList<Override> overrides, QObject* parent) : QObject(parent) {
  for (const Override& entry : overrides) overrides_.insert(entry.provider, entry.build);
}

ProviderContainer::~ProviderContainer() { disposeAll(); }

std::shared_ptr<void> ProviderContainer::readErased(const ProviderBase& provider, const ErasedBuild& build) {
  if (const auto found = entries_.constFind(&provider); found != entries_.constEnd()) return found->value;
  if (building_.contains(&provider)) {
    throw std::logic_error(std::string("provider reads itself while it is built: ") + provider.name());
  }
  building_.insert(&provider);
  ProviderRef ref(*this, provider);
  std::shared_ptr<void> value;
  try {
    const auto overridden = overrides_.constFind(&provider);
    value = overridden != overrides_.constEnd() ? (*overridden)(ref) : build(ref);
  } catch (...) {
    building_.remove(&provider);
    for (auto it = ref.cleanups_.crbegin(); it != ref.cleanups_.crend(); ++it) (*it)();
    throw;
  }
  building_.remove(&provider);
  // The entry is made only after the build, since nested reads insert into the same hash and could
  // invalidate a reference taken earlier.
  Entry& entry = entries_[&provider];
  entry.value = value;
  entry.cleanups = std::move(ref.cleanups_);
  // Dependencies first read during the build were appended before this one, so walking the list
  // backwards disposes a provider before what it was built from.
  buildOrder_.append(&provider);
  return value;
}

void ProviderContainer::watchValue(const ProviderBase& provider, NotifierSignals* value) {
  const auto found = entries_.find(&provider);
  if (found == entries_.end()) return;
  found->valueWatch =
      connect(value, &NotifierSignals::changed, this, [this, &provider] { dropCascade(provider, false); });
}

void ProviderContainer::addDependent(const ProviderBase& of, const ProviderBase& dependent) {
  if (const auto found = entries_.find(&of); found != entries_.end()) found->dependents.insert(&dependent);
}

void ProviderContainer::invalidateDependents(const ProviderBase& provider) {
  const auto found = entries_.constFind(&provider);
  if (found == entries_.constEnd()) return;
  // Copied because the recursion changes the entry table; the links are cleared because a
  // dependent registers again when it is rebuilt.
  const QSet<const ProviderBase*> dependents = found->dependents;
  entries_[&provider].dependents.clear();
  for (const ProviderBase* dependent : dependents) dropCascade(*dependent, true);
}

void ProviderContainer::invalidate(const ProviderBase& provider) { dropCascade(provider, true); }

// With C watching B and B watching A, invalidating A disposes C, B, then A, while the depth climbs
// to 3 and returns to 0 before anything is announced. A new value of A drops only C and B.
void ProviderContainer::dropCascade(const ProviderBase& provider, bool itself) {
  if (!entries_.contains(&provider)) return;
  ++cascadeDepth_;
  invalidateDependents(provider);
  if (itself) {
    dispose(provider);
    dropped_.append(&provider);
  }
  // The list is emptied before the slots run, so a drop started from a slot collects its own.
  if (--cascadeDepth_ == 0) announce(std::exchange(dropped_, {}));
}

void ProviderContainer::announce(QList<const ProviderBase*> dropped) {
  for (const ProviderBase* provider : dropped) {
    Q_EMIT invalidated(provider);
    if (ProviderEvents* events = events_.value(provider)) Q_EMIT events->invalidated();
  }
}

ProviderEvents& ProviderContainer::eventsOf(const ProviderBase& provider) {
  ProviderEvents*& events = events_[&provider];
  if (!events) events = new ProviderEvents(this);
  return *events;
}

void ProviderContainer::dispose(const ProviderBase& provider) {
  const auto found = entries_.find(&provider);
  if (found == entries_.end()) return;
  Entry entry = std::move(*found);
  entries_.erase(found);
  buildOrder_.removeOne(&provider);
  disconnect(entry.valueWatch);
  for (auto it = entry.cleanups.crbegin(); it != entry.cleanups.crend(); ++it) (*it)();
  // The value goes last, after the clean-ups that may still use it.
}

// Emits no invalidated signal, unlike a drop through the cascade.
void ProviderContainer::disposeAll() {
  while (!buildOrder_.isEmpty()) dispose(*buildOrder_.constLast());
}

}  // namespace quorindal
