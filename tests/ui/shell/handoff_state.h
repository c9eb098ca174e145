/*
 * Sets up a shell over a test vault and feeds it records as JSON maps that pass through the item
 * codec before they are stored. The constructor wires the engine bundle to the account and to the
 * parts inside the shell state, then signs the account in. live() and presence() only build maps,
 * and both end in sync(), which stamps and stores them. Every time is counted back from the
 * vault's own clock, so advance() ages what is already stored.
 */
#pragma once

// The shell's state with a signed-in account on this device ("this-device"), and the records
// another device syncs into the vault, decoded from the maps sync carries.

#include "shell_window.h"
#include "ui/screens/account/fake_account_service.h"
#include "vault/vault_item_codec.h"

#include <chrono>

namespace quorindal::test {

// The defaults give a tmux session seen 10 s ago and not detached. Tests override fields with
// designated initializers, which must follow the declaration order, so moving a field breaks them.
struct LiveRecord {
  QString host = "h";
  QString session = "aaaabbbbcccc";
  QString device = "dev-laptop";
  QString deviceName = "laptop";
  QString title = "deploy";
  qint64 seenSecondsAgo = 10;
  QString persistence = "tmux";
  QStringList links;
  std::optional<qint64> detachedSecondsAgo;
};

class HandoffState {
 public:
  // The bundle gets plain pointers into state and account, so it can be filled only in the body,
  // once both exist.
  HandoffState() : state(engine_) {
    engine_->account = &account;
    engine_->vault = state.vaults.vault.get();
    engine_->sessions = &state.manager;
    engine_->connectionLog = &state.log;
    account.thisDevice = QStringLiteral("this-device");
    account.setStatus(AccountStatus::signedIn);
  }

  Timestamp now() const { return Timestamp::fromDateTime(state.vaults.clock.now()); }
  void advance(std::chrono::seconds by) { state.vaults.clock.advance(by); }

  // As sync brings it: a sealed map opened and decoded, then stored.
  void sync(const QString& id, const char* type, Json data) {
    const Json map{{"type", type}, {"data", std::move(data)}, {"updated_at", now().toIso().toStdString()}};
    runTask(state.vault().upsert(VaultItemCodec::decode(id, map)));
  }
  void live(const QString& id, const LiveRecord& r) {
    // The start is fixed at 3600 s ago, so a larger seenSecondsAgo would put the last sign of life
    // before the start.
    Json data{{"host_id", r.host.toStdString()},
              {"session_id", r.session.toStdString()},
              {"persistence", r.persistence.toStdString()},
              {"device_id", r.device.toStdString()},
              {"device_name", r.deviceName.toStdString()},
              {"title", r.title.toStdString()},
              {"started_at", now().addSecs(-3600).toIso().toStdString()},
              {"last_seen_at", now().addSecs(-r.seenSecondsAgo).toIso().toStdString()},
              {"links", Json::array()}};
    for (const QString& alias : r.links) data["links"].push_back(alias.toStdString());
    // Without a value the key is left out altogether, which is how a session still attached looks.
    if (r.detachedSecondsAgo) data["detached_at"] = now().addSecs(-*r.detachedSecondsAgo).toIso().toStdString();
    sync(id, "live_session", std::move(data));
  }
  void presence(const QString& id, const QString& host, const QString& device, bool online, qint64 seenSecondsAgo) {
    sync(id, "device_presence",
         {{"host_id", host.toStdString()},
          {"device_id", device.toStdString()},
          {"device_name", "laptop"},
          {"online", online},
          {"last_seen_at", now().addSecs(-seenSecondsAgo).toIso().toStdString()}});
  }

  // The bundle first: the state's providers hold it.
  std::shared_ptr<EngineServices> engine_ = std::make_shared<EngineServices>();
  FakeAccountService account;
  ShellState state;
};

}  // namespace quorindal::test
