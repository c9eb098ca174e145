#include "core/connection_log_impl.h"

#include "core/diagnostics.h"
#include "core/file_exception.h"
#include "core/json.h"
#include "core/owner_only_file.h"
#include "core/redact.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace quorindal {
namespace {

const QString kSecretMarker = QStringLiteral("[secret]");

QByteArray encodeEntries(const std::deque<LogEntry>& entries) {
  Json array = Json::array();
  for (const LogEntry& entry : entries) {
    Json object = Json::object();
    object["at"] = entry.at.toIso().toStdString();
    object["endpoint"] = entry.endpoint.toStdString();
    object["event"] = entry.event.toStdString();
    object["host_id"] = entry.hostId ? Json(entry.hostId->toStdString()) : Json(nullptr);
    object["detail"] = entry.detail ? Json(entry.detail->toStdString()) : Json(nullptr);
    array.push_back(std::move(object));
  }
  return QByteArray::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Any fault anywhere discards the whole file: a half-read log would look complete.
std::vector<LogEntry> decodeEntries(const QByteArray& bytes) {
  const Json array = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
  if (!array.is_array()) return {};
  std::vector<LogEntry> entries;
  entries.reserve(array.size());
  for (const Json& element : array) {
    if (!element.is_object()) return {};
    const auto at = element.find("at");
    const auto endpoint = element.find("endpoint");
    const auto event = element.find("event");
    if (at == element.end() || !at->is_string() || endpoint == element.end() || !endpoint->is_string() ||
        event == element.end() || !event->is_string()) {
      return {};
    }
    const auto time = Timestamp::parseIso(QString::fromStdString(at->get<std::string>()));
    if (!time) return {};
    LogEntry entry{*time, QString::fromStdString(endpoint->get<std::string>()),
                   QString::fromStdString(event->get<std::string>()), std::nullopt, std::nullopt};
    if (const auto hostId = element.find("host_id"); hostId != element.end() && !hostId->is_null()) {
      if (!hostId->is_string()) return {};
      entry.hostId = QString::fromStdString(hostId->get<std::string>());
    }
    if (const auto detail = element.find("detail"); detail != element.end() && !detail->is_null()) {
      if (!detail->is_string()) return {};
      entry.detail = QString::fromStdString(detail->get<std::string>());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

LoadedConnectionLog loadFile(const QString& path) {
  if (!QFileInfo::exists(path)) return {};
  LoadedConnectionLog loaded{true, {}};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return loaded;
  try {
    loaded.entries = decodeEntries(file.readAll());
  } catch (const Json::exception&) {
    loaded.entries.clear();
  }
  return loaded;
}

// A file kept before redaction existed, or under a weaker rule, is redacted again as it is read,
// on the log's thread: the rules' patterns take milliseconds to compile.
LoadedConnectionLog redacted(LoadedConnectionLog loaded) {
  for (LogEntry& entry : loaded.entries) {
    if (!entry.detail) continue;
    entry.detail = redactSecrets(*entry.detail);
    loaded.holdsRedactions = loaded.holdsRedactions || entry.detail->contains(kSecretMarker);
  }
  return loaded;
}

std::exception_ptr writeFile(const QString& path, const QByteArray& bytes) {
  try {
    writeOwnerOnlyFile(path, bytes);
    return {};
  } catch (...) {
    return std::current_exception();
  }
}

void reportWriteFailure(const std::exception_ptr& failure) {
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    diag(QStringLiteral("connection log not written: ") + QString::fromStdString(error.what()));
  }
}

std::exception_ptr removeFiles(const QString& path) {
  try {
    removeFileIfExists(path);
  } catch (...) {
    return std::current_exception();
  }
  // A write that failed halfway may have left older entries behind.
  try {
    removeFileIfExists(path + ".tmp");
  } catch (const FileException&) {
    // The log itself went: a leftover temporary that stays is not worth a failure.
  }
  return {};
}

}  // namespace

ConnectionLogImpl::ConnectionLogImpl(QString file, Clock& clock, QObject* parent)
    : ConnectionLog(parent), file_(std::move(file)), clock_(clock) {
  io_.setMaxThreadCount(1);
  // The pool names the thread it starts, as the program's other workers are named (15 characters
  // at most); the pool is this object's own, so the name never sticks to another task.
  io_.setObjectName(QStringLiteral("quorindal-log"));
  // The event loop stops at quit, and with it the flush timer: what changed in the last second
  // is written on the way out instead.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &ConnectionLogImpl::flushBeforeQuit);
  }
}

ConnectionLogImpl::~ConnectionLogImpl() {
  if (pendingFlush_) pendingFlush_->cancel();
  io_.waitForDone();
}

QCoro::Task<void> ConnectionLogImpl::init() {
  const LifetimeGuard guard = life_.guard();
  const QString file = file_;
  loading_ = QtConcurrent::run(&io_, [file] { return redacted(loadFile(file)); });
  // Named futures: g++ 12 mishandles temporaries that live across a co_await.
  QFuture<LoadedConnectionLog> reading = loading_;
  co_await reading;
  if (guard.gone()) co_return;
  joinLoaded();
}

void ConnectionLogImpl::joinLoaded() {
  if (!loading_.isValid()) return;
  const QFuture<LoadedConnectionLog> reading = std::exchange(loading_, {});
  LoadedConnectionLog loaded = reading.result();
  if (!loaded.exists) return;

  std::deque<LogEntry> merged(std::make_move_iterator(loaded.entries.begin()),
                              std::make_move_iterator(loaded.entries.end()));
  for (LogEntry& entry : entries_) merged.push_back(std::move(entry));
  while (merged.size() > size_t(kMaxEntries)) merged.pop_front();
  entries_ = std::move(merged);
  changed();
  // Rewrites a file kept before redaction existed, or under a weaker rule.
  if (loaded.holdsRedactions) scheduleFlush();
}

QList<LogEntry> ConnectionLogImpl::recent() const {
  const size_t count = std::min(entries_.size(), size_t(kRecentEntries));
  QList<LogEntry> newestFirst;
  newestFirst.reserve(qsizetype(count));
  for (auto it = entries_.rbegin(); it != entries_.rbegin() + qsizetype(count); ++it) newestFirst.append(*it);
  return newestFirst;
}

void ConnectionLogImpl::add(const LogNote& note) {
  entries_.push_back(LogEntry{Timestamp::fromDateTime(clock_.now().toUTC()), note.endpoint, note.event, note.hostId,
                              redactSecrets(note.detail)});
  while (entries_.size() > size_t(kMaxEntries)) entries_.pop_front();
  changed();
  scheduleFlush();
}

QCoro::Task<bool> ConnectionLogImpl::flush() {
  // A write before the file's entries joined would leave them out of it.
  joinLoaded();
  // The content is fixed now; nothing of `this` is touched after the wait.
  const QByteArray bytes = encodeEntries(entries_);
  const QString file = file_;
  QFuture<std::exception_ptr> writing = QtConcurrent::run(&io_, [file, bytes] { return writeFile(file, bytes); });
  const std::exception_ptr failure = co_await writing;
  reportWriteFailure(failure);
  co_return !failure;
}

QCoro::Task<void> ConnectionLogImpl::clear() {
  // What a load still under way read goes with the rest.
  loading_ = {};
  entries_.clear();
  changed();
  const QString file = file_;
  QFuture<std::exception_ptr> removing = QtConcurrent::run(&io_, [file] { return removeFiles(file); });
  const std::exception_ptr failure = co_await removing;
  if (failure) std::rethrow_exception(failure);
}

void ConnectionLogImpl::renameHostIds(const QHash<QString, QString>& newIdByOldId) {
  if (newIdByOldId.isEmpty()) return;
  joinLoaded();
  bool renamed = false;
  for (LogEntry& entry : entries_) {
    if (!entry.hostId) continue;
    const auto found = newIdByOldId.constFind(*entry.hostId);
    if (found == newIdByOldId.constEnd()) continue;
    entry.hostId = *found;
    renamed = true;
  }
  if (!renamed) return;
  changed();
  scheduleFlush();
}

void ConnectionLogImpl::flushBeforeQuit() {
  if (!pendingFlush_ || !pendingFlush_->isActive()) return;
  pendingFlush_->cancel();
  pendingFlush_.reset();
  io_.waitForDone();  // a write or removal asked for earlier lands first
  joinLoaded();
  reportWriteFailure(writeFile(file_, encodeEntries(entries_)));
}

void ConnectionLogImpl::changed() {
  ++revision_;
  Q_EMIT revisionChanged(revision_);
}

void ConnectionLogImpl::scheduleFlush() {
  if (pendingFlush_ && pendingFlush_->isActive()) return;
  pendingFlush_ = clock_.schedule(kFlushDelay, [this] {
    pendingFlush_.reset();
    [[maybe_unused]] auto writing = flush();  // runs on by itself once dropped
  });
}

}  // namespace quorindal
