#pragma once

// The Source tool: the page's HTML as it holds it now, with line numbers, a search that marks
// the matching lines and steps through them, and a copy of the whole HTML. Thin over SourceModel.

#include "core/lifetime.h"
#include "ui/screens/browser/browser_source_model.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace quorindal {

class BrowserRowList;
class VoButton;
class VoIconButton;
class VoText;
class VoTextField;
class WebPage;

class BrowserSourceView : public QWidget {
  Q_OBJECT

 public:
  BrowserSourceView(std::shared_ptr<WebPage> page, QWidget* parent);
  ~BrowserSourceView() override;

  QCoro::Task<void> load();
  const SourceModel& model() const { return model_; }
  BrowserRowList* list() const { return list_; }
  VoButton* copyButton() const { return copy_; }

 private:
  void refresh();
  void jump();
  void paintLine(QPainter& painter, const QRect& rect, int row) const;

  std::shared_ptr<WebPage> page_;
  SourceModel model_;
  VoTextField* search_ = nullptr;
  VoText* counter_ = nullptr;
  VoIconButton* previous_ = nullptr;
  VoIconButton* next_ = nullptr;
  VoButton* copy_ = nullptr;
  BrowserRowList* list_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
