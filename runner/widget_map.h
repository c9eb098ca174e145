#pragma once

// For the end-to-end run: with QUORINDAL_WIDGET_MAP naming a file, the program keeps in it where
// its window shows each named widget and each row of its lists, so that a test clicks what it
// means by name, not at a place that moves whenever the layout does. One line each:
// "<name>\t<x> <y> <width> <height>" in the window's own coordinates; a list's row is named
// "<list name>/<row id>". The file is replaced whole (a temporary, then a rename).

#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;

namespace quorindal {

class WidgetMap : public QObject {
  Q_OBJECT

 public:
  // Starts keeping the file for `window` when QUORINDAL_WIDGET_MAP is set; does nothing otherwise.
  static void start(QWidget* window);

 private:
  WidgetMap(QString path, QWidget* window);
  void write();

  QWidget* window_;
  QString path_;
  QByteArray written_;
};

}  // namespace quorindal
