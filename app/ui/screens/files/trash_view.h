#pragma once

// The file manager's second face: what the host's trash holds, newest first, with the folder
// each item came from; restore an item, delete one for good, or empty the trash.

#include "core/lifetime.h"
#include "ssh/files/files_service.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace quorindal {

class VoButton;
class VoText;

class TrashView : public QWidget {
  Q_OBJECT

 public:
  // `onChanged` makes the pane list its folder again.
  TrashView(std::shared_ptr<FilesService> browser, std::function<void()> onClose, std::function<void()> onChanged,
            QWidget* parent = nullptr);

  // None while loading.
  const std::optional<QList<TrashItem>>& items() const { return items_; }
  const QSet<QString>& selection() const { return selection_; }

  QCoro::Task<void> load();
  QCoro::Task<void> restore(TrashItem item);
  QCoro::Task<void> deleteForever(TrashItem item);
  QCoro::Task<void> empty();
  QCoro::Task<void> menu(TrashItem item, QPoint globalPos);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showState();
  void fillRows();
  void select(const QString& id, Qt::KeyboardModifiers modifiers);
  void applyColumns();

  std::shared_ptr<FilesService> browser_;
  std::function<void()> onClose_;
  std::function<void()> onChanged_;
  std::optional<QList<TrashItem>> items_;
  std::optional<QString> error_;
  QSet<QString> selection_;
  std::optional<QString> anchor_;

  VoText* count_ = nullptr;
  VoButton* empty_ = nullptr;
  QStackedLayout* body_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* errorHolder_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QList<QWidget*> rowWidgets_;  // the rows, in order
  Lifetime life_;
};

}  // namespace quorindal
