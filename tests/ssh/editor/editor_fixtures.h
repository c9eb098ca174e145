/*
 * Stands in for the remote side of the editor, so that its models can run without a server.
 * filesOver puts a ready browser behind the same file interface the screens use, while
 * ThrowingFilesService is a base whose task methods fail until a subclass overrides them.
 * GatedSaves overrides two of these and passes them to an inner service, but a save gets there
 * only once the test has finished its gate, which lets a test fix the order of overlapping saves.
 * HostSession answers with fixed values, and only its link state can be changed from outside.
 */
#pragma once

// What the editor's model tests share: file interfaces over a browser, a terminal session
// without a connection, and a file interface that only counts its disposal.

#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/files_service.h"
#include "ssh/files/test_local_files.h"
#include "ssh/session/terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"

#include <QCoroFuture>
#include <QPromise>

#include <algorithm>
#include <stdexcept>

namespace quorindal::test {

// Taken by value, so the coroutine frame holds its own reference to the browser and doesn't depend
// on the caller's.
inline QCoro::Task<std::shared_ptr<SftpBrowser>> readyBrowser(std::shared_ptr<SftpBrowser> browser) {
  co_return browser;
}

// The file interface the screens get over `browser`.
inline std::shared_ptr<FilesService> filesOver(std::shared_ptr<SftpBrowser> browser) {
  // The lambda shares ownership of the browser and yields the same one on each call, so a second
  // request doesn't start from a fresh browser.
  return EngineSftpBrowser::create([browser] { return readyBrowser(browser); }, std::make_shared<TestLocalFiles>());
}

// A file interface of which a test uses a few calls; the others fail.
class ThrowingFilesService : public FilesService {
 public:
  const Notifier<QList<SftpTransfer>>& transfers() const override { return transfers_; }
  // None of these bodies has a co_await or co_return, so they are plain functions and throw at the
  // call itself, before a task exists. An override that should fail later, when awaited, has to be
  // a coroutine.
  QCoro::Task<QString> resolveInitialPath() override { throw unused(); }
  QCoro::Task<QList<FileItem>> list(QString) override { throw unused(); }
  QCoro::Task<std::optional<FileItem>> stat(QString) override { throw unused(); }
  QCoro::Task<void> mkdir(QString) override { throw unused(); }
  QCoro::Task<void> createFile(QString) override { throw unused(); }
  QCoro::Task<void> rename(QString, QString) override { throw unused(); }
  QCoro::Task<void> remove(QString, bool) override { throw unused(); }
  QCoro::Task<SftpPlacement> move(QString, QString) override { throw unused(); }
  QCoro::Task<SftpPlacement> duplicate(QString) override { throw unused(); }
  QCoro::Task<void> chmod(QString, int, bool) override { throw unused(); }
  QCoro::Task<void> chown(QString, std::optional<qint64>, std::optional<qint64>, bool) override { throw unused(); }
  QCoro::Task<void> download(QString) override { throw unused(); }
  QCoro::Task<void> upload(QString) override { throw unused(); }
  QCoro::Task<void> uploadFile(QString, LocalPickedFile) override { throw unused(); }
  QCoro::Task<void> uploadBytes(QString, QString, QByteArray) override { throw unused(); }
  // Does nothing instead of throwing, as does dispose() below, so code that cancels or tears down
  // can run over a subclass that doesn't override them.
  void cancelTransfer(const QString&) override {}
  QCoro::Task<RemoteDocument> openDocument(QString) override { throw unused(); }
  QCoro::Task<RemoteDocument> reloadDocument(RemoteDocument) override { throw unused(); }
  QCoro::Task<SaveOutcome> saveDocument(RemoteDocument, QString, bool) override { throw unused(); }
  QCoro::Task<SaveOutcome> saveDocumentAs(RemoteDocument, QString, QString, bool) override { throw unused(); }
  QCoro::Task<QList<TrashItem>> listTrash() override { throw unused(); }
  QCoro::Task<TrashItem> trash(QString) override { throw unused(); }
  QCoro::Task<QString> restore(QString) override { throw unused(); }
  QCoro::Task<void> deleteFromTrash(QString) override { throw unused(); }
  QCoro::Task<int> emptyTrash() override { throw unused(); }
  void dispose() override {}

 protected:
  // A logic_error rather than an SftpFailure, so a test that expects a file failure doesn't pass
  // because of a call it never planned.
  static std::logic_error unused() { return std::logic_error("not used by this test"); }

 private:
  Notifier<QList<SftpTransfer>> transfers_;
};

// A file interface that may only be disposed.
class DisposalCounter final : public ThrowingFilesService {
 public:
  // A count and not a flag, so a double disposal shows as 2.
  int disposed = 0;
  void dispose() override { ++disposed; }
};

// Opens through another file interface and holds every save until the test lets it go on.
class GatedSaves final : public ThrowingFilesService {
 public:
  explicit GatedSaves(std::shared_ptr<FilesService> inner) : inner_(std::move(inner)) {}

  QList<std::shared_ptr<QPromise<void>>> gates;  // one per save asked for, in order
  QList<RemoteDocument> asked;                   // the document each save was asked with
  // Goes up when a save arrives, before its gate, so a save held at the gate counts as running.
  int running = 0;
  // Highest value `running` has reached: two saves in turn leave 1, two that overlap leave 2.
  int mostAtOnce = 0;

  QCoro::Task<RemoteDocument> openDocument(QString path) override { return inner_->openDocument(std::move(path)); }
  // Document and text are taken by value because the coroutine sleeps at the gate, by which time
  // references to the caller's objects could dangle. A QCoro task runs at once up to its first
  // suspension, so `asked`, the counters and the gate are filled in before the call returns to the
  // test.
  QCoro::Task<SaveOutcome> saveDocument(RemoteDocument document, QString text, bool force) override {
    asked << document;
    mostAtOnce = std::max(mostAtOnce, ++running);
    auto gate = std::make_shared<QPromise<void>>();
    // A started promise that isn't finished keeps its future pending, so the co_await below
    // suspends until the test calls finish() on this gate.
    gate->start();
    gates << gate;
    QFuture<void> opened = gate->future();
    co_await opened;
    // Asked of the inner service only after the gate opens; until then nothing of this save has
    // reached the file.
    QCoro::Task<SaveOutcome> saving = inner_->saveDocument(std::move(document), std::move(text), force);
    SaveOutcome outcome = co_await std::move(saving);
    --running;
    co_return outcome;
  }

 private:
  std::shared_ptr<FilesService> inner_;
};

// A terminal session of a host without a connection.
class HostSession final : public TerminalSession {
 public:
  explicit HostSession(QString id, QString title = QStringLiteral("web-1"))
      : id_(std::move(id)), title_(std::move(title)) {}

  QString id() const override { return id_; }
  // Derived from the id, "t1" giving "host-t1", so sessions with different ids also count as
  // different hosts.
  std::optional<QString> hostId() const override { return QStringLiteral("host-") + id_; }
  QString title() const override { return title_; }
  std::optional<QString> customName() const override { return std::nullopt; }
  QString endpoint() const override { return QStringLiteral("root@10.0.0.5"); }
  LinkStatus link() const override { return link_; }
  ConnectProgress connectProgress() const override { return {}; }
  ActivePersistence persistence() const override { return ActivePersistence::unknown; }
  QStringList alsoOpenOn() const override { return {}; }
  SessionLinks links() const override { return {}; }
  QList<HostPath> paths() const override { return {HostPath(QString(), QStringLiteral("10.0.0.5"), 22)}; }
  std::optional<HostPath> forcedPath() const override { return std::nullopt; }
  TerminalEmulator& terminal() override { return terminal_; }
  std::optional<QString> terminalPaletteId() const override { return std::nullopt; }
  void sendText(const QString&) override {}
  void resize(int, int) override {}
  void rename(const std::optional<QString>&) override {}
  // This and the other tasks here finish without suspending, so whoever awaits them goes straight
  // on.
  QCoro::Task<void> reconnectNow() override { co_return; }
  QCoro::Task<void> usePath(std::optional<HostPath>) override { co_return; }
  QCoro::Task<void> runSnippet(QString) override { co_return; }
  QCoro::Task<void> close() override { co_return; }
  QCoro::Task<void> terminate() override { co_return; }

  // Stores the state before emitting, so a directly connected slot that reads link() sees the new
  // value. The signal goes out even when the state is the same as before.
  void setLink(LinkState state) {
    link_.state = state;
    Q_EMIT linkChanged();
  }

 private:
  QString id_, title_;
  LinkStatus link_;
  TerminalEmulator terminal_{80, 24};
};

}  // namespace quorindal::test
