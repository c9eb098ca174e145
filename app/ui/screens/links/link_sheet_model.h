#pragma once

// What the link sheet shows and sends, without a window: the choices (this computer first,
// then the vault hosts by label), which are ticked, their aliases, the duration, and whether
// the Link button may send.

#include "ssh/links/session_link.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quorindal {

class SessionLinker;

struct LinkChoice {
  std::optional<QString> hostId;  // none: this computer
  QString label;                  // the host's label, else its address; empty for this computer
  QString endpoint;               // user@address:port; empty for this computer
  LinkTargetPlan plan;
  bool selected = false;
  QString alias;

  bool isDevice() const { return !hostId; }
  bool enabled() const { return plan.mechanism.has_value(); }
};

class LinkSheetModel {
 public:
  static constexpr int kDurationsHours[] = {1, 4, 8, 24};
  static constexpr int kDefaultHours = 8;

  // `aliasesInUse`: the active aliases of the session's live links; a plan alias among them
  // starts as alias + "-2".
  LinkSheetModel(const SessionLinker& linker, const QList<HostItemPtr>& hosts, const QList<IdentityItemPtr>& identities,
                 const QStringList& aliasesInUse);

  const QList<LinkChoice>& choices() const { return choices_; }
  bool hasHostChoice() const { return choices_.size() > 1; }
  // Ticks or unticks an enabled choice; a refused one stays as it is.
  void toggle(int index);
  void setAlias(int index, const QString& alias);
  int hours() const { return hours_; }
  void setHours(int hours) { hours_ = hours; }

  int selectedCount() const;
  // At least one choice ticked, every ticked alias valid once trimmed, and no two alike.
  bool canLink() const;
  // The ticked choices in order, aliases trimmed.
  QList<LinkTargetRequest> requests() const;

  static bool isValidAlias(const QString& alias);

 private:
  QList<LinkChoice> choices_;
  int hours_ = kDefaultHours;
};

}  // namespace quorindal
