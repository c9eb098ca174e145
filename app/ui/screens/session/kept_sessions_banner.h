#pragma once

// The thin banner under a session's header that counts the kept sessions of its host (remote
// shells left running with no device attached) and offers to resume them all, terminate them
// all, or ignore them for as long as the view lives.

#include "ui/shell/kept_session_list.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace quorindal {

class AppLocalizations;
class TerminalSession;
class VoText;

// "1 kept session on this host", "3 kept sessions on this host".
QString keptSessionsBannerText(const AppLocalizations& l10n, qsizetype count);

class KeptSessionsBanner : public QWidget {
  Q_OBJECT

 public:
  explicit KeptSessionsBanner(std::shared_ptr<TerminalSession> session, QWidget* parent = nullptr);

  const QList<KeptSession>& kept() const { return kept_; }
  bool isDismissed() const { return dismissed_; }

  // One after another, in the list's order, while the banner lives; then the banner goes.
  QCoro::Task<void> resumeAll();
  // Asks, then terminates every one; the banner goes once the list is empty.
  QCoro::Task<void> terminateAll();
  void ignore();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void showCount();

  std::shared_ptr<TerminalSession> session_;
  QList<KeptSession> kept_;
  bool dismissed_ = false;
  VoText* count_ = nullptr;
};

}  // namespace quorindal
