#pragma once

// The demo's canned inventory: an imaginary operator's web shop (hosts, keys, identities,
// snippets, forwards, pinned host keys, sessions of other devices, account devices and a
// connection history). Each function returns a fresh list, its times counted back from `now`.

#include "api/account_types.h"
#include "core/log_entry.h"
#include "core/timestamp.h"
#include "vault/group_item.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"
#include "vault/known_host_item.h"
#include "vault/live_session_item.h"
#include "vault/port_forward_item.h"
#include "vault/snippet_item.h"
#include "vault/ssh_key_item.h"

#include <QList>
#include <QString>

namespace quorindal::demo {

// This computer in the demo's records.
inline const QString kThisDeviceId = QStringLiteral("dev-1");
inline const QString kThisDeviceName = QStringLiteral("MacBook Pro");
// The demo's one persistent shell, as the real engine names its multiplexer sessions.
inline const QString kDemoShellName = QStringLiteral("vo-d3q3v5t1f5m7");

Timestamp demoAgo(Timestamp now, int days, int hours = 0, int minutes = 0);

QList<GroupItemPtr> fakeGroups(Timestamp now);
QList<SshKeyItemPtr> fakeKeys(Timestamp now);
QList<IdentityItemPtr> fakeIdentities(Timestamp now);
QList<HostItemPtr> fakeHosts(Timestamp now);
QList<SnippetItemPtr> fakeSnippets(Timestamp now);
QList<PortForwardItemPtr> fakeForwards(Timestamp now);
QList<KnownHostItemPtr> fakeKnownHosts(Timestamp now);
QList<LiveSessionItemPtr> fakeLiveSessions(Timestamp now);
QList<LiveSessionItemPtr> fakeKeptSessions(Timestamp now);
QList<AccountDevice> fakeDevices(Timestamp now);
QList<LogEntry> fakeLogEntries(Timestamp now);

// A private-key text of the OpenSSH block form that is no key at all: the demo only shows it.
QString fakePrivateKey(const QString& shortName);

}  // namespace quorindal::demo
