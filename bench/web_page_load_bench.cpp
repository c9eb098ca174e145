// A page of 1,000 elements and 50 images, from a static server: our browser tab beside a bare QWebEngineView on the
// same kind of profile, in the same run; then the same page through a local forward of the
// sshd fixture's session beside the direct address; and the memory of ten open tabs.
#include "bench_support.h"

#include "core/connection_log_impl.h"
#include "ssh/session/port_forward_manager.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "support/manual_clock.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "web/inapp_web_host.h"
#include "web/web_engine_environment.h"
#include "web/web_page.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMultiHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

namespace quorindal::bench {
namespace {

using namespace std::chrono_literals;

QApplication& app() {
  static QApplication& made = []() -> QApplication& {
    prepareWebEngine();
    return widgetApplication();
  }();
  return made;
}

// A small static server of its own process (Python's http.server on 127.0.0.1), so the pages
// are not served by the event loop being measured.
class StaticServer {
 public:
  StaticServer() {
    QByteArray body = "<html><head><title>Bench</title></head><body>";
    for (int i = 0; i < 1000; ++i)
      body += "<div class='c" + QByteArray::number(i % 7) + "'>item " + QByteArray::number(i) + "</div>";
    for (int i = 0; i < 50; ++i) body += "<img src='/i" + QByteArray::number(i) + ".png'>";
    body += "</body></html>";
    write(QStringLiteral("page.html"), body);
    QImage image(16, 16, QImage::Format_RGB32);
    for (int i = 0; i < 50; ++i) {
      image.fill(QColor::fromHsv(i * 7, 200, 200));
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      write(QStringLiteral("i%1.png").arg(i), png);
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port_ = probe.serverPort();
    probe.close();
    // The server goes with the benchmark, also when it is never destroyed (a leaked static).
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(QStringLiteral("python3"),
                   {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port_),
                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), dir_.path()});
    process_.waitForStarted();
    const bool up = QTest::qWaitFor(
        [&] {
          QTcpSocket socket;
          socket.connectToHost(QHostAddress::LocalHost, port_);
          return socket.waitForConnected(200);
        },
        10000);
    if (!up) qWarning("the static server did not start");
  }
  ~StaticServer() {
    process_.terminate();
    process_.waitForFinished(2000);
  }
  quint16 port() const { return port_; }
  QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path; }

 private:
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }
  QTemporaryDir dir_;
  QProcess process_;
  quint16 port_ = 0;
};

StaticServer& server() {
  static StaticServer* s = [] {
    app();
    return new StaticServer;
  }();
  return *s;
}

// Milliseconds from the load asked for to the load finished.
double bareLoad(QWebEngineView& view, const QUrl& url) {
  bool done = false;
  auto link = QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&done](bool) { done = true; });
  QElapsedTimer clock;
  clock.start();
  view.load(url);
  if (!QTest::qWaitFor([&] { return done; }, 60000)) return -1;  // never loaded: shows as a negative time
  QObject::disconnect(link);
  return double(clock.nsecsElapsed()) / 1e6;
}

double tabLoad(WebPage& page, const QString& url) {
  bool started = false;
  bool done = false;
  auto link = QObject::connect(&page.loading, &NotifierSignals::changed, [&] {
    if (page.loading.value()) started = true;
    if (started && !page.loading.value()) done = true;
  });
  QElapsedTimer clock;
  clock.start();
  page.open(url);
  if (!QTest::qWaitFor([&] { return done; }, 60000)) return -1;  // never loaded: shows as a negative time
  QObject::disconnect(link);
  return double(clock.nsecsElapsed()) / 1e6;
}

struct Tab {
  std::unique_ptr<InAppWebHost> ownHost;
  std::unique_ptr<WebPage> page = std::make_unique<WebPage>(QStringLiteral("web-1"), QString());
  std::unique_ptr<QWidget> view;
  // The program has one host for all its tabs; a tab measured alone has its own.
  explicit Tab(InAppWebHost* host = nullptr) {
    if (!host) {
      ownHost = std::make_unique<InAppWebHost>();
      host = ownHost.get();
    }
    view.reset(host->buildView(*page, nullptr));
    view->resize(1200, 800);
    view->show();
  }
};

void BM_BareViewLoad(benchmark::State& state) {
  const QUrl url(server().url("/page.html"));
  QWebEngineProfile profile;
  auto view = std::make_unique<QWebEngineView>();
  view->setPage(new QWebEnginePage(&profile, view.get()));
  view->resize(1200, 800);
  view->show();
  const double first = bareLoad(*view, url);
  for (auto _ : state) state.SetIterationTime(bareLoad(*view, url) / 1000);
  state.counters["first_ms"] = first;
  view.reset();
}
BENCHMARK(BM_BareViewLoad)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_OurTabLoad(benchmark::State& state) {
  const QString url = server().url("/page.html");
  Tab tab;
  const double first = tabLoad(*tab.page, url);
  for (auto _ : state) state.SetIterationTime(tabLoad(*tab.page, url) / 1000);
  state.counters["first_ms"] = first;
}
BENCHMARK(BM_OurTabLoad)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A local forward of the sshd fixture's session to the static server. `withTerminal`: the
// connection also holds a terminal, as a session's connection in the program does (sshd then
// sends every packet at once, without waiting for the previous one's acknowledgement).
struct ForwardToServer {
  test::TestSshServer sshd;
  test::TempSupportDir dir;
  test::ManualClock clock;
  ConnectionLogImpl log{dir.filePath("connection_log.json"), clock};
  std::unique_ptr<SshTransport> transport;
  std::shared_ptr<SshShell> shell;
  std::unique_ptr<PortForwardManager> manager;
  int port = 0;

  explicit ForwardToServer(bool withTerminal) {
    test::runTask(log.init());
    transport = test::connectTo(sshd, test::passwordOf(sshd));
    if (withTerminal) shell = test::runTask(transport->openShell(80, 24), 30s);
    manager = std::make_unique<PortForwardManager>(QStringLiteral("user@127.0.0.1:22"), QStringLiteral("host-1"), log);
    PortForwardItem::Fields fields;
    fields.hostId = QStringLiteral("host-1");
    fields.kind = PortForwardKind::local;
    fields.bindAddress = QStringLiteral("127.0.0.1");
    fields.bindPort = 0;
    fields.destinationAddress = QStringLiteral("127.0.0.1");
    fields.destinationPort = server().port();
    test::runTask(manager->attach(transport.get(), {std::make_shared<const PortForwardItem>(QStringLiteral("web"),
                                                                                            Timestamp::now(), fields)}),
                  30s);
    port = *manager->boundPort(QStringLiteral("web"));
  }
  ~ForwardToServer() {
    test::runTask(manager->detach(), 30s);
    if (shell) test::runTask(shell->close(), 30s);
  }
};

// Arg 1: the forward beside a terminal; arg 0: the forward alone.
void BM_OurTabThroughForward(benchmark::State& state) {
  server();
  ForwardToServer forward(state.range(0) == 1);
  const QString url = QStringLiteral("http://localhost:%1/page.html").arg(forward.port);
  Tab tab;
  const double first = tabLoad(*tab.page, url);
  for (auto _ : state) state.SetIterationTime(tabLoad(*tab.page, url) / 1000);
  state.counters["first_ms"] = first;
}
BENCHMARK(BM_OurTabThroughForward)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The page's own requests without the engine: the document, then its 50 images, six at a time
// as a browser asks them (the server closes each connection, so each is a new one). Milliseconds
// until the last answer, or a negative time when one failed.
double fetchPage(QNetworkAccessManager& network, const QString& base) {
  QElapsedTimer clock;
  clock.start();
  int pending = 0;
  bool failed = false;
  auto get = [&](const QString& path) {
    QNetworkRequest request{QUrl(base + path)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network.get(request);
    ++pending;
    QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
      if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty()) failed = true;
      --pending;
      reply->deleteLater();
    });
  };
  get(QStringLiteral("/page.html"));
  if (!QTest::qWaitFor([&] { return pending == 0; }, 30000)) return -1;
  for (int i = 0; i < 50; ++i) get(QStringLiteral("/i%1.png").arg(i));
  if (!QTest::qWaitFor([&] { return pending == 0; }, 30000) || failed) return -1;
  return double(clock.nsecsElapsed()) / 1e6;
}

// Arg 0: direct; 1: through the forward alone; 2: through the forward beside a terminal.
void BM_PageRequests(benchmark::State& state) {
  server();
  std::unique_ptr<ForwardToServer> forward;
  if (state.range(0) > 0) forward = std::make_unique<ForwardToServer>(state.range(0) == 2);
  const QString base = forward ? QStringLiteral("http://127.0.0.1:%1").arg(forward->port) : server().url(QString());
  QNetworkAccessManager network;
  fetchPage(network, base);  // warms the same paths the measured runs take
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = fetchPage(network, base);
    times.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["min_ms"] = times.front();
  state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_PageRequests)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Resident memory in MB of this process and of Chromium's processes: every descendant, since
// the render processes are started by Chromium's zygote, a child of ours, not by us.
std::pair<double, double> residentMegabytes() {
  const auto rss = [](const QString& pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0.0;
  };
  const QString self = QString::number(QCoreApplication::applicationPid());
  QMultiHash<QString, QString> childrenOf;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // The parent follows the command name, which is in parentheses and may hold spaces.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1) childrenOf.insert(QString::fromLatin1(fields[1]), pid);
  }
  double descendants = 0;
  QStringList pending = childrenOf.values(self);
  while (!pending.isEmpty()) {
    const QString pid = pending.takeLast();
    descendants += rss(pid);
    pending += childrenOf.values(pid);
  }
  return {rss(self), descendants};
}

void BM_TenTabsMemory(benchmark::State& state) {
  const QString url = server().url("/page.html");
  for (auto _ : state) {
    const bool bare = state.range(0) == 1;
    QWebEngineProfile profile;
    std::vector<std::unique_ptr<QWebEngineView>> views;
    // One host for the ten tabs, as in the program; none beside the bare views.
    const std::unique_ptr<InAppWebHost> host = bare ? nullptr : std::make_unique<InAppWebHost>();
    std::vector<std::unique_ptr<Tab>> tabs;
    for (int i = 0; i < 10; ++i) {
      if (bare) {
        auto view = std::make_unique<QWebEngineView>();
        view->setPage(new QWebEnginePage(&profile, view.get()));
        view->resize(1200, 800);
        bareLoad(*view, QUrl(url));
        views.push_back(std::move(view));
      } else {
        auto tab = std::make_unique<Tab>(host.get());
        tabLoad(*tab->page, url);
        tabs.push_back(std::move(tab));
      }
    }
    QTest::qWait(1000);
    const auto [own, render] = residentMegabytes();
    state.counters["program_mb"] = own;
    state.counters["render_mb"] = render;
    tabs.clear();
    views.clear();
  }
}
BENCHMARK(BM_TenTabsMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal::bench
