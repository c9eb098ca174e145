/*
 * Holds the state of a form that edits, copies or creates a database connection, and turns it into
 * a record or a test session. The setters change one observable state and clear the messages that
 * their change makes stale. validate() writes the field errors into that state and builds a record
 * if there are none; runTest() goes through validate() first, then opens a short-lived session on
 * the result. Nothing is stored here: the caller gets the record.
 */
#include "ui/screens/data/connection_editor_controller.h"

namespace quorindal {

namespace {

// Blanks alone count as empty, so "  " gives the error too.
std::optional<QString> requiredError(const QString& text, const ConnectionEditorTexts& texts) {
  return text.trimmed().isEmpty() ? std::optional<QString>(texts.required) : std::nullopt;
}

}  // namespace

ConnectionEditorController::ConnectionEditorController(DbConnectionItemPtr item, DbConnectionItemPtr templateItem,
                                                       const QString& copySuffix, DbSessionDeps testDeps,
                                                       QObject* parent)
    : QObject(parent), item_(std::move(item)), deps_(std::move(testDeps)) {
  // An item to edit wins over a template. With neither, the state keeps its defaults.
  const DbConnectionItemPtr base = item_ ? item_ : templateItem;
  if (!base) return;
  ConnectionEditorState s;
  // A copy is told apart by its label: "Sales" with the suffix "copy" becomes "Sales copy", while
  // an edited item keeps its label.
  s.label = item_ ? base->label() : base->label() + ' ' + copySuffix;
  s.engine = base->engine();
  s.host = base->host();
  s.port = QString::number(base->port());
  s.username = base->username();
  s.password = base->password();
  s.database = base->database().value_or(QString());
  s.viaHostId = base->viaHostId();
  s.tls = base->tls();
  s.tags = base->tags();
  state_.set(s);
}

// Ends the lifetime that a running test's guard watches, so the test stops before touching this
// object.
ConnectionEditorController::~ConnectionEditorController() { life_.end(); }

void ConnectionEditorController::resetTest(ConnectionEditorState& s) const {
  s.test = ConnectionTestState::idle;
  s.testMessage.reset();
}

void ConnectionEditorController::setLabel(const QString& text) {
  state_.update([&](ConnectionEditorState& s) {
    s.label = text;
    s.nameError.reset();
  });
}

// The port follows the engine's default until setPort() has been called; from then on the typed
// port stays. An earlier test result is dropped, as it was for another engine.
void ConnectionEditorController::setEngine(DbEngine engine) {
  state_.update([&](ConnectionEditorState& s) {
    s.engine = engine;
    if (!s.portEdited) s.port = QString::number(defaultPort(engine));
    resetTest(s);
  });
}

void ConnectionEditorController::setHost(const QString& text) {
  state_.update([&](ConnectionEditorState& s) {
    s.host = text;
    s.hostError.reset();
  });
}

void ConnectionEditorController::setPort(const QString& text) {
  state_.update([&](ConnectionEditorState& s) {
    s.port = text;
    s.portEdited = true;
    s.portError.reset();
  });
}

void ConnectionEditorController::setUsername(const QString& text) {
  state_.update([&](ConnectionEditorState& s) {
    s.username = text;
    s.userError.reset();
  });
}

// There is no error to clear, since validate() accepts an empty password.
void ConnectionEditorController::setPassword(const QString& text) {
  state_.update([&](ConnectionEditorState& s) { s.password = text; });
}

void ConnectionEditorController::setDatabase(const QString& text) {
  state_.update([&](ConnectionEditorState& s) { s.database = text; });
}

void ConnectionEditorController::setViaHost(std::optional<QString> hostId) {
  state_.update([&](ConnectionEditorState& s) {
    s.viaHostId = std::move(hostId);
    resetTest(s);
  });
}

void ConnectionEditorController::setTls(bool on) {
  state_.update([&](ConnectionEditorState& s) { s.tls = on; });
}

// Returns false and leaves the state alone for a blank or already listed tag. The comparison is
// exact after trimming: " prod " matches "prod", but "Prod" is a tag of its own.
bool ConnectionEditorController::addTag(const QString& text) {
  const QString tag = text.trimmed();
  if (tag.isEmpty() || current().tags.contains(tag)) return false;
  state_.update([&](ConnectionEditorState& s) { s.tags.append(tag); });
  return true;
}

void ConnectionEditorController::removeTag(const QString& tag) {
  state_.update([&](ConnectionEditorState& s) { s.tags.removeAll(tag); });
}

std::optional<DbConnectionItemPtr> ConnectionEditorController::validate(const ConnectionEditorTexts& texts,
                                                                        const std::function<QString()>& newId,
                                                                        Timestamp now) {
  const ConnectionEditorState& s = current();
  bool numeric = false;
  // Surrounding blanks are accepted and base 10 is fixed: " 5432 " gives 5432, while "0x50", "0"
  // and "70000" all end in the port error.
  const int port = s.port.trimmed().toInt(&numeric, 10);
  const bool portOk = numeric && port >= 1 && port <= 65535;
  // All four errors are set in one update, so the form shows every problem at once and fields that
  // are now right lose their old message.
  state_.update([&](ConnectionEditorState& next) {
    next.nameError = requiredError(next.label, texts);
    next.hostError = requiredError(next.host, texts);
    next.portError = portOk ? std::nullopt : std::optional<QString>(texts.portRange);
    next.userError = requiredError(next.username, texts);
  });
  // Read again after the update, because the errors just written decide the outcome.
  const ConnectionEditorState& checked = current();
  if (checked.nameError || checked.hostError || checked.portError || checked.userError) return std::nullopt;
  // A blank database name is stored as no name, not as an empty string.
  const QString database = checked.database.trimmed();
  DbConnectionItem::Fields fields{
      .label = checked.label.trimmed(),
      .engine = checked.engine,
      .host = checked.host.trimmed(),
      .port = port,
      .username = checked.username.trimmed(),
      .password = checked.password,  // as typed: blanks can belong to a password
      .database = database.isEmpty() ? std::nullopt : std::optional<QString>(database),
      .viaHostId = checked.viaHostId,
      .tls = checked.tls,
      .tags = checked.tags,
  };
  // An edited connection keeps its id; newId is called just for a new or copied one, and after the
  // checks have passed.
  return std::make_shared<const DbConnectionItem>(item_ ? item_->id() : newId(), now, std::move(fields));
}

// The texts and the id function are taken by value because the coroutine can outlive the caller's
// own copies.
QCoro::Task<void> ConnectionEditorController::runTest(ConnectionEditorTexts texts, std::function<QString()> newId,
                                                      Timestamp now) {
  // No suspension lies between this check and the switch to running below, so a second call made
  // meanwhile returns here.
  if (current().test == ConnectionTestState::running) co_return;
  const std::optional<DbConnectionItemPtr> record = validate(texts, newId, now);
  if (!record) co_return;
  state_.update([](ConnectionEditorState& s) {
    s.test = ConnectionTestState::running;
    s.testMessage.reset();
  });
  // Taken before the first co_await, since the controller can be destroyed during any wait. Until
  // the guard is checked, the code below uses locals alone.
  const LifetimeGuard guard = life_.guard();
  // Never registered in the manager: the test's session is seen nowhere else.
  auto session = std::make_shared<DbSession>(*record, deps_);
  QCoro::Task<void> opening = session->open();
  co_await std::move(opening);
  // The outcome is copied before closing, so that closing cannot alter what is reported.
  const bool ok = session->state() == DbSessionState::ready;
  const std::optional<QString> error = session->error();
  QCoro::Task<void> closing = session->close();
  co_await std::move(closing);
  session->dispose();
  // Checked after the session is closed and disposed of, so the cleanup also happens when the
  // controller is gone; only the result is dropped.
  if (guard.gone()) co_return;
  QString message = ok ? texts.succeeded : error.value_or(texts.failed);
  // An unknown host key gets a readable explanation, with the raw error kept in parentheses after
  // it. Any other error is shown as it came, or as the general failure text when the session gave
  // none.
  if (!ok && message.contains(QLatin1String("tunnel: host_key_unknown"))) {
    message = texts.hostKeyUnknown + QStringLiteral(" (") + message + ')';
  }
  state_.update([&](ConnectionEditorState& s) {
    s.test = ok ? ConnectionTestState::ok : ConnectionTestState::failed;
    s.testMessage = message;
  });
}

}  // namespace quorindal
