#pragma once

// The assistant beside a terminal session: pick an agent, watch it start, chat with it, follow
// its thoughts, tool calls and plan, and answer its permission questions. The pane keeps no
// conversation of its own: it shows the current chat of aiChatProvider.

#include "ssh/session/terminal_session.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace quorindal {

class AiChat;
class AiEntryView;
class BrandMarkIcon;
class VoButton;
class VoIconButton;
struct AiChatState;
template <typename T>
class VoSelect;
enum class AiAgentKind;

class AiChatPane : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFrameMs = 16;

  // `host` is none for a terminal on this computer; `onClose` closes the assistant panel.
  AiChatPane(QString cwd, std::shared_ptr<TerminalSession> host, std::function<void()> onClose,
             QWidget* parent = nullptr);
  ~AiChatPane() override;

  // The folder a session's assistant works in: "~" on a host, this computer's home otherwise.
  static QString folderFor(const TerminalSession* host);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void openChat(std::optional<AiAgentKind> kind);
  void showChat(AiChat* chat);
  // Shows the chat; `toEnd` then jumps the thread to its end.
  void apply(bool toEnd = true);
  void applySoon();
  void applyThread(const AiChatState& state);
  void applyPermission(const AiChatState& state);
  void restyle();
  void sendTyped();
  void fitInput();
  void scrollToEnd();

  QString cwd_;
  std::shared_ptr<TerminalSession> host_;
  std::function<void()> onClose_;
  AiChat* chat_ = nullptr;
  QMetaObject::Connection chatChanged_;
  bool opened_ = false;
  bool applyPending_ = false;
  QElapsedTimer sinceApply_;

  QWidget* header_;
  VoSelect<AiAgentKind>* picker_;
  VoIconButton* close_;
  QWidget* status_;
  BrandMarkIcon* mark_;
  QLabel* statusText_;
  QLabel* install_;
  QScrollArea* scroll_;
  QWidget* threadBody_;
  QVBoxLayout* thread_;
  QLabel* intro_;
  std::vector<AiEntryView*> entries_;
  QWidget* permission_;
  QLabel* permissionHeading_;
  QLabel* permissionTitle_;
  QWidget* permissionButtons_;
  QString permissionShown_;  // the question the card's buttons were made for
  QWidget* composer_;
  QPlainTextEdit* input_;
  VoButton* send_;
  VoButton* stop_;
};

}  // namespace quorindal
