#pragma once

// The question a session asks before it trusts a host key: a new key can be trusted or refused;
// a changed key stays blocked unless the user ticks that they understand the risk and replaces
// the recorded key. The safe answer holds the keyboard focus when the dialog opens, so a key
// typed for the terminal as it appears never trusts a key.

#include "ssh/session/host_key_prompt.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace quorindal {

class AppLocalizations;
class VoButton;
class VoCheckbox;
class VoText;

// The address, with ":" and the port unless it is 22.
QString hostKeyTargetText(const HostKeyPrompt& prompt);
// The sentence under the title.
QString hostKeyBodyText(const AppLocalizations& l10n, const HostKeyPrompt& prompt);

class HostKeyPromptView : public QWidget {
  Q_OBJECT

 public:
  // Below this width of content the changed key's two buttons are stacked.
  static constexpr int kButtonRowWidth = 460;

  HostKeyPromptView(HostKeyPrompt prompt, std::function<void(bool trust)> onDecision, QWidget* parent = nullptr);

  VoButton* refuseButton() const { return refuse_; }
  VoButton* trustButton() const { return trust_; }
  VoCheckbox* riskCheckbox() const { return risk_; }
  bool buttonsStacked() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setUnderstood(bool on);
  void buildNewKey();
  void buildChangedKey();
  // Every text in the language of `t`: at once, and again when the language changes.
  void retell(const AppLocalizations& t);

  HostKeyPrompt prompt_;
  std::function<void(bool)> onDecision_;
  VoText* title_ = nullptr;
  VoText* body_ = nullptr;
  VoText* failed_ = nullptr;
  std::function<void(const AppLocalizations&)> fingerprintTitles_;
  VoButton* refuse_ = nullptr;
  VoButton* trust_ = nullptr;
  VoCheckbox* risk_ = nullptr;
  QBoxLayout* buttons_ = nullptr;
  bool understood_ = false;
};

// Shows the dialog over the window of `context`; true to trust the presented key. A dialog
// closed any other way than by its buttons, or a context without a window, answers false.
QCoro::Task<bool> showHostKeyPrompt(QWidget* context, HostKeyPrompt prompt);

}  // namespace quorindal
