#pragma once

// A one-line field in which a whole command is composed on a touch screen and sent in one
// piece; sent commands go into the shared history, which the arrow keys, the history button and
// a long press on the field recall.

#include "ui/screens/session/compose_history.h"

#include <QCoroTask>
#include <QPoint>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTimer;

namespace quorindal {

class VoIconButton;
class VoText;

// A finger held still on a widget for 500 ms; a move of more than 18 pixels, a lift or a second
// finger cancels it. It only watches: the widget still gets every tap, drag and selection.
class ComposeHoldDetector : public QObject {
  Q_OBJECT

 public:
  static constexpr int kHoldMs = 500;
  static constexpr int kSlop = 18;

  ComposeHoldDetector(QWidget* watched, std::function<void()> onHold);
  void reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void down(QPoint position);
  void move(QPoint position);

  std::function<void()> onHold_;
  QTimer* timer_;
  bool tracking_ = false;
  QPoint start_;
};

class ComposeBar : public QWidget {
  Q_OBJECT

 public:
  using SendAction = std::function<void(const QString& text)>;

  ComposeBar(SendAction send, std::function<void()> directMode, bool autofocus, bool enabled,
             QWidget* parent = nullptr);

  // Sending is possible only while the session is connected; typing always is.
  void setSendEnabled(bool enabled);
  bool sendEnabled() const { return enabled_; }
  // Asked before each send: true keeps the text out of the history (a password prompt).
  void setSecretInput(std::function<bool()> secretInput) { secretInput_ = std::move(secretInput); }

  QLineEdit* field() const { return field_; }
  VoIconButton* historyButton() const { return history_; }
  VoIconButton* sendButton() const { return send_; }
  VoIconButton* directButton() const { return direct_; }

  // The send button's and the keyboard action key's work.
  void sendNow();
  // The arrow keys' work: −1 older, +1 newer.
  void recall(int step);
  // Opens the history menu at `anchor`'s top-left corner.
  QCoro::Task<void> openHistoryMenu(QWidget* anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  ComposeHistory& history() const;
  void applyHistory(const QStringList& entries);
  void applyLook();
  void showText(const QString& text);

  SendAction sendAction_;
  std::function<void()> directMode_;
  std::function<bool()> secretInput_;
  bool autofocus_;
  bool enabled_;
  bool focusedOnce_ = false;
  ComposeRecall recall_;
  VoIconButton* history_;
  QWidget* box_;
  QLineEdit* field_;
  VoText* placeholder_;
  VoIconButton* send_;
  VoIconButton* direct_;
};

}  // namespace quorindal
