#pragma once

#include "ui/widgets/password_strength.h"

#include <QWidget>

namespace quorindal {

// Number of filled segments (0 for an empty password, else 1 to 4).
int strengthSegments(const QString& password);
class AppLocalizations;

// The strength word ("Weak" … "Strong", French "Faible" … "Fort").
QString strengthWord(const AppLocalizations& t, PasswordStrength strength);

// Four-step bar and word rating a new password while it is typed.
class VoStrengthMeter : public QWidget {
  Q_OBJECT

 public:
  explicit VoStrengthMeter(const QString& password = {}, QWidget* parent = nullptr);

  void setPassword(const QString& password);
  int filled() const { return strengthSegments(password_); }
  // The word shown; empty for an empty password.
  QString word() const;
  // What assistive technology reads: the word and "<filled>/4".
  QString accessibleValue() const { return QString::number(filled()) + "/4"; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString password_;
};

}  // namespace quorindal
