/*
 * Holds the state of the link sheet and decides what may be sent. The constructor asks the linker
 * for a plan for this computer and for each host, and the plan fixes whether a choice can be
 * ticked. toggle and setAlias then change choices by index, canLink checks the ticked ones, and
 * requests turns them into what the linker receives. The order of choices never changes after
 * construction, so an index stays valid for the sheet's rows.
 */
#include "ui/screens/links/link_sheet_model.h"

#include "ssh/links/session_linker.h"
#include "ui/util/endpoint_format.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorindal {

LinkSheetModel::LinkSheetModel(const SessionLinker& linker, const QList<HostItemPtr>& hosts,
                               const QList<IdentityItemPtr>& identities, const QStringList& aliasesInUse) {
  // With "db" in use, a plan for "db" starts as "db-2". The suffix is added once and not checked
  // again; the user can edit the result.
  const auto startingAlias = [&](const LinkTargetPlan& plan) {
    return aliasesInUse.contains(plan.alias) ? plan.alias + QStringLiteral("-2") : plan.alias;
  };
  LinkChoice device;
  device.plan = linker.planForDevice();
  device.alias = startingAlias(device.plan);
  choices_.append(device);

  QList<HostItemPtr> sorted = hosts;
  // Hosts with equal labels, ignoring case, keep their vault order. A host without a label sorts
  // as empty text and so comes first, although its address is displayed.
  std::stable_sort(sorted.begin(), sorted.end(), [](const HostItemPtr& a, const HostItemPtr& b) {
    return a->label().toLower() < b->label().toLower();
  });
  for (const HostItemPtr& host : sorted) {
    // Stays null when the host names no identity or names one that isn't in the list; endpointOf
    // then gets null.
    const IdentityItem* identity = nullptr;
    if (host->identityId()) {
      const auto found = std::find_if(identities.begin(), identities.end(),
                                      [&](const IdentityItemPtr& item) { return item->id() == *host->identityId(); });
      if (found != identities.end()) identity = found->get();
    }
    LinkChoice choice;
    choice.hostId = host->id();
    choice.label = host->label().isEmpty() ? host->address() : host->label();
    choice.endpoint = endpointOf(*host, identity);
    choice.plan = linker.planFor(host->id());
    choice.alias = startingAlias(choice.plan);
    choices_.append(choice);
  }
}

void LinkSheetModel::toggle(int index) {
  if (index < 0 || index >= choices_.size() || !choices_[index].enabled()) return;
  choices_[index].selected = !choices_[index].selected;
}

void LinkSheetModel::setAlias(int index, const QString& alias) {
  // Stored as typed, even if invalid; canLink and requests do the trimming.
  if (index >= 0 && index < choices_.size()) choices_[index].alias = alias;
}

int LinkSheetModel::selectedCount() const {
  return int(std::count_if(choices_.begin(), choices_.end(), [](const LinkChoice& c) { return c.selected; }));
}

bool LinkSheetModel::isValidAlias(const QString& alias) {
  // Anchored to match the whole alias: 1 to 40 lowercase letters, digits or hyphens, not starting
  // with a hyphen. "web-1" passes, "-web" and "Web" don't.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{0,39}")));
  return pattern.match(alias).hasMatch();
}

bool LinkSheetModel::canLink() const {
  if (selectedCount() == 0) return false;
  QSet<QString> seen;
  for (const LinkChoice& choice : choices_) {
    if (!choice.selected) continue;
    // Trimmed just as in requests, so the check sees what is sent: " db" and "db" count as
    // duplicates. Aliases of unticked choices don't matter.
    const QString alias = choice.alias.trimmed();
    if (!isValidAlias(alias) || seen.contains(alias)) return false;
    seen.insert(alias);
  }
  return true;
}

QList<LinkTargetRequest> LinkSheetModel::requests() const {
  QList<LinkTargetRequest> requests;
  for (const LinkChoice& choice : choices_) {
    if (choice.selected) requests.append({choice.alias.trimmed(), choice.hostId});
  }
  return requests;
}

}  // namespace quorindal
