#pragma once

// What the phone key bar's keys send: the sticky Ctrl and Alt, and every key of kind text or
// paste through the terminal emulator's encoders, so arrows follow application cursor mode and
// a pasted text stays inside bracketed paste when the program asked for it.

#include "ssh/terminal/terminal_input.h"
#include "ssh/terminal/terminal_keys.h"
#include "ui/screens/session/key_bar/key_bar_keys.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class TerminalSession;

// The terminal key a catalogue key stands for (Esc, Tab, Enter, editing, arrows, F1–F12).
std::optional<TerminalKeyPress> keyBarTerminalKey(const KeyBarKey& key);
// What a key of kind text sends in `modes`: the key encoder's text for a terminal key, else the
// key's own sequence.
QString keyBarSequence(const KeyBarKey& key, const TerminalInputModes& modes);

class KeyBarInput : public QObject {
  Q_OBJECT

 public:
  explicit KeyBarInput(QObject* parent = nullptr);

  // The modifiers belong to the bar: a new session keeps them armed.
  void setSession(std::shared_ptr<TerminalSession> session) { session_ = std::move(session); }
  TerminalSession* session() const { return session_.get(); }
  const std::shared_ptr<TerminalSession>& sharedSession() const { return session_; }
  // Runs for a key of kind upload.
  void setUploadAction(std::function<void()> action) { upload_ = std::move(action); }

  bool ctrlArmed() const { return ctrl_; }
  bool altArmed() const { return alt_; }

  void press(const KeyBarKey& key);
  // Sends `text` as a paste; an empty text sends nothing. The modifiers stay as they are.
  void paste(const QString& text);
  // Reads the clipboard's plain text and pastes it.
  void pasteClipboard();

 Q_SIGNALS:
  void modifiersChanged();

 private:
  void send(QString text);

  std::shared_ptr<TerminalSession> session_;
  std::function<void()> upload_;
  bool ctrl_ = false;
  bool alt_ = false;
};

}  // namespace quorindal
