#include "ui/dev/demo_file_server.h"

#include "ssh/files/engine_sftp_browser.h"
#include "ssh/session/terminal_session.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <map>

namespace quorindal::demo {

namespace {

using Owner = MemorySftpBrowser::Owner;
constexpr Owner kRoot{0, 0};

const QDateTime& seedTime() { return MemorySftpBrowser::defaultTime(); }
QDateTime daysBefore(int days) { return seedTime().addDays(-days); }

QByteArray pattern(int size, int factor, int modulus) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) bytes[i] = char((factor * i) % modulus);
  return bytes;
}

QByteArray accessLog() {
  QStringList lines;
  for (int i = 0; i < 200; ++i) {
    lines << QStringLiteral("192.0.2.%1 - - [21/Sep/2026:09:%2:%3 +0000] \"GET /api/orders?page=%4 HTTP/1.1\" 200 %5")
                 .arg(i % 250)
                 .arg(i / 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 9)
                 .arg(800 + i);
  }
  return lines.join('\n').toUtf8();
}

void seed(MemorySftpBrowser& server, const QString& home) {
  const auto at = [&](const QString& path) { return path.startsWith('~') ? home + path.mid(1) : path; };
  const auto dir = [&](const QString& path, const QDateTime& time, Owner owner = {}, int mode = 0755) {
    server.addDir(at(path), time, owner, mode);
  };
  const auto file = [&](const QString& path, const QVariant& content, const QDateTime& time, Owner owner = {},
                        int mode = 0644) { server.addFile(at(path), content, time, owner, mode); };

  for (const char* path : {"/bin", "/etc", "/opt", "/srv", "/usr", "/var"}) {
    dir(QString::fromLatin1(path), daysBefore(200), kRoot);
  }
  file("/etc/hosts", QStringLiteral("127.0.0.1 localhost\n::1 localhost\n"), daysBefore(300), kRoot);
  file("/etc/nginx/nginx.conf",
       QStringLiteral("user www-data;\nworker_processes auto;\n\nevents {\n    worker_connections 768;\n}\n\n"
                      "http {\n    sendfile on;\n    include /etc/nginx/sites-enabled/*;\n}\n"),
       daysBefore(45), kRoot);
  dir("~/.ssh", daysBefore(120), {}, 0700);
  file("~/.ssh/authorized_keys",
       QStringLiteral("ssh-ed25519 ZWQCE7WfvP5mNHT0KFA4OFISLNocogjdSdsLktKtiFfan kestrel@mac\n"), daysBefore(10), {},
       0600);
  file("~/.ssh/known_hosts",
       QStringLiteral("github.com ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl\n"),
       daysBefore(3));
  file("~/.bashrc", QStringLiteral("# ~/.bashrc\nexport PATH=\"$HOME/.local/bin:$PATH\"\nalias ll=\"ls -alF\"\n"),
       daysBefore(300));
  file("~/.profile", QStringLiteral("# ~/.profile\nif [ -n \"$BASH_VERSION\" ]; then\n    . \"$HOME/.bashrc\"\nfi\n"),
       daysBefore(300));
  file("~/.env", QStringLiteral("APP_ENV=production\nAPP_DEBUG=false\nDB_HOST=127.0.0.1\nDB_DATABASE=shop\n"),
       daysBefore(12), {}, 0600);
  file("~/compose.yaml",
       QStringLiteral("services:\n  web:\n    image: nginx:1.27\n    ports:\n      - \"80:80\"\n    volumes:\n"
                      "      - ./current/public:/usr/share/nginx/html:ro\n  db:\n    image: postgres:16\n"
                      "    environment:\n      POSTGRES_PASSWORD: placeholder\n"),
       daysBefore(12));
  file("~/deploy.sh",
       QStringLiteral("#!/usr/bin/env bash\nset -euo pipefail\nRELEASE=\"releases/$(date +%Y-%m-%d-%H%M)\"\n"
                      "git clone --depth 1 git@github.com:acme/shop.git \"$RELEASE\"\nln -sfn \"$RELEASE\" current\n"
                      "systemctl reload php8.3-fpm\necho \"deployed $RELEASE\"\n"),
       daysBefore(30), {}, 0755);
  file("~/Makefile", QStringLiteral("deploy:\n\t./deploy.sh\n\nlogs:\n\ttail -f logs/access.log\n"), daysBefore(60));
  file("~/logs/access.log", accessLog(), QDateTime(QDate(2026, 9, 21), QTime(9, 0), Qt::UTC));
  file("~/logs/error.log", QStringLiteral("2026/09/21 07:12:01 [warn] 1234#0: *88 upstream response is buffered\n"),
       QDateTime(QDate(2026, 9, 21), QTime(7, 0), Qt::UTC));
  file("~/backups/db-2026-09-20.sql.gz", pattern(1024, 1, 251), QDateTime(QDate(2026, 9, 20), QTime(3, 0), Qt::UTC), {},
       0640);
  for (const char* release : {"2026-09-19-1", "2026-09-12-2", "2026-09-12-1", "2026-09-03-1"}) {
    dir(QStringLiteral("~/releases/") + QString::fromLatin1(release), daysBefore(2));
  }
  const QString r = QStringLiteral("~/releases/2026-09-19-1/");
  file(r + "public/index.php",
       QStringLiteral("<?php\n\ndeclare(strict_types=1);\n\nrequire __DIR__.'/../vendor/autoload.php';\n\n"
                      "$app = require_once __DIR__.'/../bootstrap/app.php';\n\n"
                      "$app->handleRequest(Illuminate\\Http\\Request::capture());\n"),
       daysBefore(2));
  file(r + "config/app.php",
       QStringLiteral("<?php\n\nreturn [\n    'name' => env('APP_NAME', 'Shop'),\n    'env' => env('APP_ENV', "
                      "'production'),\n    'debug' => (bool) env('APP_DEBUG', false),\n    'timezone' => "
                      "'Europe/Brussels',\n];\n"),
       daysBefore(2));
  file(r + "README.md", QStringLiteral("# Shop\n\nDéploiement : `make deploy`.\n\n- PHP 8.3\n- PostgreSQL 16\n"),
       daysBefore(2));
  server.addSymlink(at(QStringLiteral("~/current")));
  file(r + "public/app.js",
       QStringLiteral("document.querySelectorAll('[data-cart]').forEach((el) => el.addEventListener('click', () => "
                      "fetch('/api/cart', { method: 'POST', body: el.dataset.cart })));\n"),
       daysBefore(2));
  file(r + "public/styles.css",
       QStringLiteral(":root { --ink: #111; }\nbody { font-family: Geist, sans-serif; color: var(--ink); }\n"),
       daysBefore(2));
  file(r + "public/logo.svg",
       QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\"><rect width=\"24\" "
                      "height=\"24\" rx=\"4\"/></svg>\n"),
       daysBefore(9));
  file(r + "public/hero.jpg", pattern(512, 7, 255), daysBefore(9));
  file(r + "composer.json",
       QStringLiteral("{\n  \"name\": \"acme/shop\",\n  \"require\": {\n    \"php\": \"^8.3\",\n"
                      "    \"laravel/framework\": \"^13.0\"\n  }\n}\n"),
       daysBefore(2));
  file(r + "docs/guide.pdf", pattern(256, 3, 255), daysBefore(40));
  file(r + "scripts/warm-cache.py",
       QStringLiteral("#!/usr/bin/env python3\nimport urllib.request\nfor path in (\"/\", \"/shop\", \"/about\"):\n"
                      "    urllib.request.urlopen(\"https://shop.example.com\" + path)\n"),
       daysBefore(5), {}, 0755);
  file("~/media/jingle.mp3", pattern(1024, 11, 255), daysBefore(90));
  file("~/bin/healthcheck", pattern(320, 13, 255), daysBefore(30), {}, 0755);
  file("~/data/orders.csv", QStringLiteral("id,total,currency\n1001,42.50,EUR\n1002,18.00,EUR\n"), daysBefore(1));
  file("~/notes.txt", QStringLiteral("Penser à tourner la clé de déploiement avant le 30/09.\n"), daysBefore(4));
}

QString homeOf(const QString& endpoint) {
  const qsizetype at = endpoint.indexOf('@');
  return QStringLiteral("/home/") + (at < 0 ? endpoint : endpoint.left(at));
}

// One tree per session object; an entry goes with its session.
std::map<TerminalSession*, std::pair<QPointer<TerminalSession>, std::shared_ptr<MemorySftpBrowser>>>& servers() {
  static auto* fakeSftpServers =
      new std::map<TerminalSession*, std::pair<QPointer<TerminalSession>, std::shared_ptr<MemorySftpBrowser>>>();
  return *fakeSftpServers;
}

}  // namespace

std::shared_ptr<MemorySftpBrowser> fakeSftpServer(TerminalSession& session, Clock& clock) {
  auto& cache = servers();
  // Forget the trees of sessions that went (an address may be reused by a new session).
  std::erase_if(cache, [](const auto& entry) { return entry.second.first.isNull(); });
  const auto found = cache.find(&session);
  if (found != cache.end()) return found->second.second;
  const QString home = homeOf(session.endpoint());
  auto server = std::make_shared<MemorySftpBrowser>(home, clock);
  seed(*server, home);
  cache[&session] = {QPointer<TerminalSession>(&session), server};
  QObject::connect(&session, &QObject::destroyed, [target = &session] { servers().erase(target); });
  return server;
}

std::shared_ptr<FilesService> fakeSftpFor(TerminalSession& session, Clock& clock) {
  std::shared_ptr<MemorySftpBrowser> server = fakeSftpServer(session, clock);
  EngineSftpBrowser::BrowserFunction browser = [server]() -> QCoro::Task<std::shared_ptr<SftpBrowser>> {
    std::shared_ptr<SftpBrowser> same = server;
    co_return same;
  };
  static const auto local = std::make_shared<FakeLocalFiles>();
  EngineSftpBrowser::Options options;
  options.clock = &clock;
  return EngineSftpBrowser::create(std::move(browser), local, options);
}

QCoro::Task<QList<LocalPickedFile>> FakeLocalFiles::pick() {
  // The upload reads a real file: one kept in a private folder, removed when the process ends.
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("dump-local.sql.gz"));
  if (!QFile::exists(path)) {
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
      out.write(pattern(2048, 1, 253));
      out.commit();
    }
  }
  co_return QList<LocalPickedFile>{{QStringLiteral("dump-local.sql.gz"), path}};
}

QCoro::Task<bool> FakeLocalFiles::save(QString, QString file) {
  QFile::remove(file);
  co_return true;
}

}  // namespace quorindal::demo
