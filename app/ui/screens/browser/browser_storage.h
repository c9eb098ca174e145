#pragma once

// The Storage tool: the page's cookies (HttpOnly ones too), localStorage, sessionStorage and
// IndexedDB databases; entries are added, edited, copied and deleted, a store emptied. Thin
// over StorageModel.

#include "ui/screens/browser/browser_storage_model.h"

#include <QWidget>

namespace quorindal {

class BrowserRowList;
class VoButton;
class VoText;

class BrowserStorageView : public QWidget {
  Q_OBJECT

 public:
  BrowserStorageView(std::shared_ptr<WebPage> page, QWidget* parent);
  ~BrowserStorageView() override;

  StorageModel& model() { return model_; }
  // What a row shows in its value column ("version 3" for a database).
  QString valueText(int row) const;
  // The badges of a cookie row: "Secure", "HttpOnly".
  QStringList badgesOf(int row) const;
  QCoro::Task<void> edit(std::optional<QString> name, std::optional<QString> value);
  VoButton* addButton() const { return add_; }
  VoButton* clearButton() const { return clear_; }
  BrowserRowList* list() const { return list_; }

 private:
  void refresh();
  void paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) const;
  void press(int row, QPoint at, QSize size);
  QRect copySpot(QSize row) const;
  QRect removeSpot(QSize row) const;

  StorageModel model_;
  VoButton* add_ = nullptr;
  VoButton* clear_ = nullptr;
  QWidget* header_ = nullptr;
  VoText* nothing_ = nullptr;
  BrowserRowList* list_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
