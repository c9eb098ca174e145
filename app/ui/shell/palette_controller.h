#pragma once

// The command palette: type a few letters and pick a host, an open session, a line seen in a
// terminal, a snippet, a theme or an action; or type user@host[:port] to connect. A modal dialog
// over the window, opened from the shortcut, the top bar's command field and the rail's menu.

#include "ui/shell/palette_model.h"
#include "ui/widgets/vo_interactive.h"

#include <QCoroTask>
#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace quorindal {

class VoModalRoute;
class VoText;
class VoTextField;

// The palette's state: the query, the candidates for it and the selected row.
class PaletteController : public QObject {
  Q_OBJECT

 public:
  using Sources = std::function<PaletteSources()>;
  PaletteController(const AppLocalizations& l10n, Sources sources, PaletteEffects effects, QObject* parent = nullptr);

  const QString& query() const { return query_; }
  const QList<PaletteCommand>& commands() const { return commands_; }
  int selected() const { return selected_; }

  // A new query: the candidates again, the selection back to the first row.
  void setQuery(const QString& query);
  // What the candidates come from changed: the candidates again, the selection kept in range.
  void refresh();
  // Another language: the candidates again in it, the query and the selection kept.
  void setLanguage(const AppLocalizations& l10n);
  // Up or down, kept within the rows; nothing without rows.
  void move(int delta);
  // The command row `index` (the selected one by default) runs; none when there is no such row
  // or it is disabled.
  std::optional<PaletteCommand> runnable(std::optional<int> index = std::nullopt) const;

 Q_SIGNALS:
  void changed();

 private:
  const AppLocalizations* l10n_;
  Sources sources_;
  PaletteEffects effects_;
  QString query_;
  QList<PaletteCommand> commands_;
  int selected_ = 0;
};

// The dialog's content.
class PaletteDialog : public QWidget {
  Q_OBJECT

 public:
  PaletteDialog(VoModalRoute& route, QWidget* context);

  PaletteController& controller() const { return *controller_; }
  VoTextField* field() const { return field_; }
  // The rows' rectangles in the dialog, for pointer input.
  QRect rowRect(int index) const;
  int contentHeight(int width) const;
  // Runs row `index` as a tap or Enter would: a disabled row leaves the palette open.
  void run(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();

  VoModalRoute& route_;
  QWidget* context_;
  PaletteController* controller_;
  VoTextField* field_;
  QWidget* divider_;
  QScrollArea* scroll_;
  QWidget* rows_;
  VoText* noResult_;
};

// Opens the palette over the window of `context`; completes when it closes.
QCoro::Task<void> showCommandPalette(QWidget* context);
// The open palette of `window`, or null.
PaletteDialog* openPalette(const QWidget* window);

// A field-shaped button that opens the palette.
class CommandField : public VoInteractive {
  Q_OBJECT

 public:
  explicit CommandField(bool fullHint, QWidget* parent = nullptr);
  QString placeholder() const;
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  bool fullHint_;
};

}  // namespace quorindal
