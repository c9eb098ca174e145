#include "ui/dev/demo_data.h"

#include <QStringList>

namespace quorindal::demo {

namespace {

struct Age {
  int days = 0;
  int hours = 0;
  int minutes = 0;
};

Timestamp ago(Timestamp now, Age age) { return demoAgo(now, age.days, age.hours, age.minutes); }

QStringList tagsOf(const char* text) { return QString::fromUtf8(text).split(',', Qt::SkipEmptyParts); }

struct HostRow {
  const char* label;
  const char* address;
  int port;
  const char* group;     // "" for none
  const char* identity;  // "" when the host names its own user
  const char* user;
  const char* key;
  const char* password;
  const char* tags;
  SessionPersistence persistence;
  const char* palette;
  const char* startup;
  std::optional<Age> last;
  Age updated;
};

std::optional<QString> optionalOf(const char* text) {
  return *text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// clang-format off
const HostRow kHosts[] = {
  {"edge-par-01", "192.0.2.10", 2222, "g-edge", "id-ops", "", "", "", "prod,nginx,paris", SessionPersistence::tmux, "", "", Age{0, 0, 12}, {2}},
  {"edge-par-02", "192.0.2.11", 2222, "g-edge", "id-ops", "", "", "", "prod,nginx,paris", SessionPersistence::tmux, "", "", Age{0, 3}, {2}},
  {"edge-ams-01", "198.51.100.7", 22, "g-edge", "id-ops", "", "", "", "prod,nginx,amsterdam", SessionPersistence::auto_, "", "", Age{1, 2}, {9}},
  {"edge-fra-01", "198.51.100.8", 22, "g-edge", "id-ops", "", "", "", "prod,nginx,frankfurt", SessionPersistence::auto_, "gruvbox_dark", "", Age{4}, {9}},
  {"lb-par-01", "192.0.2.4", 22, "g-edge", "id-root", "", "", "", "prod,haproxy", SessionPersistence::auto_, "", "", Age{21}, {40}},
  {"app-par-01", "192.0.2.21", 22, "g-app", "id-deploy", "", "", "", "prod,php,laravel", SessionPersistence::tmux, "", "snip-tail", Age{0, 0, 45}, {1}},
  {"app-par-02", "192.0.2.22", 22, "g-app", "id-deploy", "", "", "", "prod,php,laravel", SessionPersistence::tmux, "", "", Age{0, 6}, {1}},
  {"app-par-03", "192.0.2.23", 22, "g-app", "id-deploy", "", "", "", "prod,php,laravel", SessionPersistence::tmux, "", "", Age{2}, {1}},
  {"worker-par-01", "192.0.2.31", 22, "g-app", "id-deploy", "", "", "", "prod,queue", SessionPersistence::auto_, "", "", Age{3}, {6}},
  {"worker-par-02", "192.0.2.32", 22, "g-app", "id-deploy", "", "", "", "prod,queue", SessionPersistence::auto_, "", "", Age{8}, {6}},
  {"staging-app-01", "203.0.113.21", 2200, "g-app", "id-deploy", "", "", "", "staging,php", SessionPersistence::screen, "", "", Age{0, 5}, {0, 5}},
  {"staging-app-02", "203.0.113.22", 2200, "g-app", "id-deploy", "", "", "", "staging,php", SessionPersistence::auto_, "", "", Age{1}, {0, 5}},
  {"cron-par-01", "192.0.2.40", 22, "g-app", "", "cron", "key-main", "", "prod,cron", SessionPersistence::auto_, "", "", Age{15}, {15}},
  {"db-par-01", "192.0.2.50", 22, "g-data", "id-ops", "", "", "", "prod,mariadb,primary", SessionPersistence::tmux, "solarized_dark", "", Age{0, 20}, {3}},
  {"db-par-02", "192.0.2.51", 22, "g-data", "id-ops", "", "", "", "prod,mariadb,replica", SessionPersistence::tmux, "solarized_dark", "", Age{5}, {3}},
  {"cache-par-01", "192.0.2.55", 22, "g-data", "id-ops", "", "", "", "prod,redis", SessionPersistence::auto_, "", "", Age{9}, {10}},
  {"backup-ams-01", "198.51.100.40", 22022, "g-data", "id-ops", "", "", "", "prod,borg", SessionPersistence::auto_, "", "", Age{30}, {20}},
  {"legacy-fra-02", "198.51.100.99", 22, "g-data", "", "admin", "key-legacy", "", "legacy,key-changed", SessionPersistence::none, "", "", Age{120}, {300}},
  {"lab-k3s-01", "203.0.113.101", 22, "g-lab", "id-lab", "", "", "", "lab,k3s", SessionPersistence::auto_, "", "", Age{1}, {1}},
  {"lab-k3s-02", "203.0.113.102", 22, "g-lab", "id-lab", "", "", "", "lab,k3s", SessionPersistence::auto_, "", "", Age{2}, {1}},
  {"lab-gpu-01", "203.0.113.120", 2299, "g-lab", "id-lab", "", "", "", "lab,cuda", SessionPersistence::auto_, "tokyo_night", "", std::nullopt, {4}},
  {"lab-build", "203.0.113.130", 22, "g-lab", "id-lab", "", "", "", "lab,ci", SessionPersistence::auto_, "", "", Age{6}, {7}},
  {"nas", "203.0.113.200", 2222, "g-home", "", "kestrel", "", "mock-b-sample-texts", "maison", SessionPersistence::auto_, "", "", Age{2}, {2}},
  {"pi-hall", "203.0.113.201", 22, "g-home", "", "pi", "key-main", "", "maison,domotique", SessionPersistence::auto_, "", "", Age{14}, {14}},
  {"vps-scratch", "198.51.100.250", 22, "", "", "root", "key-main", "", "temp", SessionPersistence::auto_, "", "", std::nullopt, {1}},
};
// clang-format on

}  // namespace

Timestamp demoAgo(Timestamp now, int days, int hours, int minutes) {
  return now.addSecs(-(qint64(days) * 86400 + qint64(hours) * 3600 + qint64(minutes) * 60));
}

QList<GroupItemPtr> fakeGroups(Timestamp now) {
  const auto group = [&](const char* id, const char* label, std::optional<GroupColor> color, int order, int days) {
    return std::make_shared<const GroupItem>(QString::fromUtf8(id), demoAgo(now, days),
                                             GroupItem::Fields{QString::fromUtf8(label), std::nullopt, color, order});
  };
  return {group("g-edge", "Edge", GroupColor::blue, 0, 30), group("g-app", "Applications", GroupColor::violet, 1, 30),
          group("g-data", "Données", GroupColor::teal, 2, 12), group("g-lab", "Lab", GroupColor::orange, 3, 5),
          group("g-home", "Maison", std::nullopt, 4, 2)};
}

QString fakePrivateKey(const QString& shortName) {
  // Two fixed pieces with the padded name between them: 289 characters in six lines.
  static const QString head = QStringLiteral(
      "-----BEGIN OPENSSH PRIVATE KEY-----\n"
      "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
      "QyNTUxOQAAACBkZW1vLWtleS1ub3QtcmVhbC1kZW1vLWtleS1ub3QtcmVhbC1kZW1vLWtl\n"
      "ZGVtb2tleS");
  static const QString tail = QStringLiteral(
      "AAAAAAAAAAAAAAAAAAA\n"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n"
      "-----END OPENSSH PRIVATE KEY-----\n");
  return head + shortName.left(6).leftJustified(6, QLatin1Char('x')) + tail;
}

QList<SshKeyItemPtr> fakeKeys(Timestamp now) {
  const auto key = [&](const char* id, const char* label, SshKeyAlgorithm algorithm, const char* comment,
                       const char* device, std::optional<QString> passphrase, Age age, const char* shortName,
                       const char* publicKey, const char* fingerprint) {
    return std::make_shared<const SshKeyItem>(
        QString::fromUtf8(id), ago(now, age),
        SshKeyItem::Fields{QString::fromUtf8(label), algorithm, fakePrivateKey(QString::fromUtf8(shortName)),
                           QString::fromUtf8(publicKey), QString::fromUtf8(fingerprint), std::move(passphrase),
                           QString::fromUtf8(comment), QString::fromUtf8(device)});
  };
  return {
      key("key-main", "ops ed25519", SshKeyAlgorithm::ed25519, "ops@macbook", "MacBook Pro", std::nullopt, {120}, "ops",
          "ssh-ed25519 SULEU7IslE5oHCW6XUT1EDIBGYuI3y9op3p7a6y3w8zE4vC7n1J5r4pJ3j0p9x1g1l0i ops@macbook",
          "SHA256:Qb4c1H9vJ3mZK8rT2wX5yA7dF0gL6nP1sU4eV9hB3kM"),
      key("key-deploy", "deploy ed25519", SshKeyAlgorithm::ed25519, "deploy@ci", "MacBook Pro",
          QStringLiteral("violet canyon pebble orchard"), {60}, "deploy",
          "ssh-ed25519 LWORA2JxsB9pUHS8YCG7PKKHHNt0n7Eb4Uz6Ls3dE5yY7aM3kZ0dD6sH6hQ3cV6xA3kC deploy@ci",
          "SHA256:m2N8pQ4rS6tU1vW3xY5zA7bC9dE0fG2hI4jK6lM8nO0"),
      key("key-legacy", "legacy rsa 4096", SshKeyAlgorithm::rsa, "legacy@old-laptop", "ThinkPad", std::nullopt, {400},
          "legacy",
          "ssh-rsa "
          "JMCQD7HubW7ko4HOPMHKGNPQHMHSXCR2t2Ou1aF1sW9mK0sB6jF0wL4kX6vE1iW4yD2yM6nA5pO1dV0cZ6bN3uD9hG2cN5bP6jM1aI4"
          "dX3e legacy@old-laptop",
          "SHA256:z9Y8xW7vU6tS5rQ4pO3nM2lK1jI0hG9fE8dC7bA6zY5"),
      key("key-lab", "lab ecdsa", SshKeyAlgorithm::ecdsa, "lab@ipad", "iPad Pro", std::nullopt, {0, 0, 12}, "lab",
          "ecdsa-sha2-nistp256 "
          "SFDMD3YwFVUdTNZgSYNuruayeKJdOBUPGESEvugjkFMiKPZQRUQQAU9a5Tn7dU2wG7iK0yF2zF2iI8iY1lZ9zT3dO2dB6"
          "yV6xI3f lab@ipad",
          "SHA256:a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8s9T0u1V"),
  };
}

QList<IdentityItemPtr> fakeIdentities(Timestamp now) {
  const auto identity = [&](const char* id, const char* label, const char* user, const char* key, const char* password,
                            int days) {
    return std::make_shared<const IdentityItem>(
        QString::fromUtf8(id), demoAgo(now, days),
        IdentityItem::Fields{QString::fromUtf8(label), QString::fromUtf8(user), optionalOf(password), optionalOf(key)});
  };
  return {identity("id-ops", "ops", "ops", "key-main", "", 120),
          identity("id-deploy", "deploy", "deploy", "key-deploy", "", 60),
          identity("id-root", "root (mot de passe)", "root", "", "mock-b-sample-texts", 200),
          identity("id-lab", "lab", "kestrel", "key-lab", "", 3)};
}

QList<HostItemPtr> fakeHosts(Timestamp now) {
  QList<HostItemPtr> hosts;
  for (const HostRow& row : kHosts) {
    HostItem::Fields f;
    f.label = QString::fromUtf8(row.label);
    f.address = QString::fromUtf8(row.address);
    f.port = row.port;
    f.groupId = optionalOf(row.group);
    f.identityId = optionalOf(row.identity);
    f.username = optionalOf(row.user);
    f.sshKeyId = optionalOf(row.key);
    f.password = optionalOf(row.password);
    f.tags = tagsOf(row.tags);
    f.persistence = row.persistence;
    f.terminalPaletteId = optionalOf(row.palette);
    f.startupSnippetId = optionalOf(row.startup);
    if (row.last) f.lastConnectedAt = ago(now, *row.last);
    if (f.label == QLatin1String("backup-ams-01")) {
      f.paths = {HostPath(QStringLiteral("Relais VPS"), QStringLiteral("198.51.100.40"), 22022),
                 HostPath(QStringLiteral("Tailscale"), QStringLiteral("100.101.102.103"), 22022),
                 HostPath(QStringLiteral("LAN"), QStringLiteral("192.168.10.40"), 22)};
    }
    hosts << std::make_shared<const HostItem>(QStringLiteral("h-") + f.label, ago(now, row.updated), std::move(f));
  }
  return hosts;
}

QList<SnippetItemPtr> fakeSnippets(Timestamp now) {
  const auto snippet = [&](const char* id, const char* label, const char* tags, int days, const char* script) {
    return std::make_shared<const SnippetItem>(
        QString::fromUtf8(id), demoAgo(now, days),
        SnippetItem::Fields{QString::fromUtf8(label), QString::fromUtf8(script), tagsOf(tags)});
  };
  return {
      snippet("snip-update", "Mise à jour apt", "debian", 20,
              "sudo apt update && sudo apt full-upgrade -y && sudo apt autoremove -y"),
      snippet("snip-tail", "Suivre les logs nginx", "nginx", 10,
              "sudo tail -F /var/log/nginx/access.log /var/log/nginx/error.log"),
      snippet("snip-disk", "Espace disque", "diag", 33,
              "df -hT --exclude-type=tmpfs --exclude-type=devtmpfs && sudo du -xsh /var/* 2>/dev/null | sort -h | "
              "tail -8"),
      snippet("snip-docker", "Conteneurs en cours", "docker", 3,
              "docker ps --format \"table {{.Names}}\\t{{.Status}}\\t{{.Ports}}\""),
      snippet("snip-cert", "Expiration certificat", "tls,diag", 45,
              "echo | openssl s_client -servername $HOSTNAME -connect localhost:443 2>/dev/null | openssl x509 -noout "
              "-dates"),
      snippet("snip-ports", "Ports en écoute", "diag,réseau", 70, "sudo ss -tulpn | sort -k5"),
      snippet("snip-journal", "Journal du service", "systemd", 12, "sudo journalctl -u $1 -n 200 --no-pager"),
  };
}

QList<PortForwardItemPtr> fakeForwards(Timestamp now) {
  const auto forward = [&](const char* id, const char* label, const char* host, PortForwardKind kind, const char* bind,
                           int bindPort, std::optional<QString> to, std::optional<int> toPort, int days) {
    return std::make_shared<const PortForwardItem>(
        QString::fromUtf8(id), demoAgo(now, days),
        PortForwardItem::Fields{QString::fromUtf8(label), QString::fromUtf8(host), kind, QString::fromUtf8(bind),
                                bindPort, std::move(to), toPort});
  };
  const QString loopback = QStringLiteral("127.0.0.1");
  return {forward("pf-db", "MariaDB primaire", "h-db-par-01", PortForwardKind::local, "127.0.0.1", 33061, loopback,
                  3306, 3),
          forward("pf-db2", "MariaDB réplica", "h-db-par-02", PortForwardKind::local, "127.0.0.1", 33062, loopback,
                  3306, 3),
          forward("pf-redis", "Redis", "h-cache-par-01", PortForwardKind::local, "127.0.0.1", 6379, loopback, 6379, 10),
          forward("pf-k3s", "API k3s", "h-lab-k3s-01", PortForwardKind::local, "127.0.0.1", 6443,
                  QStringLiteral("10.42.0.1"), 6443, 1),
          forward("pf-socks", "SOCKS via edge-ams", "h-edge-ams-01", PortForwardKind::dynamic, "127.0.0.1", 1080,
                  std::nullopt, std::nullopt, 8),
          forward("pf-webhook", "Webhook local", "h-staging-app-01", PortForwardKind::remote, "0.0.0.0", 8443, loopback,
                  3000, 15)};
}

QList<KnownHostItemPtr> fakeKnownHosts(Timestamp now) {
  struct Row {
    const char* address;
    int port;
    const char* type;
    const char* fingerprint;
    int days;
  };
  // clang-format off
  static const Row rows[] = {
    {"192.0.2.10", 2222, "ssh-ed25519", "SHA256:5Hf1k3mN9pQ2rS4tU6vW8xY0zA2bC4dE6fG8hI0jK2l", 120},
    {"192.0.2.11", 2222, "ssh-ed25519", "SHA256:7Jg3m5oP1rS3tU5vW7xY9zA1bC3dE5fG7hI9jK1lM3n", 120},
    {"198.51.100.7", 22, "ssh-ed25519", "SHA256:9Lh5o7qR3tU5vW7xY9zA1bC3dE5fG7hI9jK1lM3nO5p", 90},
    {"198.51.100.8", 22, "ecdsa-sha2-nistp256", "SHA256:1Nj7q9sT5vW7xY9zA1bC3dE5fG7hI9jK1lM3nO5pQ7r", 90},
    {"192.0.2.21", 22, "ssh-ed25519", "SHA256:3Pl9s1uV7xY9zA1bC3dE5fG7hI9jK1lM3nO5pQ7rS9t", 60},
    {"192.0.2.22", 22, "ssh-ed25519", "SHA256:5Rn1u3wX9zA1bC3dE5fG7hI9jK1lM3nO5pQ7rS9tU1v", 60},
    {"192.0.2.50", 22, "ssh-ed25519", "SHA256:7Tp3w5yZ1bC3dE5fG7hI9jK1lM3nO5pQ7rS9tU1vW3x", 45},
    {"192.0.2.51", 22, "ssh-ed25519", "SHA256:9Vr5y7aB3dE5fG7hI9jK1lM3nO5pQ7rS9tU1vW3xY5z", 45},
    {"198.51.100.99", 22, "ssh-rsa", "SHA256:OLDkEy7aB3dE5fG7hI9jK1lM3nO5pQ7rS9tU1vW3xY5", 300},
    {"203.0.113.101", 22, "ssh-ed25519", "SHA256:1Xt7aC9dE5fG7hI9jK1lM3nO5pQ7rS9tU1vW3xY5zA7b", 10},
    {"203.0.113.102", 22, "ssh-ed25519", "SHA256:3Zv9cE1fG7hI9jK1lM3nO5pQ7rS9tU1vW3xY5zA7bC9d", 10},
    {"203.0.113.200", 2222, "ssh-ed25519", "SHA256:5Bx1eG3hI9jK1lM3nO5pQ7rS9tU1vW3xY5zA7bC9dE1f", 2},
  };
  // clang-format on
  QList<KnownHostItemPtr> known;
  int n = 0;
  for (const Row& row : rows) {
    const Timestamp at = demoAgo(now, row.days);
    known << std::make_shared<const KnownHostItem>(
        QStringLiteral("kh-%1").arg(++n), at,
        KnownHostItem::Fields{QString::fromUtf8(row.address), row.port, QString::fromUtf8(row.type),
                              QString::fromUtf8(row.fingerprint), at});
  }
  return known;
}

namespace {

LiveSessionItemPtr liveSession(Timestamp now, const char* id, const char* host, const char* sessionId,
                               const char* deviceId, const char* deviceName, const char* title, Age started,
                               Age lastSeen, bool detached) {
  LiveSessionItem::Fields f;
  f.hostId = QString::fromUtf8(host);
  f.sessionId = QString::fromUtf8(sessionId);
  f.persistence = SessionPersistence::tmux;
  f.deviceId = QString::fromUtf8(deviceId);
  f.deviceName = QString::fromUtf8(deviceName);
  f.title = QString::fromUtf8(title);
  f.startedAt = ago(now, started);
  f.lastSeenAt = ago(now, lastSeen);
  if (detached) f.detachedAt = f.lastSeenAt;
  return std::make_shared<const LiveSessionItem>(QString::fromUtf8(id), ago(now, lastSeen), std::move(f));
}

}  // namespace

QList<LiveSessionItemPtr> fakeLiveSessions(Timestamp now) {
  return {liveSession(now, "ls-ipad-app", "h-app-par-01", "k3j5m7n9p2q4", "dev-2", "iPad Pro", "app-par-01", {0, 2},
                      {0, 0, 1}, false),
          liveSession(now, "ls-thinkpad-db", "h-db-par-01", "w2x4y6z3a5b7", "dev-4", "ThinkPad Ubuntu", "db-par-01",
                      {0, 1}, {0, 0, 12}, false)};
}

QList<LiveSessionItemPtr> fakeKeptSessions(Timestamp now) {
  return {liveSession(now, "ls-kept-worker-deploy", "h-worker-par-01", "q7r9s2t4u6v8", "dev-1", "MacBook Pro",
                      "worker-par-01 · deploy", {0, 21}, {0, 19}, true),
          liveSession(now, "ls-kept-db-found", "h-db-par-01", "c3d5e7f2g4h6", "dev-1", "MacBook Pro", "db-par-01", {2},
                      {0, 0, 30}, true),
          liveSession(now, "ls-kept-app-ipad", "h-app-par-01", "m2n4p6q8r3s5", "dev-2", "iPad Pro", "app-par-01 · logs",
                      {0, 6}, {0, 5}, true)};
}

QList<AccountDevice> fakeDevices(Timestamp now) {
  const auto device = [&](const char* id, const char* name, const char* platform, Age seen, bool current,
                          const char* ip, const char* country) {
    return AccountDevice{QString::fromUtf8(id),
                         QString::fromUtf8(name),
                         QString::fromUtf8(platform),
                         ago(now, seen).toDateTime(),
                         current,
                         optionalOf(ip),
                         optionalOf(country)};
  };
  return {device("dev-1", "MacBook Pro", "macos", {0, 0, 1}, true, "81.246.73.18", "BE"),
          device("dev-2", "iPad Pro", "ios", {0, 9}, false, "2a02:a03f:6b41:1e00::27", "BE"),
          device("dev-3", "Pixel 9", "android", {3}, false, "92.184.105.41", "FR"),
          device("dev-4", "ThinkPad Ubuntu", "linux", {26}, false, "192.168.0.74", "")};
}

QList<LogEntry> fakeLogEntries(Timestamp now) {
  struct Row {
    Age age;
    const char* endpoint;
    const char* event;
    const char* host;
    const char* detail;
  };
  // clang-format off
  const Row rows[] = {
    {{0, 0, 12}, "ops@192.0.2.10:2222", "connected", "h-edge-par-01", "tmux vo-d3q3v5t1f5m7"},
    {{0, 0, 30}, "ops@192.0.2.10:2222", "reconnected", "h-edge-par-01", "tentative 2, 1,8 s"},
    {{0, 0, 31}, "ops@192.0.2.10:2222", "disconnected", "h-edge-par-01", "keepalive manqué x2"},
    {{0, 0, 45}, "deploy@192.0.2.21:22", "connected", "h-app-par-01", "tmux vo-a2b4c6d8e0f1"},
    {{0, 3}, "ops@192.0.2.11:2222", "connected", "h-edge-par-02", ""},
    {{0, 5}, "deploy@203.0.113.21:2200", "connected", "h-staging-app-01", "screen vo-p0q1r2s3t4u5"},
    {{0, 6}, "deploy@192.0.2.22:22", "disconnected", "h-app-par-02", "fermé par l'utilisateur"},
    {{0, 20}, "ops@192.0.2.50:22", "connected", "h-db-par-01", ""},
    {{1}, "kestrel@203.0.113.101:22", "connected", "h-lab-k3s-01", ""},
    {{1, 2}, "ops@198.51.100.7:22", "failed", "h-edge-ams-01", "timeout"},
    {{1, 2, 1}, "ops@198.51.100.7:22", "connected", "h-edge-ams-01", ""},
    {{2}, "kestrel@203.0.113.200:2222", "host_key_added", "h-nas", "ssh-ed25519 SHA256:5Bx1eG3h"},
    {{2}, "kestrel@203.0.113.200:2222", "connected", "h-nas", ""},
    {{4}, "admin@198.51.100.99:22", "host_key_blocked", "h-legacy-fra-02", "ssh-rsa SHA256:NEWkEy9c différent de SHA256:OLDkEy7a"},
    {{4}, "ops@198.51.100.8:22", "connected", "h-edge-fra-01", ""},
    {{5}, "ops@192.0.2.51:22", "connected", "h-db-par-02", ""},
    {{6}, "kestrel@203.0.113.130:22", "failed", "h-lab-build", "auth_failed"},
  };
  // clang-format on
  QList<LogEntry> entries;
  for (const Row& row : rows) {
    entries << LogEntry{ago(now, row.age), QString::fromUtf8(row.endpoint), QString::fromUtf8(row.event),
                        QString::fromUtf8(row.host), optionalOf(row.detail)};
  }
  return entries;
}

}  // namespace quorindal::demo
