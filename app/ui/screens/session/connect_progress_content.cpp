#include "ui/screens/session/connect_progress_content.h"

#include "l10n/app_localizations.h"
#include "ssh/links/relay_paths.h"
#include "ui/screens/session/session_texts.h"
#include "ui/util/link_status_text.h"

namespace quorindal {
namespace {

QString headlineOf(const AppLocalizations& l10n, ConnectStage stage) {
  switch (stage) {
    case ConnectStage::probing:
    case ConnectStage::connected:
      return l10n.text(session_texts::findingPath);
    case ConnectStage::openingRelay:
      return l10n.text(session_texts::openingRelay);
    case ConnectStage::handshake:
      return l10n.text(session_texts::sshHandshaking);
    case ConnectStage::authenticating:
      return l10n.text(session_texts::authenticating);
    case ConnectStage::openingShell:
      return l10n.text(session_texts::openingShell);
    case ConnectStage::idle:
      break;
  }
  return l10n.text(session_texts::noPathAnswered);
}

ConnectProbeRow probeRow(const AppLocalizations& l10n, const PathProbe& probe) {
  ConnectProbeRow row;
  const HostPath& path = probe.path;
  row.key = QStringLiteral("connect-probe-") + path.address() + u':' + QString::number(path.port());
  row.state = probe.state;
  if (RelayPaths::isRelayPath(path)) {
    row.name = l10n.text(session_texts::relayName);
  } else {
    const QString label = path.label().trimmed();
    row.name = label.isEmpty() ? l10n.text(session_texts::pathName) : label;
    row.address = path.port() == 22 ? path.address() : path.address() + u':' + QString::number(path.port());
  }
  const std::optional<QString> seconds =
      probe.elapsed ? std::optional<QString>(connectSeconds(l10n, *probe.elapsed)) : std::nullopt;
  const QString withSeconds = seconds ? QStringLiteral(" · ") + *seconds + QStringLiteral(" s") : QString();
  switch (probe.state) {
    case PathProbeState::waiting:
      row.status = l10n.text(session_texts::probeWaiting);
      break;
    case PathProbeState::trying:
      row.status = l10n.text(session_texts::probeTrying);
      break;
    case PathProbeState::reached:
      row.status = l10n.text(session_texts::probeAnswered) + withSeconds;
      break;
    case PathProbeState::failed:
      row.status = linkReasonText(l10n, probe.reason) + withSeconds;
      if (probe.detail && !probe.detail->isEmpty()) row.detail = probe.detail;
      break;
    case PathProbeState::skipped:
      row.status = l10n.text(session_texts::probeSkipped);
      break;
  }
  return row;
}

}  // namespace

QString connectSeconds(const AppLocalizations& l10n, std::chrono::milliseconds duration) {
  QString text = QString::number(static_cast<double>(duration.count()) / 1000.0, 'f', 1);
  if (l10n.isFrench()) text.replace(u'.', u',');
  return text;
}

ConnectProgressContent connectProgressContent(const AppLocalizations& l10n, const ConnectProgress& progress) {
  ConnectProgressContent content;
  if (progress.probes.isEmpty()) return content;
  content.empty = false;
  content.headline = headlineOf(l10n, progress.stage);
  content.active = progress.stage != ConnectStage::idle;
  for (const PathProbe& probe : progress.probes) content.probes << probeRow(l10n, probe);
  if (!progress.path || progress.stage == ConnectStage::probing || progress.stage == ConnectStage::idle) {
    return content;
  }
  if (RelayPaths::isRelayPath(*progress.path)) {
    content.steps << ConnectStepRow{ConnectStage::openingRelay, l10n.text(session_texts::stepRelay)};
  }
  content.steps << ConnectStepRow{ConnectStage::handshake, l10n.text(session_texts::stepHandshake)};
  content.steps << ConnectStepRow{ConnectStage::authenticating, l10n.text(session_texts::stepAuthentication)};
  content.steps << ConnectStepRow{ConnectStage::openingShell, QStringLiteral("Shell")};
  int current = -1;
  for (int i = 0; i < content.steps.size(); ++i) {
    if (content.steps[i].stage == progress.stage) current = i;
  }
  for (int i = 0; i < content.steps.size(); ++i) {
    PathProbeState& state = content.steps[i].state;
    if (progress.stage == ConnectStage::connected)
      state = PathProbeState::reached;
    else if (current < 0 || i > current)
      state = PathProbeState::waiting;
    else
      state = i < current ? PathProbeState::reached : PathProbeState::trying;
  }
  return content;
}

}  // namespace quorindal
