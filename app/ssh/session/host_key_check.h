#pragma once

#include "core/clock.h"
#include "core/connection_log.h"
#include "ssh/session/host_key_prompt.h"
#include "ssh/session/host_key_store.h"
#include "vault/host_path.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

// A host key as the server presented it: the negotiated algorithm name and its
// "SHA256:" fingerprint.
struct PresentedHostKey {
  QString keyType;
  QString fingerprint;
  bool operator==(const PresentedHostKey&) const = default;
};

// The host-key check of one session. A key pinned through any access path of the host covers
// every path; a new or different key is asked about only on attempts the user asked for (or
// before the session ever connected), and pinned when the user says yes. The key accepted once
// is remembered for the life of the session, so reconnections presenting it read no pins.
class HostKeyCheck {
 public:
  // The connection being verified, as the session sees it.
  struct Target {
    QString address;  // of the access path being connected
    int port = 22;
    QList<HostPath> paths;  // every access path of the host
    QString endpoint;       // for the connection log
    std::optional<QString> hostId;
  };

  // `decider` gives the decider current at the time of asking, so one installed later serves
  // sessions already open. The store and the log must serve until `end`; the clock must outlive
  // every verification.
  HostKeyCheck(HostKeyStore& store, ConnectionLog& log, Clock& clock, std::function<HostKeyDecider()> decider);
  ~HostKeyCheck();
  HostKeyCheck(const HostKeyCheck&) = delete;
  HostKeyCheck& operator=(const HostKeyCheck&) = delete;

  // Whether to trust `key`. A refusal leaves the reason code for the failure that follows:
  // "host_key_rejected", "host_key_changed" or "vault_locked". A failing pin write is thrown.
  // Safe to leave in flight when the check is destroyed.
  QCoro::Task<bool> verify(Target target, PresentedHostKey key, bool interactive);

  // The store and the log are going (the session's manager went): from now on every
  // verification, one waiting for the user's answer included, trusts nothing and touches neither.
  void end();

  // Cleared at the start of every connection attempt.
  void clearReason();
  std::optional<QString> reason() const;
  std::optional<PresentedHostKey> acceptedKey() const;

  // The check of connections made without the user (commands, tunnels, ending kept sessions):
  // yes only when a path of the host has a pin with exactly this key; never asks. False while
  // the vault is locked.
  static bool pinnedMatches(const HostKeyStore& store, const QList<HostPath>& paths, const PresentedHostKey& key);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorindal
