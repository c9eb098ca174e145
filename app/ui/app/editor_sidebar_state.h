#pragma once

// The editor sidebar's state shared by every editor session: which tab shows (not kept) and
// its width (kept on this device under "editorSidebarWidth", read once right after it is made).

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

class LocalPrefs;

enum class EditorSidebarTab { explorer, servers, github };

class EditorSidebarWidth : public Notifier<double> {
 public:
  static constexpr double kInitial = 264;
  static constexpr double kLeast = 220;
  static constexpr double kMost = 480;
  static inline const QString kPreference = QStringLiteral("editorSidebarWidth");

  explicit EditorSidebarWidth(LocalPrefs& prefs);
  ~EditorSidebarWidth() override;

  // The width moved by `delta`, kept within the bounds; gives the new width.
  double dragBy(double delta);
  // Stores the width as a whole number: once per drag, when it ends.
  QCoro::Task<void> commit();
  bool loaded() const { return loaded_; }

 private:
  QCoro::Task<void> load();

  LocalPrefs& prefs_;
  bool loaded_ = false;
  Lifetime life_;
};

// A stored width within the bounds; none for a text that is not a finite number.
std::optional<double> parseSidebarWidth(const QString& text);

extern const Provider<Notifier<EditorSidebarTab>> editorSidebarTabProvider;
extern const Provider<EditorSidebarWidth> editorSidebarWidthProvider;

// Brings the sidebar back to its Explorer tab: what opening a folder does.
void showEditorExplorer(ProviderContainer& state);

}  // namespace quorindal
