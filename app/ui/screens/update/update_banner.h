#pragma once

// The strip under the top bar that announces a newer release, with "Later" and, when the
// release has a download address, the button that gets it. Whether it shows is the update
// controller's decision; without a release it takes no space.

#include "core/app_updates/release_info.h"

#include <QWidget>

#include <optional>

namespace quorindal {

class VoButton;
class VoText;

class UpdateBanner : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateBanner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showRelease(const std::optional<ReleaseInfo>& release);
  void retranslate();

  VoText* text_;
  VoButton* later_;
  VoButton* download_;
  std::optional<ReleaseInfo> release_;
  QString channel_;
};

}  // namespace quorindal
