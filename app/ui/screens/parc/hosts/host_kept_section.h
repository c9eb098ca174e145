#pragma once

// The host editor's kept sessions: the shells this host keeps for us with no device attached,
// each to resume here or terminate, and all of them at once from two on.

#include "ui/shell/kept_session_list.h"

#include <QWidget>

class QVBoxLayout;

namespace quorindal {

class VoButton;
class VoSectionTitle;

class HostKeptSection : public QWidget {
  Q_OBJECT

 public:
  explicit HostKeptSection(QString hostId, QWidget* parent = nullptr);

  const QList<KeptSession>& kept() const { return kept_; }
  VoSectionTitle* title() const { return title_; }
  VoButton* terminateAll() const { return terminateAll_; }
  bool shown() const { return !kept_.isEmpty(); }

 private:
  void refresh();
  QCoro::Task<void> terminate(KeptSession kept);

  QString hostId_;
  QWidget* body_;
  QList<KeptSession> kept_;
  VoSectionTitle* title_;
  VoButton* terminateAll_;
  QVBoxLayout* rows_;
};

}  // namespace quorindal
