#pragma once

// The frame of a section that lists records: the toolbar (the search and the section's actions)
// over a stack that shows the list, or the empty state while there is nothing to list. It keeps
// the search text and the selection, and runs the writes of the section's editor.

#include "core/lifetime.h"
#include "ui/widgets/vo_empty_state.h"
#include "vault/vault_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QStackedWidget;

namespace quorindal {

class ParcSectionView;
class ParcToolbar;
class VaultRepository;
class VoButton;
class VoDenseListBase;

class ParcListFrame : public QObject {
 public:
  struct Options {
    // At the toolbar's right end.
    QList<QWidget*> actions;
    // The search changed; query() holds it.
    std::function<void()> onQuery;
    // One row alone was selected.
    std::function<void(const QString& id)> onPickOne;
  };

  // Lays the frame out in `section`, which has no layout yet, around `list`.
  ParcListFrame(ParcSectionView* section, VoDenseListBase* list, Options options);

  // The toolbar's "New" button, small unless the screen is for touch.
  static VoButton* newButton(const QWidget* context, const QString& objectName, std::function<void()> onPressed);

  ParcToolbar* toolbar() const { return toolbar_; }
  VoEmptyState* emptyState() const { return empty_; }
  const QString& query() const { return query_; }
  const QSet<QString>& selected() const { return selected_; }

  // A new empty state in place of the old one (its texts are those of the language now shown).
  void setEmptyState(const VoEmptyState::Options& options, const QString& objectName);
  // Whether the frame can show the records: it is under the screen's state and has its texts.
  bool ready() const;
  // The toolbar's summary; the empty state stands in for the list while there are no records.
  void showRecords(const QString& summary, bool none);
  // Gives the list its selection again, after its rows changed.
  void reselect();

  // The writes of the section's editor: coroutines of their own, taking everything by value, as
  // the editor that runs one may go while it waits, and its actions with it; `guard` is the
  // frame's, which may go too.
  // Stores the record; the editor then stays open beside the list in the wide class only.
  static QCoro::Task<void> storeThenClose(ParcListFrame* frame, LifetimeGuard guard,
                                          std::shared_ptr<VaultRepository> vault, VaultItemPtr item);
  // Removes the record, drops it from the selection and closes the editor.
  static QCoro::Task<void> removeThenClose(ParcListFrame* frame, LifetimeGuard guard,
                                           std::shared_ptr<VaultRepository> vault, QString id);
  // What the editor's actions hold to learn whether the frame is still there.
  LifetimeGuard guard() const { return life_.guard(); }

 private:
  void select(const QSet<QString>& ids);

  ParcSectionView* section_;
  VoDenseListBase* list_;
  Options options_;
  QString query_;
  QSet<QString> selected_;
  ParcToolbar* toolbar_;
  QStackedWidget* stack_;
  VoEmptyState* empty_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
