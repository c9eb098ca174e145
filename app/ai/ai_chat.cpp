/*
 * Drives one agent conversation from launch to disposal and keeps the transcript that observers
 * watch. start() must reach ready, with a client and a session id, before send() does anything;
 * the agent's updates then arrive through onUpdate() while send() waits for the prompt to end. A
 * permission question parks a promise that answer() resolves, and stopping, failing or disposing
 * resolves it with none. The coroutines check a lifetime guard after waiting, because the chat may
 * have been disposed meanwhile.
 */
#include "ai/ai_chat.h"

#include "ai/acp_transport.h"
#include "core/clock.h"
#include "core/task_within.h"
#include "ssh/session/terminal_session.h"

#include <QCoroFuture>
#include <QCoroSignal>

namespace quorindal {
namespace {

// How long a start that lost the agent's output waits for its process to end, to tell "not
// installed" from "stopped".
constexpr std::chrono::seconds kExitWait{10};

// The user flag wins when a chunk carries both flags.
AiEntryKind chunkKind(const AcpMessageChunk& chunk) {
  if (chunk.isUser) return AiEntryKind::user;
  return chunk.isThought ? AiEntryKind::thought : AiEntryKind::agent;
}

}  // namespace

// The host's id is copied now because host_ is a QPointer, which becomes null once the session
// object is destroyed.
AiChat::AiChat(AiAgentSpec spec, QString cwd, TerminalSession* host, std::optional<QString> key, AcpLauncher launcher,
               Clock& clock, QObject* parent)
    : QObject(parent),
      spec_(std::move(spec)),
      cwd_(std::move(cwd)),
      host_(host),
      hostSessionId_(host ? std::optional<QString>(host->id()) : std::nullopt),
      key_(std::move(key)),
      launcher_(std::move(launcher)),
      clock_(clock) {}

AiChat::~AiChat() { dispose(); }

// Edits after dispose() are dropped here, so callers need not check. The update works on a copy of
// the state and signals only when the result differs.
void AiChat::change(const std::function<void(AiChatState&)>& edit) {
  if (disposed_) return;
  state_.update(edit);
}

void AiChat::setStatus(AiChatStatus status) {
  change([status](AiChatState& s) { s.status = status; });
}

// Runs only from idle or failed. It launches the agent, initializes the protocol and opens a
// session, the last two under their own time limits. Earlier entries are kept, so a restart after
// a failure continues the same transcript.
QCoro::Task<void> AiChat::start() {
  const AiChatStatus status = current().status;
  if (status == AiChatStatus::starting || status == AiChatStatus::ready || status == AiChatStatus::running) co_return;
  // Only this provider insists on a key; the others may start without one.
  if (spec_.provider == AiProvider::zai && (!key_ || key_->isEmpty())) {
    fail(AiChatFailure::keyRequired);
    co_return;
  }
  // Taken after the early returns, so a call that is turned away does not disturb a start in
  // progress.
  const LifetimeGuard guard = life_.renew();
  change([](AiChatState& s) {
    s.status = AiChatStatus::starting;
    s.failure.reset();
  });
  std::shared_ptr<AcpTransport> transport;
  try {
    QCoro::Task<std::shared_ptr<AcpTransport>> launching = launcher_(spec_, cwd_, host_.data(), key_);
    transport = co_await std::move(launching);
    // Nothing else holds this transport yet, so a start that has gone stale must close it here.
    if (guard.stale()) {
      QCoro::Task<void> closing = closeQuietly(transport);
      co_await std::move(closing);
      co_return;
    }
    transport_ = transport;
    client_ = std::make_unique<AcpClient>(transport, *this);
    connect(client_.get(), &AcpClient::updated, this, &AiChat::onUpdate);
    // Stays connected after the start, so an agent that ends while ready or running also fails the
    // chat. An earlier failure keeps its reason.
    connect(transport.get(), &AcpTransport::finished, this, [this](std::optional<int> exitStatus) {
      if (!disposed_ && current().status != AiChatStatus::failed) failOnExit(exitStatus);
    });

    QCoro::Task<void> initializing = client_->initialize();
    QCoro::Task<bool> initialized = completesWithin(clock_, std::move(initializing), kInitializeLimit);
    if (!co_await std::move(initialized)) throw std::runtime_error("initialize timed out");
    if (guard.stale()) co_return;
    change([name = client_->agentName()](AiChatState& s) { s.agentName = name; });

    // The session id travels through shared storage that the inner coroutine also owns, so the
    // write stays valid even if this frame gives up at the limit. The lambda captures nothing
    // because captures would die with the temporary lambda, while parameters are kept in the
    // coroutine frame.
    auto opened = std::make_shared<QString>();
    QCoro::Task<void> opening = [](AcpClient* client, QString cwd, std::shared_ptr<QString> out) -> QCoro::Task<void> {
      QCoro::Task<QString> asking = client->newSession(std::move(cwd));
      *out = co_await std::move(asking);
    }(client_.get(), cwd_, opened);
    QCoro::Task<bool> inTime = completesWithin(clock_, std::move(opening), kNewSessionLimit);
    if (!co_await std::move(inTime)) throw std::runtime_error("session/new timed out");
    if (guard.stale()) co_return;
    // Set before the status, since an observer told of ready may call send() at once, and send()
    // needs the id.
    sessionId_ = *opened;
    setStatus(AiChatStatus::ready);
    co_return;
  } catch (const AcpException& error) {
    if (guard.stale()) co_return;
    if (error.code() == AcpException::kNotConnected) {
      fail(AiChatFailure::notConnected);
    } else if (error.code() == AcpException::kAuthRequired) {
      fail(AiChatFailure::loginRequired);
    } else if (error.code() != AcpException::kAgentClosed || !transport) {
      fail(AiChatFailure::other);
    }
    // Only an agent that closed after a transport was obtained goes on below. Without a transport
    // there is no exit status to ask for, and `other` has already been set.
    if (error.code() != AcpException::kAgentClosed || !transport) co_return;
  } catch (const std::exception&) {
    if (!guard.stale()) fail(AiChatFailure::other);
    co_return;
  }
  // The agent closed during the start: its exit status tells why.
  if (!transport->isDone()) {
    // A finished signal that was already emitted would not come again, so isDone() is checked
    // before waiting for it.
    QCoro::Task<void> ending = [](std::shared_ptr<AcpTransport> t) -> QCoro::Task<void> {
      if (!t->isDone()) co_await qCoro(t.get(), &AcpTransport::finished);
    }(transport);
    QCoro::Task<bool> ended = completesWithin(clock_, std::move(ending), kExitWait);
    co_await std::move(ended);
  }
  // The finished handler connected above may have recorded the failure during the wait. If the
  // wait ran out, whatever exit status is there is used, and none counts as exited.
  if (guard.stale() || current().status == AiChatStatus::failed) co_return;
  failOnExit(transport->exitStatus());
}

// Blank text is ignored, but other text is sent untrimmed. The running status set here turns away
// a second send() until this prompt ends.
QCoro::Task<void> AiChat::send(QString text) {
  if (text.trimmed().isEmpty() || !client_ || !sessionId_ || current().status != AiChatStatus::ready) co_return;
  const LifetimeGuard guard = life_.guard();
  change([&text](AiChatState& s) {
    s.entries.push_back(AiChatEntry{AiEntryKind::user, text});
    s.status = AiChatStatus::running;
  });
  try {
    QCoro::Task<AcpStopReason> prompting = client_->prompt(*sessionId_, text);
    const AcpStopReason reason = co_await std::move(prompting);
    if (guard.gone()) co_return;
    if (reason == AcpStopReason::refusal) {
      change([](AiChatState& s) { s.entries.push_back(AiChatEntry{AiEntryKind::agent, QStringLiteral("⊘")}); });
    }
    // The agent may have ended during the wait; a failed status must not be turned back into
    // ready.
    if (current().status == AiChatStatus::running) setStatus(AiChatStatus::ready);
  } catch (const AcpException& error) {
    if (guard.gone()) co_return;
    if (error.code() == AcpException::kAuthRequired) {
      // With the client still open, any other error concerns this prompt alone: its message joins
      // the transcript and the chat can go on. A closed client adds nothing here, as its end is
      // reported by the finished handler.
      fail(AiChatFailure::loginRequired);
    } else if (client_ && !client_->isClosed()) {
      change([message = error.message()](AiChatState& s) {
        s.entries.push_back(AiChatEntry{AiEntryKind::agent, message});
        if (s.status == AiChatStatus::running) s.status = AiChatStatus::ready;
      });
    }
  }
}

// An open permission question is answered with none before the cancel goes out. The status stays
// running until the prompt in send() returns.
void AiChat::stop() {
  if (current().status != AiChatStatus::running || !sessionId_ || !client_) return;
  withdraw();
  client_->cancel(*sessionId_);
}

// At most one question is open: a new one resolves the previous with none. The promise is stored
// before the state changes, so an observer may answer immediately. The local pointer keeps it
// alive after answer() lets go of the member, and the future still delivers a result set before it
// is awaited.
QCoro::Task<std::optional<QString>> AiChat::requestPermission(AcpPermissionRequest request) {
  withdraw();
  auto promise = std::make_shared<QPromise<std::optional<QString>>>();
  promise->start();
  pendingAnswer_ = promise;
  change([&request](AiChatState& s) { s.pending = request; });
  QFuture<std::optional<QString>> answered = promise->future();
  co_return co_await answered;
}

void AiChat::answer(std::optional<QString> optionId) {
  if (!pendingAnswer_) return;
  // Emptied before the result is published, so a repeated or nested call returns early and the
  // promise is finished only once.
  const std::shared_ptr<QPromise<std::optional<QString>>> promise = std::exchange(pendingAnswer_, nullptr);
  promise->addResult(std::move(optionId));
  promise->finish();
  change([](AiChatState& s) { s.pending.reset(); });
}

void AiChat::withdraw() { answer(std::nullopt); }

// Releases whoever waits for a permission first, then sets reason and status in one change, so
// observers never see failed without its reason.
void AiChat::fail(AiChatFailure failure) {
  withdraw();
  change([failure](AiChatState& s) {
    s.failure = failure;
    s.status = AiChatStatus::failed;
  });
}

// Shells exit with 127 when a command is not found, which here means the launch line found nothing
// to run. Any other status, or none, counts as exited. A notInstalled verdict is not overwritten
// by a later report.
void AiChat::failOnExit(std::optional<int> exitStatus) {
  if (current().failure == AiChatFailure::notInstalled) return;
  fail(exitStatus == 127 ? AiChatFailure::notInstalled : AiChatFailure::exited);
}

void AiChat::onUpdate(const AcpUpdate& update) {
  if (std::holds_alternative<AcpOtherUpdate>(update)) return;
  // A chunk that continues the last entry grows it in place: a long answer streams in many
  // thousands of pieces, and copying the transcript for each would cost its whole length.
  if (const auto* chunk = std::get_if<AcpMessageChunk>(&update); chunk && !disposed_) {
    // Agent chunks "Hel" and "lo" end as one entry "Hello"; a thought between them would make
    // three entries. User chunks are not joined. This path bypasses change(), hence the separate
    // disposed_ check above.
    const AiEntryKind kind = chunkKind(*chunk);
    const std::vector<AiChatEntry>& entries = current().entries;
    if (!entries.empty() && entries.back().kind == kind && kind != AiEntryKind::user) {
      if (!chunk->text.isEmpty()) state_.edit([&](AiChatState& s) { s.entries.back().text += chunk->text; });
      return;
    }
  }
  change([&update](AiChatState& s) {
    std::vector<AiChatEntry>& entries = s.entries;
    if (const auto* plan = std::get_if<AcpPlan>(&update)) {
      // A plan replaces the previous one only while that is still the last entry; otherwise it is
      // added at the end.
      if (!entries.empty() && entries.back().kind == AiEntryKind::plan) {
        entries.back().planEntries = plan->entries;
      } else {
        AiChatEntry entry{AiEntryKind::plan};
        entry.planEntries = plan->entries;
        entries.push_back(std::move(entry));
      }
    } else if (const auto* call = std::get_if<AcpToolCall>(&update)) {
      // Searched from the newest entry back, as the call being updated is usually near the end.
      auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const AiChatEntry& e) {
        return e.kind == AiEntryKind::tool && e.toolCallId == call->toolCallId;
      });
      if (found == entries.rend()) {
        AiChatEntry entry{AiEntryKind::tool, call->title.value_or(QString())};
        entry.toolCallId = call->toolCallId;
        entry.toolKind = call->kind;
        entry.status = call->status;
        entry.paths = call->paths;
        entries.push_back(std::move(entry));
      } else {
        // A later update may carry only what changed: one with just a status keeps the title, kind
        // and paths. New paths replace the old list and are not appended.
        if (call->title && !call->title->isEmpty()) found->text = *call->title;
        if (call->kind) found->toolKind = call->kind;
        if (call->status) found->status = call->status;
        if (!call->paths.isEmpty()) found->paths = call->paths;
      }
    } else if (const auto* chunk = std::get_if<AcpMessageChunk>(&update)) {
      const AiEntryKind kind = chunkKind(*chunk);
      if (entries.empty() || entries.back().kind != kind || kind == AiEntryKind::user) {
        entries.push_back(AiChatEntry{kind, chunk->text});
      }
    }
  });
}

// Safe to repeat, as the destructor calls it too. The question is withdrawn before disposed_ is
// set, because change() would then no longer clear it from the state. Ending the lifetime makes a
// suspended start() or send() return without touching the chat.
void AiChat::dispose() {
  if (disposed_) return;
  withdraw();
  disposed_ = true;
  life_.end();
  if (client_) {
    client_->disconnect(this);
    // The close goes on after we are gone: the client lives until its transport is closed.
    std::shared_ptr<AcpClient> client(client_.release(), [](AcpClient* c) { c->deleteLater(); });
    // The coroutine's parameter holds the client until close() completes or throws; deleteLater
    // then leaves the deletion to the event loop.
    [](std::shared_ptr<AcpClient> closing) -> QCoro::Task<void> {
      try {
        QCoro::Task<void> ending = closing->close();
        co_await std::move(ending);
      } catch (...) {  // the agent is let go either way
      }
    }(client);
  }
}

}  // namespace quorindal
