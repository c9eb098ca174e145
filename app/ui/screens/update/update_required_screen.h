#pragma once

// Covers the whole application while the running version is no longer supported: what to
// install, the download when there is an address, "Retry" and "Quit Quorindal".

#include "core/lifetime.h"

#include <QCoroTask>
#include <QWidget>

namespace quorindal {

class VoButton;
class VoText;

class UpdateRequiredScreen : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateRequiredScreen(QWidget* parent = nullptr);

  bool isRetrying() const { return retrying_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  QCoro::Task<void> retry();

  VoText* heading_;
  VoText* body_;
  VoText* safeNote_;
  VoText* sourceHint_;
  VoButton* download_;
  VoButton* retry_;
  VoButton* quit_;
  bool retrying_ = false;
  Lifetime life_;
};

}  // namespace quorindal
