#include "ui/app/provider_container.h"

#include <QString>

namespace quorindal {

ProviderContainer::ProviderContainer(QList<Override> overrides, QObject* parent) : QObject(parent) {
  for (Override& entry : overrides) overrides_.insert(entry.provider, std::move(entry.build));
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
  Entry& entry = entries_[&provider];
  entry.value = value;
  entry.cleanups = std::move(ref.cleanups_);
  buildOrder_.append(&provider);
  return value;
}

void ProviderContainer::watchValue(const ProviderBase& provider, NotifierSignals* value) {
  const auto found = entries_.find(&provider);
  if (found == entries_.end()) return;
  found->valueWatch =
      connect(value, &NotifierSignals::changed, this, [this, &provider] { invalidateDependents(provider); });
}

void ProviderContainer::addDependent(const ProviderBase& of, const ProviderBase& dependent) {
  if (const auto found = entries_.find(&of); found != entries_.end()) found->dependents.insert(&dependent);
}

void ProviderContainer::invalidateDependents(const ProviderBase& provider) {
  const auto found = entries_.constFind(&provider);
  if (found == entries_.constEnd()) return;
  const QSet<const ProviderBase*> dependents = found->dependents;
  entries_[&provider].dependents.clear();
  for (const ProviderBase* dependent : dependents) invalidate(*dependent);
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
  if (!entries_.contains(&provider)) return;
  invalidateDependents(provider);
  dispose(provider);
  Q_EMIT invalidated(&provider);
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

void ProviderContainer::disposeAll() {
  while (!buildOrder_.isEmpty()) dispose(*buildOrder_.constLast());
}

}  // namespace quorindal
