#pragma once

// The card laid over a terminal while its session connects: the stage with a pulsing dot, one
// row per access path with its probe, and the steps left once a path answered. It only shows.

#include "ssh/session/connect_progress.h"
#include "ui/screens/session/connect_progress_content.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorindal {

class VoText;
class PulseDot;

class ConnectProgressPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 380;
  static constexpr int kHeadlineFadeMs = 180;

  explicit ConnectProgressPanel(QWidget* parent = nullptr);

  void setProgress(const ConnectProgress& progress);
  // The card shows only while its session connects (true at first): a rebuild for another
  // language never brings it back over a connected terminal.
  void setConnecting(bool connecting);
  const ConnectProgressContent& content() const { return content_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  ConnectProgress progress_;
  ConnectProgressContent content_;
  std::optional<ConnectStage> shownStage_;
  bool connecting_ = true;
  PulseDot* dot_;
  VoText* headline_;
  QWidget* rows_;
  QVBoxLayout* rowsLayout_;
};

}  // namespace quorindal
