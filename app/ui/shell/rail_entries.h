#pragma once

// The rows and tiles of the session rail: fixed entries (a screen or a status), open sessions,
// previous sessions, kept sessions and the kept-sessions tile. Each draws itself from the tokens;
// texts from outside (titles, endpoints, device names) are drawn as plain text.

#include "core/group_color.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/remembered_session.h"
#include "ui/shell/kept_session_list.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>
#include <optional>

namespace quorindal {

class SignalLine;
class VoIconButton;

// A tooltip that shows `text` as it is, even when it looks like markup.
QString plainTooltip(const QString& text);

// One fixed entry: an icon, a label and an optional subtitle; the hint is its tooltip while the
// rail is collapsed.
class RailFixedEntry : public VoInteractive {
  Q_OBJECT

 public:
  explicit RailFixedEntry(QWidget* parent = nullptr);

  void setCollapsed(bool collapsed);
  void setIcon(const VoIcon& icon);
  void setLabel(const QString& label);
  void setHint(const QString& hint);
  void setSubtitle(const std::optional<QString>& subtitle);

  QString label() const { return label_; }
  std::optional<QString> subtitle() const { return subtitle_; }

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  void refreshTooltip();

  bool collapsed_ = false;
  VoIcon icon_;
  QString label_;
  QString hint_;
  std::optional<QString> subtitle_;
};

// An open terminal session: title, endpoint or path in use, link status and signal line;
// collapsed, a tile with its initials.
class RailSessionEntry : public VoInteractive {
  Q_OBJECT

 public:
  RailSessionEntry(TerminalSessionPtr session, bool collapsed, QWidget* parent = nullptr);

  void setSelectedSession(bool selected) { setSelected(selected); }
  void setSplitPartner(bool partner);
  void setGroupColor(std::optional<GroupColor> color);
  void setOnOpen(std::function<void()> onOpen);
  void setOnClose(std::function<void()> onClose);

  const TerminalSessionPtr& session() const { return session_; }
  bool collapsed() const { return collapsed_; }
  bool mirrored() const;
  bool splitPartner() const { return splitPartner_; }
  // What the entry shows now (for tests and accessibility).
  QString title() const;
  QString detailText() const;
  QString statusText() const;
  VoIconButton* closeButton() const { return close_; }
  // The background and border colours for the current state (border invalid when none).
  QColor backgroundColor() const;
  QColor borderColor() const;

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();
  void place();
  QRectF mirroredIconRect() const;

  TerminalSessionPtr session_;
  bool collapsed_;
  bool splitPartner_ = false;
  std::optional<GroupColor> groupColor_;
  std::function<void()> onClose_;
  VoIconButton* close_ = nullptr;
  SignalLine* signal_ = nullptr;
};

// A session remembered from an earlier run: reopen it, or forget it.
class RememberedSessionRow : public VoInteractive {
  Q_OBJECT

 public:
  RememberedSessionRow(RememberedSession session, bool phone, QWidget* parent = nullptr);

  // The place under the name: "This device", the host's label or address, or nothing.
  void setPlace(const QString& place);
  void setOnReopen(std::function<void()> onReopen);
  void setOnForget(std::function<void()> onForget);

  const RememberedSession& session() const { return session_; }
  QString displayName() const;
  QString place() const { return place_; }

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshLabels();

  RememberedSession session_;
  bool phone_;
  QString place_;
  VoIconButton* open_;
  VoIconButton* forget_;
};

// A previous session in the collapsed rail: its initials in a bordered tile.
class PreviousTile : public VoInteractive {
  Q_OBJECT

 public:
  PreviousTile(RememberedSession session, QWidget* parent = nullptr);
  QString displayName() const;
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  RememberedSession session_;
};

// A kept session: resume it here (when its host is still in the vault) or terminate it.
class KeptSessionRow : public VoInteractive {
  Q_OBJECT

 public:
  KeptSessionRow(KeptSession session, bool phone, QWidget* parent = nullptr);

  void setOnResume(std::function<void()> onResume);
  void setOnTerminate(std::function<void()> onTerminate);
  const KeptSession& kept() const { return kept_; }
  QString secondLine() const;

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  KeptSession kept_;
  bool phone_;
  VoIconButton* resume_ = nullptr;
  VoIconButton* terminate_;
};

// The kept sessions in the collapsed rail: one tile with their number.
class KeptTile : public VoInteractive {
  Q_OBJECT

 public:
  explicit KeptTile(QWidget* parent = nullptr);
  void setCount(int count);
  int count() const { return count_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  int count_ = 1;
};

// "1 kept session", "2 kept sessions" in the view's language.
QString keptCountText(const QWidget* view, int count);

}  // namespace quorindal
