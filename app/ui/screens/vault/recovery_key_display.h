#pragma once

// A freshly made recovery key for the user to write down: its groups numbered from 1 in a
// framed, wrapping run, and a Copy button whose copy is cleared from the clipboard 30 s later
// when it is still there. The key is only shown, never kept.

#include <QString>
#include <QWidget>

namespace quorindal {

class Clock;

class RecoveryKeyDisplay : public QWidget {
  Q_OBJECT

 public:
  // `clock` runs the clearing of the clipboard.
  RecoveryKeyDisplay(const QString& key, Clock& clock, QWidget* parent = nullptr);

  // Each group as shown: its number padded to two characters, a space, the four symbols.
  static QStringList groupTexts(const QString& key);
  void copy();

 private:
  QString key_;
  Clock& clock_;
};

}  // namespace quorindal
