#include "ui/app/notification_sources.h"

#include "ssh/session/terminal_session.h"
#include "vault/device_key_item.h"
#include "vault/vault_repository.h"

#include <QTimer>

namespace quorindal {

NotificationSources::NotificationSources(Notifications& notifications, Clock& clock, VaultRepository& vault,
                                         DeviceIdReader thisDeviceId, QObject* parent)
    : QObject(parent),
      notifications_(notifications),
      clock_(clock),
      vault_(vault),
      thisDeviceId_(std::move(thisDeviceId)) {
  connect(&vault_.status(), &NotifierSignals::changed, this, &NotificationSources::onVaultChanged);
  connect(&vault_.revision(), &NotifierSignals::changed, this, &NotificationSources::onVaultChanged);
  onVaultChanged();
}

NotificationSources::~NotificationSources() {
  for (const QMetaObject::Connection& listener : std::as_const(listeners_)) disconnect(listener);
}

void NotificationSources::syncSessions(const QList<TerminalSession*>& sessions) {
  QSet<QString> open;
  for (TerminalSession* session : sessions) open.insert(session->id());
  for (const QString& id : sessions_.keys()) {
    if (open.contains(id)) continue;
    disconnect(listeners_.take(id));
    sessions_.remove(id);
  }
  for (TerminalSession* session : sessions) {
    if (sessions_.contains(session->id())) continue;
    sessions_.insert(session->id(), session);
    listeners_.insert(session->id(),
                      connect(session, &TerminalSession::linkChanged, this, [this, session] { onLink(session); }));
  }
}

VoNotice NotificationSources::base() const {
  VoNotice notice;
  notice.createdAt = Timestamp::fromDateTime(clock_.now());
  return notice;
}

void NotificationSources::onLink(TerminalSession* session) {
  const LinkStatus link = session->link();
  if (link.state != LinkState::failed) return;
  const bool keyChanged = link.reason == QStringLiteral("host_key_changed");
  const std::optional<QString> hostId = session->hostId();

  VoNotice notice = base();
  notice.code = keyChanged ? QStringLiteral("host_key_changed") : QStringLiteral("host_failed");
  notice.id = notice.code + ':' + hostId.value_or(session->id());
  notice.kind = keyChanged ? VoNoticeKind::warning : VoNoticeKind::error;
  notice.args.append({QStringLiteral("host"), session->title()});
  if (link.reason) notice.args.append({QStringLiteral("reason"), *link.reason});
  if (hostId) notice.args.append({QStringLiteral("hostId"), *hostId});

  QStringList detail{session->endpoint()};
  if (link.forcedPath) detail << link.forcedPath->address();
  if (link.reason) detail << *link.reason;
  if (link.attempt > 0) detail << QStringLiteral("attempt %1").arg(link.attempt);
  notice.detail = detail.join(QStringLiteral(" · "));
  if (hostId) notice.action = VoNoticeAction::openHost;
  notifications_.add(std::move(notice));
}

void NotificationSources::onVaultChanged() {
  if (vault_.status().value() != VaultStatus::unlocked) return;
  const std::optional<QString> self = thisDeviceId_ ? thisDeviceId_() : std::nullopt;
  const QList<std::shared_ptr<const DeviceKeyItem>> keys = vault_.allOf<DeviceKeyItem>();
  QSet<QString> now;
  for (const auto& key : keys) now.insert(key->deviceId());
  const std::optional<QSet<QString>> before = std::exchange(seenDevices_, now);
  // The first look after start only sets the baseline; it survives locks, so keys that
  // arrived while locked are announced at the next unlock.
  if (!before) return;
  for (const auto& key : keys) {
    if (before->contains(key->deviceId()) || key->deviceId() == self) continue;
    VoNotice notice = base();
    notice.id = QStringLiteral("trusted_device_added:") + key->deviceId();
    notice.kind = VoNoticeKind::warning;
    notice.code = QStringLiteral("trusted_device_added");
    notice.args.append({QStringLiteral("device"), key->deviceName()});
    notice.action = VoNoticeAction::openAccount;
    notifications_.add(std::move(notice));
    if (reporter_) reporter_(key->deviceId(), key->deviceName());
  }
}

void NotificationSources::attachAccount(AccountNoticeInput& account) {
  if (account_) disconnect(account_, nullptr, this, nullptr);
  account_ = &account;
  connect(&account, &AccountNoticeInput::statusChanged, this, &NotificationSources::onAccountStatus);
  connect(&account, &AccountNoticeInput::syncChanged, this, &NotificationSources::scheduleSyncCheck);
}

void NotificationSources::onAccountStatus() {
  if (!account_ || !account_->sessionExpired()) return;
  VoNotice notice = base();
  notice.id = notice.code = QStringLiteral("session_expired");
  notice.kind = VoNoticeKind::warning;
  notice.action = VoNoticeAction::openAccount;
  notifications_.ensure(std::move(notice));
}

// A status and a code changing together make one check, run after the current event.
void NotificationSources::scheduleSyncCheck() {
  if (syncCheckScheduled_) return;
  syncCheckScheduled_ = true;
  QTimer::singleShot(0, this, &NotificationSources::checkSync);
}

void NotificationSources::checkSync() {
  syncCheckScheduled_ = false;
  if (!account_ || !account_->syncFailed()) return;
  const std::optional<QString> code = account_->syncErrorCode();
  VoNotice notice = base();
  notice.code = QStringLiteral("sync_error");
  notice.id = notice.code + ':' + code.value_or(QStringLiteral("unexpected"));
  notice.kind = VoNoticeKind::error;
  if (code) notice.args.append({QStringLiteral("code"), *code});
  notice.detail = account_->syncErrorDetail();
  notice.action = VoNoticeAction::retrySync;
  notifications_.add(std::move(notice));
}

void NotificationSources::releaseChecked(const std::optional<ReleaseNoticeInput>& release, const QString& channel) {
  if (!release || !release->updateAvailable || release->version.isEmpty()) return;
  const QString id = QStringLiteral("update_available:") + release->version;
  // Announcements of older versions give way to this one.
  QStringList older;
  for (const VoNotice& n : notifications_.list()) {
    if (n.code == QStringLiteral("update_available") && n.id != id) older << n.id;
  }
  for (const QString& old : older) notifications_.remove(old);
  constexpr qsizetype kNotesLimit = 2000;
  VoNotice notice = base();
  notice.id = id;
  notice.code = QStringLiteral("update_available");
  notice.kind = VoNoticeKind::info;
  notice.args.append({QStringLiteral("version"), release->version});
  const QString fr = release->notesFr.trimmed().left(kNotesLimit);
  const QString en = release->notesEn.trimmed().left(kNotesLimit);
  if (!fr.isEmpty()) notice.args.append({QStringLiteral("notes_fr"), fr});
  if (!en.isEmpty()) notice.args.append({QStringLiteral("notes_en"), en});
  if (release->url) notice.args.append({QStringLiteral("url"), *release->url});
  notice.args.append({QStringLiteral("channel"), channel});
  if (release->url) notice.action = VoNoticeAction::downloadUpdate;
  notifications_.ensure(std::move(notice));
}

}  // namespace quorindal
