#pragma once

// Drives the update checks for the whole application: the first check after start, one every
// six hours and one on each return to the application; shows the notes of a newly installed
// version once; and covers everything below it while the running version is no longer
// supported.

#include "core/clock.h"
#include "core/lifetime.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace quorindal {

class AppUpdates;
class UpdateRequiredScreen;

class AppUpdatesHost : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kPeriod{21600};

  // `child` is the rest of the application; the host takes it.
  explicit AppUpdatesHost(QWidget* child, QWidget* parent = nullptr);
  ~AppUpdatesHost() override;

  QWidget* child() const { return child_; }
  bool isBlocking() const { return blocking_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void start(const std::shared_ptr<AppUpdates>& updates);
  void schedulePeriodic();
  void setBlocking(bool required);
  QCoro::Task<void> offerWhatsNew();

  QWidget* child_;
  UpdateRequiredScreen* required_ = nullptr;
  std::shared_ptr<AppUpdates> updates_;
  std::shared_ptr<Clock> clock_;
  ScheduledCallHandle periodic_;
  QObject* connections_ = nullptr;
  bool blocking_ = false;
  bool showingNotes_ = false;
  Lifetime life_;
};

}  // namespace quorindal
