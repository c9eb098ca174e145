#pragma once

// The connection editor's state and rules, without a window: the fields as typed, the port that
// follows the engine until the user types one, tags, validation into a new DbConnectionItem, and
// the connection test on a throw-away session of its own.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "core/timestamp.h"
#include "db/db_session.h"
#include "vault/db_connection_item.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorindal {

enum class ConnectionTestState { idle, running, ok, failed };

struct ConnectionEditorState {
  QString label;
  DbEngine engine = DbEngine::mysql;
  QString host = QStringLiteral("127.0.0.1");
  QString port = QStringLiteral("3306");
  QString username;
  QString password;
  QString database;
  std::optional<QString> viaHostId;
  bool tls = false;
  QStringList tags;
  bool portEdited = false;
  std::optional<QString> nameError, hostError, portError, userError;
  ConnectionTestState test = ConnectionTestState::idle;
  std::optional<QString> testMessage;
  bool operator==(const ConnectionEditorState&) const = default;
};

// The texts the rules put into the state, in the editor's language.
struct ConnectionEditorTexts {
  QString required;
  QString portRange;
  QString succeeded;
  QString failed;
  // What an SSH host whose key was never checked means for the tunnel.
  QString hostKeyUnknown;
};

class ConnectionEditorController : public QObject {
  Q_OBJECT

 public:
  // The base record is `item`, else `templateItem`; a duplicate's label gets `copySuffix`.
  // `testDeps` build the session of the connection test.
  ConnectionEditorController(DbConnectionItemPtr item, DbConnectionItemPtr templateItem, const QString& copySuffix,
                             DbSessionDeps testDeps, QObject* parent = nullptr);
  ~ConnectionEditorController() override;

  const Notifier<ConnectionEditorState>& state() const { return state_; }
  const ConnectionEditorState& current() const { return state_.value(); }
  bool isNew() const { return !item_; }

  void setLabel(const QString& text);
  // The port follows the engine while the user has not typed one; the test result goes.
  void setEngine(DbEngine engine);
  void setHost(const QString& text);
  void setPort(const QString& text);
  void setUsername(const QString& text);
  void setPassword(const QString& text);
  void setDatabase(const QString& text);
  void setViaHost(std::optional<QString> hostId);
  void setTls(bool on);
  // Trimmed; false (the input keeps its text) for an empty tag or one already there.
  bool addTag(const QString& text);
  void removeTag(const QString& tag);
  // The authorities a TLS test trusts (the device's setting, or the system's bundle).
  void setCaBundlePath(const QString& path) { deps_.caBundlePath = path; }

  // Sets the four field errors at once; the new record, or none when a check fails.
  std::optional<DbConnectionItemPtr> validate(const ConnectionEditorTexts& texts, const std::function<QString()>& newId,
                                              Timestamp now);
  // Validates, then opens and closes a session of its own with the values as typed.
  QCoro::Task<void> runTest(ConnectionEditorTexts texts, std::function<QString()> newId, Timestamp now);

 private:
  void resetTest(ConnectionEditorState& s) const;

  DbConnectionItemPtr item_;
  DbSessionDeps deps_;
  Notifier<ConnectionEditorState> state_;
  Lifetime life_;
};

}  // namespace quorindal
