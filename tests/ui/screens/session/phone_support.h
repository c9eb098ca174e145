#pragma once

// The phone screens' tests: the shell's state with the real key-bar catalogue, and sessions
// that record what they are sent.

#include "ui/screens/session/key_bar/key_bar_keys.h"
#include "ui/shell/shell_window.h"

namespace quorindal::test {

class RecordingSession : public SessionWithTerminal {
 public:
  using SessionWithTerminal::SessionWithTerminal;
  void sendText(const QString& text) override { sent << text; }
  ActivePersistence persistence() const override { return persistent; }
  std::optional<QString> hostId() const override { return host; }
  QCoro::Task<void> terminate() override {
    calls << "terminate";
    co_return;
  }
  // Output of the host, parsed before this returns.
  void hostPrints(const QByteArray& bytes) {
    emulator.add(bytes);
    waitUntil([this] { return emulator.flush(); });
  }
  QStringList sent;
  ActivePersistence persistent = ActivePersistence::tmux;
  std::optional<QString> host = QStringLiteral("web");
};

inline std::shared_ptr<RecordingSession> recordingSession(const QString& id, LinkState state = LinkState::connected) {
  auto made = std::make_shared<RecordingSession>(id, std::nullopt, id);
  made->status.state = state;
  return made;
}

// The shell's state over the catalogue the application stores its key bar with.
inline QList<ProviderContainer::Override> realKeyBarCatalogue() {
  return {ProviderContainer::overrideWithValue(keyBarCodecProvider, std::shared_ptr<KeyBarCodec>(new KeyBarKeysCodec))};
}

}  // namespace quorindal::test
