#pragma once

// The shortcut recorder: captures the next key combination while it is open (no shortcut of
// the application fires meanwhile) and closes with a RecordResult, or none for cancel.

#include "l10n/follow_text.h"
#include "ui/screens/settings/key_recorder.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace quorindal {

class VoButton;
class VoModalRoute;
class VoText;

class KeyRecordDialog : public QWidget {
  Q_OBJECT

 public:
  // `context` gives the looks; `label` names the action in each language.
  KeyRecordDialog(Words label, VoModalRoute& route, const QWidget* context);
  ~KeyRecordDialog() override;

  const KeyRecorder& recorder() const { return recorder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showCaptured();

  VoModalRoute& route_;
  KeyRecorder recorder_;
  QWidget* box_;
  VoText* waiting_;
  QWidget* chips_;
  VoButton* save_;
  bool apple_;
};

// Opens the recorder in a dialog at most 420 wide.
QCoro::Task<std::optional<RecordResult>> recordShortcut(QWidget* context, Words label);

}  // namespace quorindal
