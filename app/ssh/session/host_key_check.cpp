/*
 * Decides whether a session may trust the key a server presents. A verification first compares it
 * with the key accepted earlier in the session, then with the pins of the host's paths, and
 * finally may ask the user and write a pin. The state is shared between the check and its running
 * verifications, so a prompt can outlast the check. The store and log are mere references in it,
 * which is why `ended` is tested after each prompt and pin write. A static test serves connections
 * that must not ask.
 */
#include "ssh/session/host_key_check.h"

#include "ssh/session/link_status.h"
#include "vault/vault_exception.h"

namespace quorindal {

// Owned jointly by the check and every verification in flight. `accepted` lasts as long as the
// state, while `reason` is reset between attempts.
struct HostKeyCheck::State {
  HostKeyStore& store;
  ConnectionLog& log;
  Clock& clock;
  std::function<HostKeyDecider()> decider;
  std::optional<PresentedHostKey> accepted;
  std::optional<QString> reason;
  bool ended = false;  // the store and the log may be gone
};

namespace {

using StatePtr = std::shared_ptr<HostKeyCheck::State>;

QString keyText(const PresentedHostKey& key) { return key.keyType + ' ' + key.fingerprint; }

// Uses the log reference, so it may be called only while `ended` is false.
void note(HostKeyCheck::State& state, const HostKeyCheck::Target& target, const QString& event, const QString& detail) {
  state.log.add({.endpoint = target.endpoint, .event = event, .hostId = target.hostId, .detail = detail});
}

// The pin that speaks for the host: the path's own, unless another path has one of the
// presented key type; else any other path's.
KnownHostItemPtr coveringPin(const HostKeyStore& store, const HostKeyCheck::Target& target, const QString& keyType) {
  KnownHostItemPtr own = store.pinned(target.address, target.port);
  // Matching the type first matters for servers with several keys. If this path has an Ed25519
  // pin, another has an RSA pin and the server presents RSA, the RSA pin is the one to compare;
  // the Ed25519 pin would make the key look changed.
  if (own && own->keyType() == keyType) return own;
  const auto isOther = [&](const HostPath& path) {
    return !(path.address() == target.address && path.port() == target.port);
  };
  for (const HostPath& path : target.paths) {
    if (!isOther(path)) continue;
    const KnownHostItemPtr pin = store.pinned(path.address(), path.port());
    if (pin && pin->keyType() == keyType) return pin;
  }
  // No pin has the presented type. Returning one of another type makes the caller treat the key as
  // changed instead of as a first contact.
  if (own) return own;
  for (const HostPath& path : target.paths) {
    if (!isOther(path)) continue;
    if (KnownHostItemPtr pin = store.pinned(path.address(), path.port())) return pin;
  }
  return nullptr;
}

QCoro::Task<bool> ask(StatePtr state, HostKeyPrompt prompt) {
  // The local copy lives in this coroutine's frame while the answer is awaited, so replacing the
  // installed decider meanwhile does not destroy the one in use. Without a decider the answer is
  // no.
  const HostKeyDecider decider = state->decider ? state->decider() : HostKeyDecider{};
  if (!decider) co_return false;
  QCoro::Task<bool> answer = decider(std::move(prompt));
  co_return co_await std::move(answer);
}

QCoro::Task<void> writePin(StatePtr state, KnownHostItemPtr item) {
  QCoro::Task<void> write = state->store.pin(std::move(item));
  co_await std::move(write);
}

// Holds the state by value: the session may drop its check while the user looks at a prompt.
QCoro::Task<bool> verifyKey(StatePtr state, HostKeyCheck::Target target, PresentedHostKey key, bool interactive) {
  if (state->ended) co_return false;
  if (state->accepted) {
    // Answers without reading the store, so a reconnection with the same key works while the vault
    // is locked. A different key is refused at once on an unattended attempt; an interactive one
    // goes on to the pins.
    if (*state->accepted == key) co_return true;
    if (!interactive) {
      state->reason = reasons::hostKeyChanged;
      note(*state, target, QStringLiteral("host_key_blocked"),
           keyText(key) + QStringLiteral(" (was ") + state->accepted->fingerprint + ')');
      co_return false;
    }
  }

  KnownHostItemPtr pin;
  try {
    pin = coveringPin(state->store, target, key.keyType);
  } catch (const VaultException&) {
    state->reason = reasons::vaultLocked;
    co_return false;
  }
  // Taken before any prompt, so the first-seen time is when the key was presented, not when the
  // user answered.
  const Timestamp now = Timestamp::fromDateTime(state->clock.now());

  if (!pin) {
    if (!interactive) {
      // An unattended attempt cannot ask, so an unknown key is refused under the same reason as a
      // changed one; only the log detail "(unpinned)" tells them apart.
      state->reason = reasons::hostKeyChanged;
      note(*state, target, QStringLiteral("host_key_blocked"), keyText(key) + QStringLiteral(" (unpinned)"));
      co_return false;
    }
    QCoro::Task<bool> question =
        ask(state,
            {.address = target.address, .port = target.port, .keyType = key.keyType, .fingerprint = key.fingerprint});
    const bool yes = co_await std::move(question);
    // The wait may have been long and `end` may have run, after which neither the log nor the
    // store may be touched. The refusal then leaves no reason.
    if (state->ended) co_return false;
    if (!yes) {
      state->reason = reasons::hostKeyRejected;
      note(*state, target, QStringLiteral("host_key_blocked"), keyText(key) + QStringLiteral(" (rejected)"));
      co_return false;
    }
    QCoro::Task<void> write = writePin(
        state, std::make_shared<const KnownHostItem>(state->store.newId(), now,
                                                     KnownHostItem::Fields{.address = target.address,
                                                                           .port = target.port,
                                                                           .keyType = key.keyType,
                                                                           .fingerprintSha256 = key.fingerprint,
                                                                           .firstSeenAt = now}));
    // The key is remembered only after the write succeeded. If it throws, `accepted` stays as it
    // was and the next attempt goes through the pins again.
    co_await std::move(write);
    if (state->ended) co_return false;
    note(*state, target, QStringLiteral("host_key_added"), keyText(key));
    state->accepted = key;
    co_return true;
  }

  // Type and fingerprint must both agree; the pin may belong to any path of the host.
  if (pin->keyType() == key.keyType && pin->fingerprintSha256() == key.fingerprint) {
    state->accepted = key;
    co_return true;
  }

  const QString was = pin->fingerprintSha256();
  if (interactive) {
    // The earlier fingerprint and its date go along, so the prompt can show a replacement and not
    // a first contact.
    QCoro::Task<bool> question = ask(state, {.address = target.address,
                                             .port = target.port,
                                             .keyType = key.keyType,
                                             .fingerprint = key.fingerprint,
                                             .previousFingerprint = was,
                                             .previousFirstSeenAt = pin->firstSeenAt()});
    const bool yes = co_await std::move(question);
    if (state->ended) co_return false;
    if (yes) {
      // Replaced in place, even when the pin belongs to another path of the host.
      QCoro::Task<void> write = writePin(
          state, std::make_shared<const KnownHostItem>(pin->id(), now,
                                                       KnownHostItem::Fields{.address = pin->address(),
                                                                             .port = pin->port(),
                                                                             .keyType = key.keyType,
                                                                             .fingerprintSha256 = key.fingerprint,
                                                                             .firstSeenAt = now}));
      co_await std::move(write);
      if (state->ended) co_return false;
      note(*state, target, QStringLiteral("host_key_added"), keyText(key) + QStringLiteral(" (replaced ") + was + ')');
      state->accepted = key;
      co_return true;
    }
  }
  // Reached by an unattended attempt and by a user's no alike, so refusing a changed key gives
  // "host_key_changed"; "host_key_rejected" is left for keys with no pin.
  state->reason = reasons::hostKeyChanged;
  note(*state, target, QStringLiteral("host_key_blocked"), keyText(key) + QStringLiteral(" (was ") + was + ')');
  co_return false;
}

}  // namespace

HostKeyCheck::HostKeyCheck(HostKeyStore& store, ConnectionLog& log, Clock& clock,
                           std::function<HostKeyDecider()> decider)
    : state_(std::make_shared<State>(State{store, log, clock, std::move(decider), std::nullopt, std::nullopt})) {}

HostKeyCheck::~HostKeyCheck() = default;

QCoro::Task<bool> HostKeyCheck::verify(Target target, PresentedHostKey key, bool interactive) {
  // Hands over a copy of the shared pointer and is not itself a coroutine, so the running task
  // never refers to this object.
  return verifyKey(state_, std::move(target), std::move(key), interactive);
}

// Does not cancel a waiting prompt; the verification sees the flag when it resumes and returns
// false.
void HostKeyCheck::end() { state_->ended = true; }

void HostKeyCheck::clearReason() { state_->reason.reset(); }
std::optional<QString> HostKeyCheck::reason() const { return state_->reason; }
std::optional<PresentedHostKey> HostKeyCheck::acceptedKey() const { return state_->accepted; }

bool HostKeyCheck::pinnedMatches(const HostKeyStore& store, const QList<HostPath>& paths, const PresentedHostKey& key) {
  try {
    for (const HostPath& path : paths) {
      const KnownHostItemPtr pin = store.pinned(path.address(), path.port());
      if (pin && pin->keyType() == key.keyType && pin->fingerprintSha256() == key.fingerprint) return true;
    }
  } catch (const VaultException&) {
    // A locked vault cannot vouch for a key, so it counts as no match and the exception does not
    // reach the connector.
    return false;
  }
  return false;
}

}  // namespace quorindal
