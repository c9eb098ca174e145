#pragma once

// The snippets section: the searchable list of the vault's snippets, the editor in the
// inspector, and Run, which types a snippet into the session shown last.

#include "core/lifetime.h"
#include "ui/screens/parc/parc_section_view.h"
#include "vault/snippet_item.h"

namespace quorindal {

class AppLocalizations;
class ParcListFrame;
class ParcToolbar;
class VoButton;
class VoEmptyState;
template <typename T>
class VoDenseList;

class SnippetsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit SnippetsSection(InspectorHost host, QWidget* parent = nullptr);

  ParcToolbar* toolbar() const;
  VoDenseList<SnippetItemPtr>* list() const { return list_; }
  VoEmptyState* emptyState() const;

  // Shows the snippet in the editor; none: a new snippet.
  void open(SnippetItemPtr snippet);
  // Types the snippet into the active session, or says why it cannot.
  void run(const SnippetItemPtr& snippet);

 private:
  void retranslate(const AppLocalizations& t);
  void refresh();

  QList<SnippetItemPtr> all_;
  VoButton* add_;
  VoDenseList<SnippetItemPtr>* list_;
  ParcListFrame* frame_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
