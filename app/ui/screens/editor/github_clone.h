#pragma once

// Cloning a repository of the GitHub panel on this computer or on a vault host, then opening the
// clone in the editor. The dialog stays open while the clone runs and after a failure, so that
// the user can change the folder or the machine and try again.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ssh/editor/git_clone_output.h"
#include "ssh/editor/github_replies.h"
#include "vault/github_account_item.h"
#include "vault/host_item.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

class GithubApi;
class ProviderContainer;

// One place where a clone can run: a vault host, or this computer (no host, its name as label).
struct CloneTarget {
  HostItemPtr host;
  QString label;
  // "local", or the host's id.
  QString value() const;
  // How messages name it: the host's label, or this computer's name.
  QString place() const;
  bool operator==(const CloneTarget&) const = default;
};

// This computer first when it can edit its own folders, then the hosts by label.
QList<CloneTarget> cloneTargets(bool localSupported, const QString& machineName, const QList<HostItemPtr>& hosts);

// Runs one clone on a target; raises what goes wrong.
using CloneRunner =
    std::function<QCoro::Task<GitCloneResult>(CloneTarget target, std::optional<QString> branch, QString folder)>;

// The clone dialog's state: the chosen target and branch, the branches offered, the clone that
// runs and the failure of the last one.
struct GithubCloneState {
  CloneTarget target;
  QString branch;
  QStringList branches;
  bool busy = false;
  // The failed result of the last clone and the place it ran on.
  std::optional<GitCloneResult> failure;
  QString failedPlace;
  bool operator==(const GithubCloneState&) const = default;
};

class GithubCloneController : public QObject {
  Q_OBJECT

 public:
  GithubCloneController(GithubRepo repo, QList<CloneTarget> targets, CloneRunner runner, QObject* parent = nullptr);

  const Notifier<GithubCloneState>& state() const { return state_; }
  const GithubCloneState& current() const { return state_.value(); }
  const GithubRepo& repo() const { return repo_; }
  const QList<CloneTarget>& targets() const { return targets_; }

  void chooseTarget(const QString& value);
  void chooseBranch(const QString& name);
  // Asks GitHub for the branches; a failure or an empty answer keeps the default branch alone.
  QCoro::Task<void> loadBranches(std::shared_ptr<GithubApi> api, QString token);
  // Clones into the trimmed folder; nothing for a blank one or while a clone runs.
  QCoro::Task<void> clone(QString folder);

 Q_SIGNALS:
  void cloned(const CloneTarget& target, const QString& path);

 private:
  GithubRepo repo_;
  QList<CloneTarget> targets_;
  CloneRunner runner_;
  Notifier<GithubCloneState> state_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// The whole flow, from the choice of the machine to the clone opened in the editor.
QCoro::Task<void> cloneGithubRepo(QWidget* context, ProviderContainer& state, GithubAccountItemPtr account,
                                  GithubRepo repo);

}  // namespace quorindal
