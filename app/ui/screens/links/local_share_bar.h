#pragma once

// What a local terminal tells about sharing: its subtitle in the session header ("tmux ·
// shared", "local only") and the strip under its header with the share status and its action.

#include "ssh/links/local_share_info.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class LocalShareActions;
class LocalShareStatus;
class LocalTerminalSession;
class VoText;

// "local only" when no multiplexer holds the session; else its multiplexer, " · " and "shared"
// or "not shared" (no info counts as not shared).
QString localTerminalSubtitle(const AppLocalizations& l10n, const LocalTerminalSession& session,
                              const std::optional<LocalShareInfo>& info);

// Follows the session's persistence and, where this computer can be shared, its share state.
class LocalTerminalSubtitle : public QWidget {
  Q_OBJECT

 public:
  explicit LocalTerminalSubtitle(std::shared_ptr<LocalTerminalSession> session, QWidget* parent = nullptr);
  QString text() const;

 private:
  void refresh();

  std::shared_ptr<LocalTerminalSession> session_;
  std::optional<LocalShareInfo> info_;
  QObject* infoLink_ = nullptr;
  VoText* text_ = nullptr;
};

// Nothing without sharing in this build or when sharing is unsupported here; else a full-width
// strip with a divider at its bottom holding the compact share status of the session.
class LocalShareBar : public QWidget {
  Q_OBJECT

 public:
  explicit LocalShareBar(std::shared_ptr<LocalTerminalSession> session, QWidget* parent = nullptr);
  LocalShareStatus* status() const { return status_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void bind(std::shared_ptr<LocalShareActions> share);

  std::shared_ptr<LocalTerminalSession> session_;
  QObject* infoLink_ = nullptr;
  LocalShareStatus* status_ = nullptr;
};

}  // namespace quorindal
