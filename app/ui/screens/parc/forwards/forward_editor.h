#pragma once

// The port-forward editor of the inspector: name, host, kind, bind and destination, and the
// editor footer. A thin view over ForwardEditorController.

#include "core/clock.h"
#include "core/lifetime.h"
#include "vault/host_item.h"
#include "vault/port_forward_item.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

class ForwardEditorController;
class RecordEditorFooter;
class VoInspector;
class VoTextField;
class VoText;
template <typename T>
class VoSelect;
struct ForwardEditorState;

class ForwardEditor : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<QString()> newId;
    std::function<void()> close;
    std::function<QCoro::Task<void>(PortForwardItemPtr)> save;
    std::function<QCoro::Task<void>(PortForwardItemPtr)> remove;
  };

  // The host select offers the vault's hosts in its order, kept current while the editor is open.
  ForwardEditor(PortForwardItemPtr forward, Actions actions, Clock& clock, QWidget* parent = nullptr);

  ForwardEditorController& controller() const { return *controller_; }
  VoInspector* inspector() const { return inspector_; }
  VoSelect<QString>* hostSelect() const { return host_; }
  VoSelect<PortForwardKind>* kindSelect() const { return kind_; }
  VoTextField* field(const QString& key) const;

 private:
  void refresh(const ForwardEditorState& s);
  void refreshHosts();
  void save();
  void confirmDelete();

  Actions actions_;
  ForwardEditorController* controller_;
  VoInspector* inspector_ = nullptr;
  VoTextField* label_ = nullptr;
  VoSelect<QString>* host_ = nullptr;
  VoText* hostError_ = nullptr;
  VoSelect<PortForwardKind>* kind_ = nullptr;
  VoTextField* bindAddress_ = nullptr;
  VoTextField* bindPort_ = nullptr;
  VoTextField* destAddress_ = nullptr;
  VoTextField* destPort_ = nullptr;
  QWidget* destRow_ = nullptr;
  RecordEditorFooter* footer_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
