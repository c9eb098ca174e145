#pragma once

// The snippets section: the searchable list of the vault's snippets, the editor in the
// inspector, and Run, which types a snippet into the session shown last.

#include "ui/screens/parc/parc_section_view.h"
#include "vault/snippet_item.h"

#include <QSet>

class QStackedWidget;

namespace quorindal {

class AppLocalizations;
class ParcToolbar;
class VoButton;
class VoEmptyState;
template <typename T>
class VoDenseList;

class SnippetsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit SnippetsSection(InspectorHost host, QWidget* parent = nullptr);

  ParcToolbar* toolbar() const { return toolbar_; }
  VoDenseList<SnippetItemPtr>* list() const { return list_; }
  VoEmptyState* emptyState() const { return empty_; }

  // Shows the snippet in the editor; none: a new snippet.
  void open(SnippetItemPtr snippet);
  // Types the snippet into the active session, or says why it cannot.
  void run(const SnippetItemPtr& snippet);

 private:
  void retranslate(const AppLocalizations& t);
  void refresh();
  void select(const QSet<QString>& ids);

  QString query_;
  QSet<QString> selected_;
  QList<SnippetItemPtr> all_;
  ParcToolbar* toolbar_;
  VoButton* add_;
  QStackedWidget* stack_;
  VoDenseList<SnippetItemPtr>* list_;
  VoEmptyState* empty_ = nullptr;
};

}  // namespace quorindal
