#pragma once

// The snippet editor of the inspector: name, script and tags, Run for a stored snippet, and the
// editor footer. A thin view over SnippetEditorController.

#include "core/clock.h"
#include "core/lifetime.h"
#include "vault/snippet_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quorindal {

class SnippetEditorController;
class RecordEditorFooter;
class VoButton;
class VoFlowLayout;
class VoInspector;
class VoTextField;
struct SnippetEditorState;

class SnippetEditor : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<QString()> newId;
    std::function<void()> close;
    std::function<QCoro::Task<void>(SnippetItemPtr)> save;
    std::function<QCoro::Task<void>(SnippetItemPtr)> remove;
    std::function<void(SnippetItemPtr)> run;
  };

  SnippetEditor(SnippetItemPtr snippet, Actions actions, Clock& clock, QWidget* parent = nullptr);

  SnippetEditorController& controller() const { return *controller_; }
  VoTextField* nameField() const { return name_; }
  VoTextField* scriptField() const { return script_; }
  VoTextField* tagInput() const { return tagInput_; }
  VoButton* runButton() const { return run_; }
  VoInspector* inspector() const { return inspector_; }

 private:
  void refresh(const SnippetEditorState& s);
  void rebuildTags(const QStringList& tags);
  void submitTag();
  void save();
  void confirmDelete();

  Actions actions_;
  SnippetEditorController* controller_;
  VoInspector* inspector_ = nullptr;
  VoTextField* name_ = nullptr;
  VoTextField* script_ = nullptr;
  VoTextField* tagInput_ = nullptr;
  VoButton* run_ = nullptr;
  QWidget* tagsBox_ = nullptr;
  VoFlowLayout* tagsFlow_ = nullptr;
  RecordEditorFooter* footer_ = nullptr;
  QStringList shownTags_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
