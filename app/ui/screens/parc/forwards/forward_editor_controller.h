#pragma once

// The state and rules of the port-forward editor: the fields, the checks of a save and the
// record it stores. After its first save a new forward's editor holds the stored record, so a
// further save replaces it rather than storing a second copy.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "vault/port_forward_item.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

namespace quorindal {

enum class ForwardFieldError { required, portRange };

// The keys of the error map, one per field that can be refused.
namespace forward_fields {
inline constexpr const char* label = "label";
inline constexpr const char* host = "host";
inline constexpr const char* bindPort = "bindPort";
inline constexpr const char* destPort = "destPort";
inline constexpr const char* destAddress = "destAddress";
}  // namespace forward_fields

// A port typed by the user: trimmed, a whole number from 1 to 65535.
std::optional<int> parseForwardPort(const QString& text);

struct ForwardEditorState {
  PortForwardItemPtr stored;  // none while the forward is new
  QString label;
  std::optional<QString> hostId;
  PortForwardKind kind = PortForwardKind::local;
  QString bindAddress = QStringLiteral("127.0.0.1");
  QString bindPort;
  QString destAddress = QStringLiteral("127.0.0.1");
  QString destPort;
  bool dirty = false;
  bool busy = false;  // a save runs
  QMap<QString, ForwardFieldError> errors;

  bool isNew() const { return !stored; }
  bool canSave() const { return !busy && (dirty || isNew()); }
  bool showsDestination() const { return kind != PortForwardKind::dynamic; }
  std::optional<ForwardFieldError> errorOf(const char* key) const {
    const auto at = errors.constFind(QString::fromLatin1(key));
    return at == errors.constEnd() ? std::nullopt : std::optional<ForwardFieldError>(*at);
  }
  bool operator==(const ForwardEditorState&) const = default;
};

class ForwardEditorController : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<QString()> newId;
    std::function<QCoro::Task<void>(PortForwardItemPtr)> save;
  };

  ForwardEditorController(PortForwardItemPtr forward, Actions actions, Clock& clock, QObject* parent = nullptr);

  const Notifier<ForwardEditorState>& state() const { return state_; }
  const ForwardEditorState& current() const { return state_.value(); }

  // Each change marks the editor dirty; errors stay until the next save.
  void setLabel(const QString& text);
  void setHostId(const QString& hostId);
  // Switching to dynamic hides the destination but keeps its text.
  void setKind(PortForwardKind kind);
  void setBindAddress(const QString& text);
  void setBindPort(const QString& text);
  void setDestAddress(const QString& text);
  void setDestPort(const QString& text);

  // Checks every field at once, then stores the forward; true once stored. A failing store
  // leaves the fields and the dirty flag as they were.
  QCoro::Task<bool> save();

 private:
  void touch(const std::function<void(ForwardEditorState&)>& change);
  PortForwardItemPtr record(const ForwardEditorState& s) const;

  Actions actions_;
  Clock& clock_;
  Notifier<ForwardEditorState> state_;
  Lifetime life_;
};

}  // namespace quorindal
