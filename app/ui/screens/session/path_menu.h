#pragma once

// The menu with which the user puts a session, or a new session of a host, on one of the host's
// network paths; "Automatic" gives the choice back to the session.

#include "ui/widgets/vo_menu.h"
#include "vault/host_path.h"

#include <QCoroTask>
#include <QList>
#include <QPoint>

#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

class AppLocalizations;
class TerminalSession;

// The path menu's answer: one path, or none for Automatic.
struct PathChoice {
  std::optional<HostPath> path;
};

// The menu's entries: "Automatic" and a divider first when `withAutomatic`, then one entry per
// path. The check mark goes to the path equal (address and port) to `forced` when given, else to
// `current`; Automatic carries it when nothing is forced.
VoMenuEntries<PathChoice> pathMenuEntries(const AppLocalizations& l10n, const std::optional<HostPath>& current,
                                          const std::optional<HostPath>& forced, const QList<HostPath>& paths,
                                          bool withAutomatic);

// Shows the path menu at `position` (global); none when dismissed.
QCoro::Task<std::optional<PathChoice>> showPathMenu(QWidget* context, std::optional<HostPath> current,
                                                    std::optional<HostPath> forced, QList<HostPath> paths,
                                                    QPoint position, bool withAutomatic = false);

// The path menu of an open session, with Automatic; the choice is applied to the session.
QCoro::Task<void> chooseSessionPath(QWidget* context, std::shared_ptr<TerminalSession> session, QPoint position);

}  // namespace quorindal
