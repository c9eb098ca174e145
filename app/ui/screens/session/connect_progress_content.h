#pragma once

// What the connection progress card says for one ConnectProgress: a headline for the stage,
// one row per access path with the state of its probe, and once a path answered, the steps
// that remain (relay, SSH handshake, authentication, shell).

#include "ssh/session/connect_progress.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

class AppLocalizations;

struct ConnectProbeRow {
  QString key;  // "connect-probe-" + address:port
  QString name;
  std::optional<QString> address;  // none for the relay
  QString status;
  PathProbeState state = PathProbeState::waiting;
  std::optional<QString> detail;  // under a failed probe

  bool operator==(const ConnectProbeRow&) const = default;
};

struct ConnectStepRow {
  ConnectStage stage = ConnectStage::handshake;
  QString label;
  PathProbeState state = PathProbeState::waiting;

  bool operator==(const ConnectStepRow&) const = default;
};

struct ConnectProgressContent {
  bool empty = true;  // no probes: the card shows nothing
  QString headline;
  bool active = true;  // the pulse moves, unless no path answered
  QList<ConnectProbeRow> probes;
  QList<ConnectStepRow> steps;
};

ConnectProgressContent connectProgressContent(const AppLocalizations& l10n, const ConnectProgress& progress);

// Seconds with one decimal, "1.2", or "1,2" in French.
QString connectSeconds(const AppLocalizations& l10n, std::chrono::milliseconds duration);

}  // namespace quorindal
