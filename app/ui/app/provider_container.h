#pragma once

// The application's state container: named providers, each building one object on first read
// (a service, a controller, or an observable Notifier). A provider that watches another is
// dropped and built again on its next read when the other is rebuilt or, for a Notifier, when
// its value changes; the container then emits `invalidated` once the whole cascade of drops is
// done, so that whoever shows a value reads it again. Screens do not listen to the container
// themselves: they reach it through ProviderScope and follow single providers with follow()
// (ui/app/provider_binding.h). Tests and the demo engine replace providers with overrides.
// Disposal runs in reverse build order.

#include "core/notifier.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace quorindal {

class ProviderContainer;
class ProviderRef;

class ProviderBase {
 public:
  explicit ProviderBase(const char* name) : name_(name) {}
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  const char* name() const { return name_; }

 private:
  const char* name_;
};

template <class T>
class Provider : public ProviderBase {
 public:
  using Build = std::function<std::shared_ptr<T>(ProviderRef&)>;
  Provider(const char* name, Build build) : ProviderBase(name), build_(std::move(build)) {}
  const Build& build() const { return build_; }

 private:
  Build build_;
};

// A provider this build cannot fill (its subsystem does not exist yet, or only an override
// can give it); the text says which and why.
class ProviderUnavailable : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// What a provider's build function gets: reads of other providers, and clean-up on disposal.
class ProviderRef {
 public:
  // Reads `other` and rebuilds this provider whenever `other` is rebuilt or, when it is a
  // Notifier, whenever its value changes.
  template <class T>
  std::shared_ptr<T> watch(const Provider<T>& other);
  // Reads `other` without depending on it.
  template <class T>
  std::shared_ptr<T> read(const Provider<T>& other);
  // Runs when this provider is disposed (rebuilt or the container goes).
  void onDispose(std::function<void()> cleanup) { cleanups_.append(std::move(cleanup)); }

  ProviderContainer& container() { return container_; }

 private:
  friend class ProviderContainer;
  ProviderRef(ProviderContainer& container, const ProviderBase& self) : container_(container), self_(self) {}

  ProviderContainer& container_;
  const ProviderBase& self_;
  QList<std::function<void()>> cleanups_;
};

// The drops of one provider, for whoever follows only that one.
class ProviderEvents : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 Q_SIGNALS:
  // The provider was dropped (after the whole cascade); its next read builds it again.
  void invalidated();
};

class ProviderContainer : public QObject {
  Q_OBJECT

 public:
  struct Override {
    const ProviderBase* provider;
    std::function<std::shared_ptr<void>(ProviderRef&)> build;
  };
  // Makes `provider` give `value` in this container.
  template <class T>
  static Override overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value) {
    return {&provider, [value](ProviderRef&) { return std::static_pointer_cast<void>(value); }};
  }
  template <class T>
  static Override overrideWith(const Provider<T>& provider, typename Provider<T>::Build build) {
    return {&provider, [build](ProviderRef& ref) { return std::static_pointer_cast<void>(build(ref)); }};
  }

  explicit ProviderContainer(QList<Override> overrides = {}, QObject* parent = nullptr);
  ~ProviderContainer() override;

  // Builds on first read; a build that throws leaves nothing behind and throws again.
  template <class T>
  std::shared_ptr<T> read(const Provider<T>& provider) {
    const bool fresh = !entries_.contains(&provider);
    std::shared_ptr<T> value = std::static_pointer_cast<T>(readErased(
        provider, [&provider](ProviderRef& ref) { return std::static_pointer_cast<void>(provider.build()(ref)); }));
    if constexpr (std::is_base_of_v<NotifierSignals, T>) {
      if (fresh && value) watchValue(provider, value.get());
    }
    return value;
  }
  // A provider that has been built and not dropped since.
  bool isBuilt(const ProviderBase& provider) const { return entries_.contains(&provider); }
  // Drops `provider` and everything that watches it; they are built again on their next read.
  void invalidate(const ProviderBase& provider);
  // Drops every provider, newest first.
  void disposeAll();

  // The drop signal of one provider; lives as long as the container.
  ProviderEvents& eventsOf(const ProviderBase& provider);

 Q_SIGNALS:
  // `provider` was dropped; whoever showed its value reads it again. Emitted once every
  // provider of the cascade is dropped, so a read from the slot builds over fresh values.
  void invalidated(const ProviderBase* provider);

 private:
  friend class ProviderRef;
  struct Entry {
    std::shared_ptr<void> value;
    QList<std::function<void()>> cleanups;
    QSet<const ProviderBase*> dependents;
    QMetaObject::Connection valueWatch;
  };
  using ErasedBuild = std::function<std::shared_ptr<void>(ProviderRef&)>;

  std::shared_ptr<void> readErased(const ProviderBase& provider, const ErasedBuild& build);
  void addDependent(const ProviderBase& of, const ProviderBase& dependent);
  void dispose(const ProviderBase& provider);
  // A new value of a Notifier provider drops the providers that watch it.
  void watchValue(const ProviderBase& provider, NotifierSignals* value);
  void invalidateDependents(const ProviderBase& provider);
  void dropCascade(const ProviderBase& provider, bool itself);
  void announce(QList<const ProviderBase*> dropped);

  QHash<const ProviderBase*, ErasedBuild> overrides_;
  QHash<const ProviderBase*, Entry> entries_;
  QList<const ProviderBase*> buildOrder_;
  QSet<const ProviderBase*> building_;
  QHash<const ProviderBase*, ProviderEvents*> events_;
  int cascadeDepth_ = 0;
  QList<const ProviderBase*> dropped_;  // by the cascade under way, announced at its end
};

template <class T>
std::shared_ptr<T> ProviderRef::watch(const Provider<T>& other) {
  std::shared_ptr<T> value = container_.read(other);
  container_.addDependent(other, self_);
  return value;
}

template <class T>
std::shared_ptr<T> ProviderRef::read(const Provider<T>& other) {
  return container_.read(other);
}

}  // namespace quorindal
