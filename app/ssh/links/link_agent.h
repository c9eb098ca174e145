#pragma once

#include "ssh/links/agent_sign_prompt.h"
#include "ssh/transport/forwarded_agent.h"
#include "vault/ssh_key_item.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quorindal {

class SshKeySigner;

// The agent every SSH session forwards to its host. It holds no keys of its own: it offers
// only the vault keys that active links exposed to it, lists and signs with them (each
// signature confirmed by the user when asked for), and refuses every other request, so the
// host can neither add, remove nor lock keys. Lives as long as its session, over every
// reconnection. UI thread only.
class LinkAgent final : public ForwardedAgent {
 public:
  // `requester`: the session's host as the consent dialog names it.
  explicit LinkAgent(QString requester);
  ~LinkAgent() override;

  const QString& requester() const { return requester_; }

  // Both are asked again at every signature request. Until they are set, no consent is
  // required and no decider exists.
  void setConfirmRequired(std::function<bool()> confirmRequired) { confirmRequired_ = std::move(confirmRequired); }
  // Gives the current decider; an empty one means none (signatures needing consent are refused).
  void setDecider(std::function<AgentSignDecider()> decider) { decider_ = std::move(decider); }

  // Offers the key pairs of `keys` for target `alias` of link `linkId`. Keys whose text
  // cannot be read (or needs a passphrase the item lacks) are left out without a word. The
  // keys are opened on a worker (an encrypted one takes up to seconds); a revoke or clear
  // made meanwhile wins.
  QCoro::Task<void> allow(QString alias, QList<SshKeyItemPtr> keys, QString linkId);
  void revoke(const QString& linkId, const QString& alias);
  void clear();
  int exposedCount() const { return int(exposed_.size()); }

  QCoro::Task<QByteArray> handleRequest(QByteArray message) override;

 private:
  struct Exposed {
    QString linkId;
    QString alias;
    SshKeyItemPtr key;
    std::shared_ptr<const SshKeySigner> signer;
  };

  QByteArray identities() const;
  QCoro::Task<QByteArray> sign(QByteArray body);
  bool stillExposed(const Exposed& entry) const;

  QString requester_;
  // Counts the revocations of each link target ("linkId\nalias") and the clears, so an
  // allow that finishes after one of them adds nothing.
  QHash<QString, quint64> revocations_;
  quint64 clears_ = 0;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);  // expires with the agent
  std::function<bool()> confirmRequired_;
  std::function<AgentSignDecider()> decider_;
  QList<Exposed> exposed_;
};

}  // namespace quorindal
