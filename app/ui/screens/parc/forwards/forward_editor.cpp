/*
 * Builds the form for one port forward and keeps it in step with its controller. Edits go from the
 * widgets to the controller's setters; each new state comes back through refresh, which sets the
 * title, selects, errors, enabled fields and footer but does not rewrite the text fields. Those
 * are filled once, at construction, and hold what the user typed. The host list follows the vault
 * by a path of its own, and a change of language words the form again. Saving is left to the
 * controller, while closing and deleting run the actions given to the editor.
 */
#include "ui/screens/parc/forwards/forward_editor.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/forwards/forward_editor_controller.h"
#include "ui/screens/parc/forwards/forward_texts.h"
#include "ui/screens/parc/record_editor_footer.h"
#include "ui/theme/vo.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace forward_texts;

namespace {

const RecordEditorTexts kEditorTexts{&forward_texts::save, &cancel, &deleteLabel, &unsavedChanges, &deleteTitle};

// Any code other than portRange gets the text for a missing value.
std::optional<QString> messageOf(const AppLocalizations& t, std::optional<ForwardFieldError> error) {
  if (!error) return std::nullopt;
  return t.text(*error == ForwardFieldError::portRange ? portRange : required);
}

constexpr int kPortFieldWidth = 96;

}  // namespace

ForwardEditor::ForwardEditor(PortForwardItemPtr forward, Actions actions, Clock& clock, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("forward-editor"));
  const AppLocalizations& t = AppLocalizations::inEffect(parent ? parent : this);
  const bool isNew = !forward;
  // The controller gets copies of two actions; close and remove stay with the editor. As a child
  // of the editor it lives long enough for the callbacks below to hold a plain pointer to it.
  controller_ = new ForwardEditorController(forward, {.newId = actions_.newId, .save = actions_.save}, clock, this);
  const ForwardEditorState& s = controller_->current();
  ForwardEditorController* c = controller_;

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto textField = [](const QString& label, bool mono, std::function<void(const QString&)> changed, const QString& text,
                      const char* key, bool digits = false, bool autofocus = false) {
    VoTextField::Options options;
    options.autofocus = autofocus;
    options.label = label;
    options.mono = mono;
    options.onChanged = std::move(changed);
    if (digits) options.inputFormatters = digitsOnly();
    auto* field = new VoTextField(options);
    field->setObjectName(QString::fromLatin1(key));
    field->setText(text);
    return field;
  };
  label_ = followText(
      textField(
          t.text(name), false, [c](const QString& v) { c->setLabel(v); }, s.label, "forward-name", false, isNew),
      name, &VoTextField::setLabel);
  column->addWidget(label_);

  host_ = new VoSelect<QString>;
  host_->setObjectName(QStringLiteral("forward-host"));
  followText(host_, choose, &VoSelectBase::setPlaceholder);
  host_->setOnChanged([c](const QString& id) { c->setHostId(id); });
  auto* hostBox = new QWidget;
  auto* hostColumn = new QVBoxLayout(hostBox);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  hostColumn->setSpacing(4);
  hostColumn->addWidget(host_);
  hostError_ = new VoText(QString(), [](const Vo& v) { return v.type.small().withColor(v.colors.danger); });
  hostError_->setObjectName(QStringLiteral("forward-host-error"));
  hostColumn->addWidget(hostError_);
  column->addWidget(followText(new VoField(t.text(host), hostBox), host, &VoField::setLabel));

  kind_ = new VoSelect<PortForwardKind>;
  kind_->setObjectName(QStringLiteral("forward-kind"));
  // The items hold finished label strings, so a new language needs the whole list built again.
  followLanguage(kind_, [this](const AppLocalizations& now) {
    std::vector<VoMenuItem<PortForwardKind>> kinds;
    for (PortForwardKind k : {PortForwardKind::local, PortForwardKind::remote, PortForwardKind::dynamic}) {
      kinds.push_back({.value = k, .label = forwardKindLabel(now, k)});
    }
    kind_->setItems(std::move(kinds));
  });
  kind_->setOnChanged([c](const PortForwardKind& k) { c->setKind(k); });
  column->addWidget(followText(new VoField(t.text(kind), kind_), kind, &VoField::setLabel));

  auto row = [](VoTextField* address, VoTextField* port) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(address, 3);
    port->setFixedWidth(kPortFieldWidth);
    line->addWidget(port, 0, Qt::AlignTop);
    return box;
  };
  bindAddress_ = textField(
      t.text(bindAddress), true, [c](const QString& v) { c->setBindAddress(v); }, s.bindAddress,
      "forward-bind-address");
  bindPort_ = textField(
      t.text(bindPort), true, [c](const QString& v) { c->setBindPort(v); }, s.bindPort, "forward-bind-port", true);
  column->addWidget(row(bindAddress_, bindPort_));
  destAddress_ = textField(
      t.text(destinationAddress), true, [c](const QString& v) { c->setDestAddress(v); }, s.destAddress,
      "forward-dest-address");
  destPort_ = textField(
      t.text(destinationPort), true, [c](const QString& v) { c->setDestPort(v); }, s.destPort, "forward-dest-port",
      true);
  followText(bindAddress_, bindAddress, &VoTextField::setLabel);
  followText(bindPort_, bindPort, &VoTextField::setLabel);
  followText(destAddress_, destinationAddress, &VoTextField::setLabel);
  followText(destPort_, destinationPort, &VoTextField::setLabel);
  destRow_ = row(destAddress_, destPort_);
  column->addWidget(destRow_);

  footer_ = new RecordEditorFooter(kEditorTexts, {.save = [this] { save(); },
                                                  .cancel =
                                                      [this] {
                                                        // The action may be empty, and calling an empty
                                                        // std::function throws.
                                                        if (actions_.close) actions_.close();
                                                      },
                                                  .remove = [this] { confirmDelete(); }});
  inspector_ = new VoInspector(
      forward ? forward->label() : t.text(newForward), std::nullopt, body,
      [this] {
        if (actions_.close) actions_.close();
      },
      {}, footer_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(inspector_);

  // Follow only once the widgets are built: refresh uses inspector_, footer_ and the fields
  // without checking them for null.
  follow(this, controller_->state(), [this](const ForwardEditorState& state) { refresh(state); });
  // Another language: the title of a new forward, the errors and the footer take it.
  followLanguage(this, [this](const AppLocalizations& now) {
    // The title of a stored forward is the user's own label, which has no translation.
    if (controller_->current().isNew()) inspector_->setTitle(now.text(newForward));
    footer_->retranslate();
    // The state keeps errors as codes, so another refresh words them in the new language.
    refresh(controller_->current());
  });
  // refreshHosts depends on both the vault's contents and whether it is unlocked, so it runs on a
  // change of either.
  follow(this, vaultRevisionProvider, [this](qint64) { refreshHosts(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { refreshHosts(); });
}

void ForwardEditor::refreshHosts() {
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(this).read(vaultProvider);
  std::vector<VoMenuItem<QString>> items;
  // Hosts are read only from an unlocked vault; otherwise the list is emptied. The chosen host id
  // stays in the controller's state, which this method does not write.
  if (vault->status().value() == VaultStatus::unlocked) {
    for (const HostItemPtr& h : vault->allOf<HostItem>()) {
      items.push_back({.value = h->id(), .label = h->label() + QStringLiteral("  ") + h->address()});
    }
  }
  host_->setItems(std::move(items));
}

VoTextField* ForwardEditor::field(const QString& key) const {
  if (key == QLatin1String(forward_fields::label)) return label_;
  // A plain literal, as forward_fields has keys only for fields that a save can refuse and the
  // bind address is not one.
  if (key == QLatin1String("bindAddress")) return bindAddress_;
  if (key == QLatin1String(forward_fields::bindPort)) return bindPort_;
  if (key == QLatin1String(forward_fields::destAddress)) return destAddress_;
  if (key == QLatin1String(forward_fields::destPort)) return destPort_;
  return nullptr;
}

void ForwardEditor::refresh(const ForwardEditorState& s) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  // Uses the stored label, not the typed one: a rename reaches the title only after it is saved.
  if (s.stored) inspector_->setTitle(s.stored->label());
  host_->setValue(s.hostId);
  kind_->setValue(s.kind);
  destRow_->setVisible(s.showsDestination());
  // A running save works on a record built when it began, so an edit made meanwhile would not be
  // in it.
  for (QWidget* w :
       {static_cast<QWidget*>(label_), static_cast<QWidget*>(bindAddress_), static_cast<QWidget*>(bindPort_),
        static_cast<QWidget*>(destAddress_), static_cast<QWidget*>(destPort_)}) {
    w->setEnabled(!s.busy);
  }
  host_->setEnabledSelect(!s.busy);
  kind_->setEnabledSelect(!s.busy);
  label_->setError(messageOf(t, s.errorOf(forward_fields::label)));
  bindPort_->setError(messageOf(t, s.errorOf(forward_fields::bindPort)));
  destAddress_->setError(messageOf(t, s.errorOf(forward_fields::destAddress)));
  destPort_->setError(messageOf(t, s.errorOf(forward_fields::destPort)));
  // The host error is a text of its own below the select; hidden, it takes no room in the layout.
  const std::optional<QString> hostMessage = messageOf(t, s.errorOf(forward_fields::host));
  hostError_->setText(hostMessage.value_or(QString()));
  hostError_->setVisible(hostMessage.has_value());
  // canSave is true for a new forward even before an edit, so pressing save on an empty form
  // brings up the errors.
  footer_->showFor(s.dirty, s.isNew(), s.canSave());
}

// Starts the save and does not wait for it. The lambda takes the controller as a parameter because
// a coroutine keeps its parameters, while captures would go with the lambda when this method
// returns. The result is dropped: refused fields show up through the state and refresh.
void ForwardEditor::save() {
  auto task = [](ForwardEditorController* controller) -> QCoro::Task<void> {
    QCoro::Task<bool> saving = controller->save();
    co_await std::move(saving);
  };
  task(controller_);
}

void ForwardEditor::confirmDelete() {
  const PortForwardItemPtr stored = controller_->current().stored;
  if (!stored || !actions_.remove) return;
  // The callback holds its own copies of the action and the record, so it does not reach back into
  // the editor when it runs.
  confirmRecordDelete(this, life_.guard(), kEditorTexts, stored->label(),
                      [remove = actions_.remove, stored] { return remove(stored); });
}

}  // namespace quorindal
