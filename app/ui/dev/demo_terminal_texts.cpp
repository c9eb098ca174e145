/*
 * Composes the fixed texts of the demo's shells from small helpers for colours and line ends. A
 * typed line is reduced to its first word, which picks a canned answer; the user and host names
 * are filled in where a real shell would show them. Nothing is run and no state is kept between
 * calls, so the same line gives the same answer each time. The figures in the banner and in the
 * answers describe one machine at one moment and have to be changed together.
 */
#include "ui/dev/demo_terminal_texts.h"

#include "ui/dev/demo_data.h"

#include <QRegularExpression>

namespace quorindal::demo {

namespace {

const QString kEsc = QStringLiteral("\x1b");
const QString kCrLf = QStringLiteral("\r\n");

// Wraps a code in the ANSI colour sequence: sgr("1;34") gives ESC, then "[1;34m". The style stays
// on until sgr("0") resets it, so each coloured piece needs its own reset.
QString sgr(const char* code) { return kEsc + '[' + QLatin1String(code) + 'm'; }

// The last line gets its line end too, so whatever is printed next starts in the first column.
QString lines(const QStringList& texts) {
  QString out;
  for (const QString& text : texts) out += text + kCrLf;
  return out;
}

QString greenDone() { return sgr("32") + QStringLiteral("DONE") + sgr("0"); }

}  // namespace

// The reset after the host keeps the colon plain, and the one after the folder keeps the typed
// text plain. Without the colours, user "ana" on host "web" gives "ana@web:~$ ".
QString demoPrompt(const QString& user, const QString& host, const QString& folder) {
  return sgr("1;32") + user + '@' + host + sgr("0") + ':' + sgr("1;34") + folder + sgr("0") + QStringLiteral("$ ");
}

// Each element carries its own CR LF, blank lines included, so the list can be written out in
// order with nothing added between the elements.
QStringList fakeLoginBanner(const QString& user, const QString& host, const std::optional<QString>& multiplexer) {
  QStringList banner{
      QStringLiteral("Welcome to Ubuntu 24.04.1 LTS (GNU/Linux 6.8.0-45-generic x86_64)") + kCrLf,
      kCrLf,
      QStringLiteral("  System information as of Mon Sep 21 09:30:12 CEST 2026") + kCrLf,
      kCrLf,
      QStringLiteral("  System load:  0.18               Processes:             214") + kCrLf,
      QStringLiteral("  Usage of /:   41.2% of 78.62GB   Users logged in:       1") + kCrLf,
      QStringLiteral("  Memory usage: 37%                IPv4 address for eth0: 192.0.2.10") + kCrLf,
      QStringLiteral("  Swap usage:   0%") + kCrLf,
      kCrLf,
      QStringLiteral("3 updates can be applied immediately.") + kCrLf,
      kCrLf,
      QStringLiteral("Last login: Sun Sep 20 22:41:07 2026 from 203.0.113.55") + kCrLf,
  };
  // Shows the attach command as a dimmed line. Every name other than "tmux" gets the screen
  // command, and without a value the line is left out.
  if (multiplexer) {
    const QString attach = *multiplexer == QLatin1String("tmux")
                               ? QStringLiteral("tmux -L quorindal new-session -A -D -s ") + kDemoShellName
                               : QStringLiteral("screen -xRR ") + kDemoShellName;
    banner << sgr("2") + QStringLiteral("quorindal: ") + attach + sgr("0") + kCrLf;
  }
  // The prompt comes last and has no line end, which leaves the cursor right behind "$ ".
  banner << demoPrompt(user, host);
  return banner;
}

QString fakeCommandOutput(const QString& line, const QString& user, const QString& host) {
  const QString trimmed = line.trimmed();
  // Without this check an empty line would reach the last return and be reported as a command that
  // was not found.
  if (trimmed.isEmpty()) return {};
  // The line is already trimmed, so the first piece is not empty: "  tail -f access.log" gives
  // "tail". The comparisons below are case-sensitive, so "LS" counts as unknown.
  const QString word = trimmed.split(QRegularExpression(QStringLiteral("\\s+"))).first();
  if (word == QLatin1String("ls")) {
    return QStringLiteral("backups   compose.yaml  ") + sgr("1;34") + QStringLiteral("logs") + sgr("0") +
           QStringLiteral("   ") + sgr("1;34") + QStringLiteral("releases") + sgr("0") + QStringLiteral("   ") +
           sgr("1;36") + QStringLiteral("current") + sgr("0") + QStringLiteral(" -> releases/2026-09-19-1") + kCrLf;
  }
  if (word == QLatin1String("pwd")) return QStringLiteral("/home/") + user + kCrLf;
  if (word == QLatin1String("whoami")) return user + kCrLf;
  if (word == QLatin1String("hostname")) return host + kCrLf;
  // The time of day is the one that date prints and the banner shows, and the 41 days match the
  // container uptimes in the docker answer.
  if (word == QLatin1String("uptime")) {
    return QStringLiteral(" 09:30:12 up 41 days,  3:12,  1 user,  load average: 0.18, 0.22, 0.19") + kCrLf;
  }
  if (word == QLatin1String("date")) return QStringLiteral("Mon Sep 21 09:30:12 CEST 2026") + kCrLf;
  if (word == QLatin1String("df")) {
    return lines({QStringLiteral("Filesystem      Size  Used Avail Use% Mounted on"),
                  QStringLiteral("/dev/vda1        79G   33G   43G  41% /"),
                  QStringLiteral("tmpfs           2.0G     0  2.0G   0% /dev/shm")});
  }
  // The numbers add up: 1447 used, 412 free and 2056 of cache make 3915 in total, and 1447 of 3915
  // is the 37% memory usage in the banner.
  if (word == QLatin1String("free")) {
    return lines({QStringLiteral("               total        used        free      shared  buff/cache   available"),
                  QStringLiteral("Mem:            3915        1447         412          38        2056        2183"),
                  QStringLiteral("Swap:              0           0           0")});
  }
  if (word == QLatin1String("docker")) {
    return lines({QStringLiteral("NAMES          STATUS                  PORTS"),
                  QStringLiteral("nginx          Up 41 days (healthy)    0.0.0.0:80->80/tcp, 0.0.0.0:443->443/tcp"),
                  QStringLiteral("php-fpm        Up 41 days"),
                  QStringLiteral("redis          Up 41 days              127.0.0.1:6379->6379/tcp")});
  }
  // The three requests are three seconds apart and end at 09:30:04, just before the 09:30:12 that
  // date reports.
  if (word == QLatin1String("tail")) {
    return lines(
        {QStringLiteral(
             R"(203.0.113.55 - - [21/Sep/2026:09:29:58 +0200] "GET /api/v1/status HTTP/2.0" 200 312 "-" "curl/8.7.1")"),
         QStringLiteral(
             R"(198.51.100.23 - - [21/Sep/2026:09:30:01 +0200] "POST /webhooks/stripe HTTP/2.0" 204 0 "-" "Stripe/1.0")"),
         QStringLiteral(
             R"(192.0.2.77 - - [21/Sep/2026:09:30:04 +0200] "GET /health HTTP/1.1" 200 2 "-" "kube-probe/1.31")")});
  }
  // The nginx ports 80 and 443 are the ones the docker answer publishes.
  if (word == QLatin1String("ss") || word == QLatin1String("netstat")) {
    return lines(
        {QStringLiteral("Netid  State   Recv-Q  Send-Q   Local Address:Port    Peer Address:Port  Process"),
         QStringLiteral(
             R"(tcp    LISTEN  0       511            0.0.0.0:80           0.0.0.0:*      users:(("nginx",pid=812,fd=6)))"),
         QStringLiteral(
             R"(tcp    LISTEN  0       511            0.0.0.0:443          0.0.0.0:*      users:(("nginx",pid=812,fd=7)))"),
         QStringLiteral(
             R"(tcp    LISTEN  0       128            0.0.0.0:2222         0.0.0.0:*      users:(("sshd",pid=701,fd=3)))")});
  }
  // Echoes the whole typed line back, arguments included; no file is read.
  if (word == QLatin1String("cat")) return QStringLiteral("quorindal fake shell: ") + trimmed + kCrLf;
  // mid(4) cuts off the four letters of "echo". Double quotes are removed wherever they stand,
  // while single quotes and inner spaces stay: echo "a  b" prints a  b. A bare echo prints an
  // empty line.
  if (word == QLatin1String("echo")) return trimmed.mid(4).trimmed().remove('"') + kCrLf;
  // The first sequence erases the screen and the second moves the cursor to the top left. There is
  // no line end, so the next prompt lands on the first row.
  if (word == QLatin1String("clear")) return kEsc + QStringLiteral("[2J") + kEsc + QStringLiteral("[H");
  // Only the text is produced here; ending the session is not part of this function.
  if (word == QLatin1String("exit") || word == QLatin1String("logout")) return QStringLiteral("logout") + kCrLf;
  // The word after sudo is not looked at, so each sudo line gets the package answer. Its three
  // packages agree with the three updates in the banner.
  if (word == QLatin1String("sudo") || word == QLatin1String("apt")) {
    return lines({QStringLiteral("Hit:1 http://archive.ubuntu.com/ubuntu noble InRelease"),
                  QStringLiteral("Reading package lists... Done"), QStringLiteral("Building dependency tree... Done"),
                  QStringLiteral("3 packages can be upgraded. Run 'apt list --upgradable' to see them.")});
  }
  // Names the first word alone, as bash does: "foo --bar" reports "foo".
  return QStringLiteral("-bash: ") + word + QStringLiteral(": command not found") + kCrLf;
}

// One element may hold several lines, so the list is a sequence of chunks and not of rows. The
// diff summary adds up: 42 and 18 changed lines are the 39 insertions and 21 deletions. It ends
// without a prompt because the queue worker is still running in the foreground.
QStringList fakeHandoffScrollback(const QString& user, const QString& hostLabel) {
  const QString prompt = demoPrompt(user, hostLabel, QStringLiteral("~/app"));
  return {
      prompt + QStringLiteral("git pull --ff-only") + kCrLf,
      QStringLiteral("Updating 3f2a9c1..8d41e7b") + kCrLf,
      QStringLiteral("Fast-forward") + kCrLf,
      QStringLiteral(" app/Http/Controllers/InvoiceController.php | 42 ++++++-----") + kCrLf,
      QStringLiteral(" resources/views/invoices/show.blade.php    | 18 ++++--") + kCrLf,
      QStringLiteral(" 2 files changed, 39 insertions(+), 21 deletions(-)") + kCrLf,
      prompt + QStringLiteral("php artisan migrate --force") + kCrLf,
      kCrLf + QStringLiteral("   INFO  Running migrations.") + kCrLf + kCrLf,
      QStringLiteral("  2026_09_20_101500_add_peppol_ids_to_invoices ........... 41ms ") + greenDone() + kCrLf,
      QStringLiteral("  2026_09_21_083000_create_payment_plans_table ........... 27ms ") + greenDone() + kCrLf + kCrLf,
      prompt + QStringLiteral("php artisan queue:work --tries=3 --timeout=90") + kCrLf,
      kCrLf + QStringLiteral("   INFO  Processing jobs from the [default] queue.") + kCrLf + kCrLf,
      QStringLiteral(R"(  2026-09-21 09:12:03 App\Jobs\SendInvoiceMail ............ RUNNING)") + kCrLf,
      QStringLiteral(R"(  2026-09-21 09:12:04 App\Jobs\SendInvoiceMail ............ 812ms )") + greenDone() + kCrLf,
      QStringLiteral(R"(  2026-09-21 09:24:41 App\Jobs\SyncPeppolInbox ............ RUNNING)") + kCrLf,
      QStringLiteral(R"(  2026-09-21 09:24:43 App\Jobs\SyncPeppolInbox ............ 1.9s )") + greenDone() + kCrLf,
  };
}

}  // namespace quorindal::demo
