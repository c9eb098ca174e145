#pragma once

// Cloning a repository of the GitHub panel on this computer or on a vault host, then opening the
// clone in the editor. The dialog stays open while the clone runs and after a failure, so that
// the user can change the folder or the machine and try again.

#include "core/lifetime.h"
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
};

// This computer first when it can edit its own folders, then the hosts by label.
QList<CloneTarget> cloneTargets(bool localSupported, const QString& machineName, const QList<HostItemPtr>& hosts);

// Runs one clone on a target; raises what goes wrong.
using CloneRunner =
    std::function<QCoro::Task<GitCloneResult>(CloneTarget target, std::optional<QString> branch, QString folder)>;

// The clone dialog's state: the chosen target, folder and branch, the branches offered, the
// clone that runs and the failure of the last one.
class GithubCloneController : public QObject {
  Q_OBJECT

 public:
  GithubCloneController(GithubRepo repo, QList<CloneTarget> targets, CloneRunner runner, QObject* parent = nullptr);

  const GithubRepo& repo() const { return repo_; }
  const QList<CloneTarget>& targets() const { return targets_; }
  const CloneTarget& target() const { return target_; }
  const QString& branch() const { return branch_; }
  const QStringList& branches() const { return branches_; }
  bool busy() const { return busy_; }
  // The failed result of the last clone and the place it ran on.
  const std::optional<GitCloneResult>& failure() const { return failure_; }
  const QString& failedPlace() const { return failedPlace_; }

  void chooseTarget(const QString& value);
  void chooseBranch(const QString& name);
  // Asks GitHub for the branches; a failure or an empty answer keeps the default branch alone.
  QCoro::Task<void> loadBranches(std::shared_ptr<GithubApi> api, QString token);
  // Clones into the trimmed folder; nothing for a blank one or while a clone runs.
  QCoro::Task<void> clone(QString folder);

 Q_SIGNALS:
  void changed();
  void cloned(const CloneTarget& target, const QString& path);

 private:
  GithubRepo repo_;
  QList<CloneTarget> targets_;
  CloneRunner runner_;
  CloneTarget target_;
  QString branch_;
  QStringList branches_;
  bool busy_ = false;
  std::optional<GitCloneResult> failure_;
  QString failedPlace_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// The whole flow, from the choice of the machine to the clone opened in the editor.
QCoro::Task<void> cloneGithubRepo(QWidget* context, ProviderContainer& state, GithubAccountItemPtr account,
                                  GithubRepo repo);

}  // namespace quorindal
