#include "ssh/links/link_agent.h"

#include "core/worker.h"
#include "ssh/keys/ssh_key_signer.h"
#include "vault/keys/ssh_wire.h"

#include <QCoroFuture>
#include <QRegularExpression>

namespace quorindal {
namespace {

// Agent protocol message numbers.
constexpr char kFailure = 5;
constexpr char kRequestIdentities = 11;
constexpr char kIdentitiesAnswer = 12;
constexpr char kSignRequest = 13;
constexpr char kSignResponse = 14;

QByteArray failure() { return QByteArray(1, kFailure); }

// The armoured private-key blocks of a text; one text may hold several keys.
QStringList privateKeyBlocks(const QString& text) {
  static const QRegularExpression block(QStringLiteral("-----BEGIN ([A-Z0-9 ]*PRIVATE KEY)-----.*?-----END \\1-----"),
                                        QRegularExpression::DotMatchesEverythingOption);
  QStringList blocks;
  for (auto it = block.globalMatch(text); it.hasNext();) blocks.append(it.next().captured(0));
  return blocks;
}

}  // namespace

LinkAgent::LinkAgent(QString requester) : requester_(std::move(requester)) {}

LinkAgent::~LinkAgent() = default;

QCoro::Task<void> LinkAgent::allow(QString alias, QList<SshKeyItemPtr> keys, QString linkId) {
  const std::weak_ptr<const int> life = life_;
  const QString target = linkId + QLatin1Char('\n') + alias;
  const quint64 revocations = revocations_.value(target);
  const quint64 clears = clears_;
  using Signers = QList<std::pair<SshKeyItemPtr, std::shared_ptr<const SshKeySigner>>>;
  QFuture<Signers> opening = runOnWorker<Signers>([keys] {
    Signers signers;
    for (const SshKeyItemPtr& key : keys) {
      if (!key) continue;
      QStringList blocks = privateKeyBlocks(key->privateKey());
      for (QString& block : blocks) {
        try {
          signers.append({key, SshKeySigner::open(block, key->passphrase())});
        } catch (const std::exception&) {
          // An unreadable key is simply not offered.
        }
        wipe(block);
      }
    }
    return signers;
  });
  const Signers signers = co_await opening;
  if (life.expired() || clears_ != clears || revocations_.value(target) != revocations) co_return;
  for (const auto& [key, signer] : signers) exposed_.append({linkId, alias, key, signer});
}

void LinkAgent::revoke(const QString& linkId, const QString& alias) {
  ++revocations_[linkId + QLatin1Char('\n') + alias];
  exposed_.removeIf([&](const Exposed& entry) { return entry.linkId == linkId && entry.alias == alias; });
}

void LinkAgent::clear() {
  ++clears_;
  exposed_.clear();
}

QCoro::Task<QByteArray> LinkAgent::handleRequest(QByteArray message) {
  if (message.isEmpty()) co_return failure();
  switch (message.at(0)) {
    case kRequestIdentities:
      co_return identities();
    case kSignRequest: {
      QCoro::Task<QByteArray> signing = sign(message.mid(1));
      co_return co_await std::move(signing);
    }
    default:
      co_return failure();
  }
}

QByteArray LinkAgent::identities() const {
  SshWireWriter out;
  out.raw(QByteArray(1, kIdentitiesAnswer)).u32(uint32_t(exposed_.size()));
  for (const Exposed& entry : exposed_) {
    out.string(entry.signer->publicBlob())
        .string((QStringLiteral("quorindal-link:") + entry.linkId + QLatin1Char(' ') + entry.alias).toLatin1());
  }
  return out.data();
}

QCoro::Task<QByteArray> LinkAgent::sign(QByteArray body) {
  SshWireReader reader(body);
  const QByteArray keyBlob = reader.string();
  const QByteArray data = reader.string();
  const uint32_t flags = reader.u32();
  if (!reader.ok()) co_return failure();

  const auto found = std::find_if(exposed_.cbegin(), exposed_.cend(),
                                  [&](const Exposed& entry) { return entry.signer->publicBlob() == keyBlob; });
  if (found == exposed_.cend()) co_return failure();
  // The list may change while the user is asked.
  const Exposed entry = *found;  // NOLINT(performance-unnecessary-copy-initialization)

  if (confirmRequired_ && confirmRequired_()) {
    const AgentSignDecider decide = decider_ ? decider_() : AgentSignDecider{};
    if (!decide) co_return failure();
    const AgentSignPrompt prompt{requester_, entry.alias, entry.key->label(), entry.key->fingerprintSha256()};
    bool allowed = false;
    try {
      QCoro::Task<bool> asking = decide(prompt);
      allowed = co_await std::move(asking);
    } catch (...) {
      allowed = false;
    }
    // A link revoked while the dialog was open no longer lends its key.
    if (!allowed || !stillExposed(entry)) co_return failure();
  }

  QByteArray signature;
  try {
    signature = entry.signer->sign(data, flags);
  } catch (const std::exception&) {
    co_return failure();
  }
  SshWireWriter out;
  out.raw(QByteArray(1, kSignResponse)).string(signature);
  co_return out.data();
}

bool LinkAgent::stillExposed(const Exposed& entry) const {
  return std::any_of(exposed_.cbegin(), exposed_.cend(), [&](const Exposed& other) {
    return other.signer->publicBlob() == entry.signer->publicBlob() && other.linkId == entry.linkId &&
           other.alias == entry.alias;
  });
}

}  // namespace quorindal
