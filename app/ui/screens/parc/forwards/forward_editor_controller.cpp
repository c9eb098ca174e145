/*
 * Keeps the editor's fields as typed and turns them into a record only when a save passes the
 * checks. Every setter goes through touch, so followers of the state see the new value together
 * with the dirty flag. save first writes the errors into the state, stops if there are some, and
 * otherwise hands the record to storeAndHold with the state and the lifetime.
 */
#include "ui/screens/parc/forwards/forward_editor_controller.h"

#include "core/timestamp.h"
#include "ui/screens/parc/store_and_hold.h"

namespace quorindal {

namespace {

ForwardEditorState initialState(const PortForwardItemPtr& forward) {
  ForwardEditorState s;
  s.stored = forward;
  if (forward) {
    s.label = forward->label();
    // An empty id stays nullopt, because errorsOf tests only whether a host id is present.
    if (!forward->hostId().isEmpty()) s.hostId = forward->hostId();
    s.kind = forward->kind();
    s.bindAddress = forward->bindAddress();
    s.bindPort = QString::number(forward->bindPort());
    s.destAddress = forward->destinationAddress().value_or(QStringLiteral("127.0.0.1"));
    s.destPort = forward->destinationPort() ? QString::number(*forward->destinationPort()) : QString();
  }
  return s;
}

QMap<QString, ForwardFieldError> errorsOf(const ForwardEditorState& s) {
  QMap<QString, ForwardFieldError> errors;
  if (s.label.trimmed().isEmpty()) errors.insert(forward_fields::label, ForwardFieldError::required);
  if (!s.hostId) errors.insert(forward_fields::host, ForwardFieldError::required);
  if (!parseForwardPort(s.bindPort)) errors.insert(forward_fields::bindPort, ForwardFieldError::portRange);
  // Text left in a hidden destination cannot block saving a dynamic forward.
  if (s.showsDestination()) {
    if (!parseForwardPort(s.destPort)) errors.insert(forward_fields::destPort, ForwardFieldError::portRange);
    if (s.destAddress.trimmed().isEmpty()) errors.insert(forward_fields::destAddress, ForwardFieldError::required);
  }
  return errors;
}

}  // namespace

std::optional<int> parseForwardPort(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // toInt alone would accept a sign, as in +80. Digits only still leaves 0, 65536 and numbers too
  // long for an int, which are refused below; 0080 gives 80.
  for (const QChar c : trimmed) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const int port = trimmed.toInt(&ok);
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return port;
}

ForwardEditorController::ForwardEditorController(PortForwardItemPtr forward, Actions actions, Clock& clock,
                                                 QObject* parent)
    : QObject(parent), actions_(std::move(actions)), clock_(clock), state_(initialState(forward)) {}

void ForwardEditorController::touch(const std::function<void(ForwardEditorState&)>& change) {
  state_.update([&](ForwardEditorState& s) {
    change(s);
    s.dirty = true;
  });
}

void ForwardEditorController::setLabel(const QString& text) {
  touch([&](ForwardEditorState& s) { s.label = text; });
}
void ForwardEditorController::setHostId(const QString& hostId) {
  touch([&](ForwardEditorState& s) { s.hostId = hostId; });
}
void ForwardEditorController::setKind(PortForwardKind kind) {
  touch([&](ForwardEditorState& s) { s.kind = kind; });
}
void ForwardEditorController::setBindAddress(const QString& text) {
  touch([&](ForwardEditorState& s) { s.bindAddress = text; });
}
void ForwardEditorController::setBindPort(const QString& text) {
  touch([&](ForwardEditorState& s) { s.bindPort = text; });
}
void ForwardEditorController::setDestAddress(const QString& text) {
  touch([&](ForwardEditorState& s) { s.destAddress = text; });
}
void ForwardEditorController::setDestPort(const QString& text) {
  touch([&](ForwardEditorState& s) { s.destPort = text; });
}

// Expects a state that errorsOf has passed: the fallbacks for host and port are then not reached.
PortForwardItemPtr ForwardEditorController::record(const ForwardEditorState& s) const {
  PortForwardItem::Fields fields;
  fields.label = s.label.trimmed();
  fields.hostId = s.hostId.value_or(QString());
  fields.kind = s.kind;
  fields.bindAddress = s.bindAddress.trimmed();
  fields.bindPort = parseForwardPort(s.bindPort).value_or(0);
  // For a dynamic forward the destination is left out of the record, though the state still has
  // its text.
  if (s.showsDestination()) {
    fields.destinationAddress = s.destAddress.trimmed();
    fields.destinationPort = parseForwardPort(s.destPort);
  }
  const QString id = s.stored ? s.stored->id() : actions_.newId();
  return std::make_shared<const PortForwardItem>(id, Timestamp::fromDateTime(clock_.now()), std::move(fields));
}

QCoro::Task<bool> ForwardEditorController::save() {
  // While the first save of a new forward runs there may be no stored record yet, so a second one
  // would ask newId again and store a copy.
  if (current().busy) co_return false;
  // The whole map is replaced, so corrected fields lose their errors. An untouched new form gets
  // four: name and host required, both ports out of range.
  state_.update([](ForwardEditorState& s) { s.errors = errorsOf(s); });
  if (!current().errors.isEmpty()) co_return false;
  QCoro::Task<bool> storing = storeAndHold(state_, life_, actions_.save, record(current()));
  co_return co_await std::move(storing);
}

}  // namespace quorindal
