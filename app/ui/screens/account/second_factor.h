#pragma once

// The ways to two-factor authentication outside the account section: a banner over the
// workspace while the account has none, and a note in the sections whose features need it. Both
// run the enrolment dialog.

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace quorindal {

class VoButton;
class VoText;

// The enrolment dialog, then the account's two-factor state asked of the server again whatever
// the outcome; true when two-factor authentication was turned on.
QCoro::Task<bool> enableSecondFactor(QWidget* context);

// Shown while the account is known to have no second factor, until "Later" hides every banner for
// the rest of this run.
class SecondFactorBanner : public QWidget {
  Q_OBJECT

 public:
  explicit SecondFactorBanner(QWidget* parent = nullptr);

  // Whether "Later" was pressed in this run (never stored).
  static bool dismissed();
  // Tests start each case with banners that may show again.
  static void resetDismissal();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void place();
  void showState(const std::optional<bool>& enabled);

  QWidget* buttons_;
  QLayout* topRow_;
  QLayout* bottomRow_;
  VoButton* later_;
  VoButton* enable_;
  bool wide_ = true;
  std::optional<bool> enabled_;
};

// A host section's message about a feature that needs two-factor authentication, with the button
// that turns it on.
class SecondFactorRequiredNote : public QWidget {
  Q_OBJECT

 public:
  explicit SecondFactorRequiredNote(QString message, QWidget* parent = nullptr);

  // The host's message, for a host that follows the language.
  void setMessage(const QString& message);

 private:
  VoText* message_;
};

}  // namespace quorindal
