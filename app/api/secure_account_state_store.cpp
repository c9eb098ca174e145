/*
 * Loads and saves the account state through the keychain, with memory_ as the fallback once
 * degraded_ is set. read() tries the current entry, then the older ones through migrateLegacy().
 * Since the store may be destroyed during any wait, each coroutine takes a guard beforehand and
 * checks it before touching members again.
 */
#include "api/secure_account_state_store.h"

#include "core/bounded_json.h"
#include "core/keychain_store.h"

#include <cstdio>

namespace quorindal {
namespace {

// A stored entry is a few hundred bytes; anything far larger is not ours.
constexpr qsizetype kMaxStoredBytes = 64 * 1024;

}  // namespace

QCoro::Task<std::optional<AccountState>> SecureAccountStateStore::read() {
  // Copies: co_return would move the remembered state out of the store.
  if (degraded_) {
    // memory_ holds only what write() was given in this run, so it is empty if nothing was written
    // yet.
    std::optional<AccountState> remembered = memory_;
    co_return remembered;
  }
  const LifetimeGuard guard = life_.guard();
  std::optional<QString> text;
  try {
    QCoro::Task<std::optional<QString>> reading = keychain_.read(kKey);
    text = co_await std::move(reading);
  } catch (const std::exception& failure) {
    // Once the store is gone, degrade() and memory_ would be accesses to a destroyed object.
    if (guard.gone()) co_return std::nullopt;
    degrade(failure);
    std::optional<AccountState> remembered = memory_;
    co_return remembered;
  }
  if (guard.gone()) co_return std::nullopt;
  if (!text) {
    QCoro::Task<std::optional<QString>> migrating = migrateLegacy();
    text = co_await std::move(migrating);
    if (!text) co_return std::nullopt;
  }
  const QByteArray bytes = text->toUtf8();
  if (bytes.size() > kMaxStoredBytes) co_return std::nullopt;
  try {
    co_return AccountState::fromJson(parseBoundedJson(bytes, 8));
  } catch (const Json::exception&) {
    // An unreadable entry counts as no state. It does not degrade the store, and the entry stays
    // until something overwrites it.
    co_return std::nullopt;
  }
}

QCoro::Task<void> SecureAccountStateStore::write(AccountState state) {
  // Set before the keychain is tried, so that a failed write already leaves the newest state for
  // later reads.
  memory_ = state;
  if (degraded_) co_return;
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<void> writing = keychain_.write(kKey, QString::fromStdString(state.toJson().dump()));
    co_await std::move(writing);
  } catch (const std::exception& failure) {
    if (!guard.gone()) degrade(failure);
  }
}

void SecureAccountStateStore::degrade(const std::exception& failure) {
  if (degraded_) return;
  degraded_ = true;
  const QString line = QStringLiteral("Quorindal: secure storage unavailable, account state kept in memory (") +
                       QString::fromUtf8(failure.what()) + QStringLiteral(")\n");
  std::fputs(line.toLocal8Bit().constData(), stderr);
}

// Tries the older keys in order and returns the first text it could copy to kKey. Failures here
// move on to the next key and do not degrade the store.
QCoro::Task<std::optional<QString>> SecureAccountStateStore::migrateLegacy() {
  const LifetimeGuard guard = life_.guard();
  for (const QString& key : {QStringLiteral("mirabelt.account"), QStringLiteral("pellacor.account")}) {
    std::optional<QString> text;
    try {
      QCoro::Task<std::optional<QString>> reading = keychain_.read(key);
      text = co_await std::move(reading);
    } catch (const std::exception&) {
      if (guard.gone()) co_return std::nullopt;
      continue;
    }
    if (guard.gone()) co_return std::nullopt;
    if (!text) continue;
    try {
      // The copy comes before the removal: if it fails, the old entry is still there for a later
      // read.
      QCoro::Task<void> copying = keychain_.write(kKey, *text);
      co_await std::move(copying);
    } catch (const std::exception&) {
      if (guard.gone()) co_return std::nullopt;
      continue;
    }
    if (guard.gone()) co_return std::nullopt;
    try {
      QCoro::Task<void> removing = keychain_.remove(key);
      co_await std::move(removing);
    } catch (const std::exception&) {
    }
    // A failed removal is ignored because kKey is now found first. Only a local is used here, so
    // the guard needs no further check.
    co_return text;
  }
  co_return std::nullopt;
}

}  // namespace quorindal
