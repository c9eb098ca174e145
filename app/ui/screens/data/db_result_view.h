#pragma once

// A read-only table of one DbResult (the console's and the structure view's), in the theme's
// colours and monospaced type, with SQL NULL drawn muted and a text of its own when the result
// has no rows.

#include <QTableView>

#include <memory>

namespace quorindal {

class DbResultModel;
class VoText;
struct DbResult;

class DbResultView : public QTableView {
  Q_OBJECT

 public:
  explicit DbResultView(QWidget* parent = nullptr);

  void setResult(std::shared_ptr<const DbResult> result);
  // Shown over the empty table ("No result", "no row affected").
  void setEmptyText(const QString& text);
  DbResultModel* resultModel() const { return model_; }
  QString emptyText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyle();
  void fitColumns();

  DbResultModel* model_;
  VoText* empty_;
};

}  // namespace quorindal
