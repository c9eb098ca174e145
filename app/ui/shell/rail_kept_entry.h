#pragma once

// The kept sessions in the session rail: a row for each, and one tile with their number while
// the rail is collapsed.

#include "ui/shell/kept_session_list.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>
#include <optional>

namespace quorindal {

class VoIconButton;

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
