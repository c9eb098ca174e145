#pragma once

// One fixed entry of the session rail: a screen or a status. It draws itself from the tokens.

#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>
#include <optional>

namespace quorindal {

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

}  // namespace quorindal
