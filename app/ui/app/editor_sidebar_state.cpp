#include "ui/app/editor_sidebar_state.h"

#include "core/ignoring_failure.h"
#include "ui/app/local_prefs.h"
#include "ui/app/providers.h"

#include <algorithm>
#include <cmath>

namespace quorindal {

std::optional<double> parseSidebarWidth(const QString& text) {
  bool ok = false;
  const double width = text.trimmed().toDouble(&ok);
  // "nan" and "inf" parse as numbers, and a NaN passes any clamp untouched.
  if (!ok || !std::isfinite(width)) return std::nullopt;
  return std::clamp(width, EditorSidebarWidth::kLeast, EditorSidebarWidth::kMost);
}

EditorSidebarWidth::EditorSidebarWidth(LocalPrefs& prefs) : Notifier<double>(kInitial), prefs_(prefs) {
  ignoringFailure(load());
}

EditorSidebarWidth::~EditorSidebarWidth() { life_.end(); }

QCoro::Task<void> EditorSidebarWidth::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, QString>> reading = prefs_.read();
  const QMap<QString, QString> stored = co_await std::move(reading);
  if (guard.gone()) co_return;
  loaded_ = true;
  if (const std::optional<double> width = parseSidebarWidth(stored.value(kPreference))) set(*width);
}

double EditorSidebarWidth::dragBy(double delta) {
  set(std::clamp(value() + delta, kLeast, kMost));
  return value();
}

QCoro::Task<void> EditorSidebarWidth::commit() {
  QCoro::Task<void> writing = prefs_.write({{kPreference, QString::number(std::lround(value()))}});
  co_await std::move(writing);
}

const Provider<Notifier<EditorSidebarTab>> editorSidebarTabProvider("editorSidebarTabProvider", [](ProviderRef&) {
  return std::make_shared<Notifier<EditorSidebarTab>>(EditorSidebarTab::explorer);
});

const Provider<EditorSidebarWidth> editorSidebarWidthProvider("editorSidebarWidthProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  return std::shared_ptr<EditorSidebarWidth>(new EditorSidebarWidth(*prefs),
                                             [prefs](EditorSidebarWidth* width) { delete width; });
});

void showEditorExplorer(ProviderContainer& state) {
  state.read(editorSidebarTabProvider)->set(EditorSidebarTab::explorer);
}

}  // namespace quorindal
