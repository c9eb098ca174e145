/*
 * Explains under a host entry why the device behind it is offline or lacks a relay path. A pure
 * function picks the kind of note from the device's presence, the host's paths and the time, and
 * another turns that kind into words. The widget runs both in refresh() whenever the vault, its
 * status or the language changes, and shows or hides its inner body to match.
 */
#include "ui/screens/parc/hosts/device_host_note.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/relay_paths.h"
#include "ui/app/account_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/screens/parc/parc_icons.h"
#include "ui/shell/other_device_sessions.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_text.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

std::optional<DeviceHostNoteKind> deviceHostNoteOf(const DevicePresenceItemPtr& presence, const HostItem& host,
                                                   Timestamp now) {
  if (!presence) return std::nullopt;
  // Checked before the paths, so an unreachable device is reported as offline even if its host has
  // a relay path.
  if (!presence->reachableAt(now)) return DeviceHostNoteKind::offline;
  // One relay path is enough: a host with two direct paths and one relay path gets no note.
  const bool relay = std::any_of(host.paths().cbegin(), host.paths().cend(),
                                 [](const HostPath& path) { return RelayPaths::isRelayPath(path); });
  if (relay) return std::nullopt;
  return DeviceHostNoteKind::noRelay;
}

QString deviceHostNoteText(const AppLocalizations& l10n, DeviceHostNoteKind kind, const QString& label) {
  return l10n.text(
      kind == DeviceHostNoteKind::offline ? hosts_texts::deviceHostOffline : hosts_texts::deviceHostNoRelay,
      {{"label", label}});
}

DeviceHostNote::DeviceHostNote(HostItemPtr host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
  setObjectName(QStringLiteral("device-host-note"));
  // Stays shown (an empty one takes no room) so that it follows the state under the window.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget;
  outer->addWidget(body_);
  auto* row = new QHBoxLayout(body_);
  // The 12 pixels below belong to the body, not to the outer layout, so they vanish along with it
  // when there is no note.
  row->setContentsMargins(0, 0, 0, 12);
  row->setSpacing(8);
  auto* icon = new VoIconView(parcIcon(ParcIcon::info), 16, [](const Vo& vo) { return vo.colors.inkMuted; });
  row->addWidget(icon, 0, Qt::AlignTop);
  text_ = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
  voWrapping(text_);
  row->addWidget(text_, 1);
  body_->setVisible(false);
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) {
    // refresh() needs a provider scope, so a language callback that comes while the widget has
    // none is passed over.
    if (ProviderScope::nearest(this)) refresh();
  });
}

// isVisibleTo ignores whether the window itself is shown, so the note can be read before that.
// With the body hidden the result is empty, even though text_ may still hold an earlier note.
QString DeviceHostNote::text() const { return body_->isVisibleTo(this) ? text_->text() : QString(); }

void DeviceHostNote::refresh() {
  ProviderContainer& state = ProviderScope::of(this);
  // The vault's current version of the host: its paths may have changed since the editor opened.
  const HostItemPtr current = state.read(vaultProvider)->byId<HostItem>(host_->id());
  // The copy given at construction serves when the vault has no such host, for example after its
  // deletion.
  const HostItem& host = current ? *current : *host_;
  // Reachability is judged at this moment, and kind_ keeps the answer until the next refresh.
  kind_ = deviceHostNoteOf(presenceOfHost(state, host.id()), host,
                           Timestamp::fromDateTime(state.read(clockProvider)->now()));
  // Without a kind the old words stay in text_; hiding the body is what removes them from view.
  if (kind_) text_->setText(deviceHostNoteText(AppLocalizations::inEffect(this), *kind_, host.label()));
  body_->setVisible(kind_.has_value());
}

}  // namespace quorindal
