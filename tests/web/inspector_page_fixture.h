#pragma once

// A page of our own open in a browser tab, its developer tools docked beside it with the
// inspector shown: the element tabs' tests select an element as a search hit would and open one
// of its detail tabs.

#include "browser_fixture.h"

#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/widgets/vo_tabs.h"
#include "web/inspector/web_inspector.h"

#include <QApplication>

#include <algorithm>

namespace quorindal::test {

class InspectorPageFixture : public BrowserFixture {
 protected:
  // Serves `html` at `path`, opens it and docks the tools.
  void openPage(const QString& path, const QByteArray& html) {
    server.serve(path, html);
    page = tabs().newTab(true, server.url(path));
    ASSERT_TRUE(loaded(*page, path));
    screen->model().toggleDevTools(false);
    QCoreApplication::processEvents();
    panel = qobject_cast<BrowserInspectorPanel*>(screen->dockedTools()->view());
    ASSERT_TRUE(panel);
  }
  // Selects the page's element that the selector names, as a search hit would.
  void select(const QString& css) {
    const QList<SearchHit> hits = runTask(page->inspector().search(css));
    ASSERT_FALSE(hits.isEmpty()) << css.toStdString();
    runTask(page->inspector().select(hits.first().id));
    QCoreApplication::processEvents();
  }
  void showTab(DetailTab tab) {
    VoTabs* tabs = panel->details()->findChild<VoTabs*>();
    ASSERT_TRUE(tabs);
    tabs->tab(int(std::find(kDetailTabs.begin(), kDetailTabs.end(), tab) - kDetailTabs.begin()))->activate();
    QCoreApplication::processEvents();
  }
  template <class T = QWidget>
  T* inView(const QString& name) {
    return panel->detailView() ? panel->detailView()->findChild<T*>(name) : nullptr;
  }
  // A shown dialog's widget named `name`, wherever the dialog is.
  static QWidget* modal(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = top->findChild<QWidget*>(name); found && found->isVisible()) return found;
    }
    return nullptr;
  }

  std::shared_ptr<WebPage> page;
  BrowserInspectorPanel* panel = nullptr;
};

}  // namespace quorindal::test
