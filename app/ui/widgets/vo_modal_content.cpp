#include "ui/widgets/vo_modal_content.h"

#include "ui/widgets/vo_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace quorindal {

namespace {
constexpr const char* kContentProperty = "_q_voModalContent";

// Inside a scroll area the content's layout tells only the content when it changes: the page
// hears of it from here, so a dialog grows with what appears in it (a note, an error, buttons).
class ContentGrowthRelay : public QObject {
 public:
  ContentGrowthRelay(QWidget* content, QWidget* page) : QObject(content), page_(page) {
    content->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) QCoreApplication::postEvent(page_, new QEvent(QEvent::LayoutRequest));
    return false;
  }

 private:
  QWidget* page_;
};
}  // namespace

void voSetModalContent(QWidget* page, QWidget* content, bool scrolls) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  page->setProperty(kContentProperty, QVariant::fromValue<QObject*>(content));
  if (!scrolls) {
    layout->addWidget(content);
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  voClearScrollBackground(scroll);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(content);
  // setWidget turns the background filling on; the page draws the surface itself.
  content->setAutoFillBackground(false);
  new ContentGrowthRelay(content, page);
  layout->addWidget(scroll);
}

int voModalContentHeight(QWidget* page, int width) {
  auto* content = qobject_cast<QWidget*>(page->property(kContentProperty).value<QObject*>());
  if (!content) return page->sizeHint().height();
  const int inner = std::max(0, width - 2);
  int height = content->sizeHint().height();
  if (content->hasHeightForWidth()) {
    height = content->heightForWidth(inner);
  } else if (content->layout() && content->layout()->hasHeightForWidth()) {
    height = content->layout()->totalHeightForWidth(inner);
  }
  return std::max(height, content->minimumHeight()) + 2;
}

}  // namespace quorindal

namespace quorindal {

void voSetModalScrolling(QWidget* page, bool scrolls) {
  if (auto* scroll = page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
    scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
}

}  // namespace quorindal
