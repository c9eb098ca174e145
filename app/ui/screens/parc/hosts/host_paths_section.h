#pragma once

// The access paths of the host editor: one endpoint looks like a plain address and port form;
// from two on, a list with labels, the "primary" badge on the first row, a remove button per row
// and a handle to drag rows into the order they are tried.

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace quorindal {

class HostEditorController;
class ReorderColumn;
class VoTextField;

class HostPathsSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNarrowBelow = 440;

  explicit HostPathsSection(HostEditorController* controller, QWidget* parent = nullptr);

  bool isListForm() const;
  bool isNarrow() const { return narrow_; }
  ReorderColumn* list() const { return list_; }
  // The fields of row `index`: label (null in the single form), address and port.
  VoTextField* labelField(int index) const;
  VoTextField* addressField(int index) const;
  VoTextField* portField(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Row {
    QWidget* view = nullptr;
    VoTextField* label = nullptr;
    VoTextField* address = nullptr;
    VoTextField* port = nullptr;
  };
  void rebuild();
  void showErrors();
  QWidget* makeRow(int index, Row& row);

  HostEditorController* controller_;
  bool narrow_ = false;
  QWidget* heading_;
  ReorderColumn* list_;
  QList<Row> rows_;
  QString rowsLanguage_;  // the rows' texts are in it
};

}  // namespace quorindal
