/*
 * Mounts the screen in a window of its own and turns the steps of a person into mouse and key
 * events. A test calls mount first, since the lookups go through the window and the screen it
 * sets. The named helpers go through find, which prefers what lies on top, while the menu and the
 * confirmation are taken from the window's current route. Events are processed after most clicks,
 * so the next step sees their effect.
 */
#pragma once

// The hosts-and-keys screen in a window over a real vault, driven as a person would.

#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text_field.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {

class ParcFixture : public ::testing::Test {
 protected:
  // May be called again in one test: the new window is built, then replaces the old one, and
  // pointers taken from the old screen must not be used any more.
  ParcScreen* mount(WidthClass widthClass, QSize size = {1280, 800}) {
    window = std::make_unique<ShellWindow>(*state.container, size);
    screen = window->put(new ParcScreen(widthClass));
    QCoreApplication::processEvents();
    return screen;
  }
  HostsSection* section() const { return qobject_cast<HostsSection*>(screen->sectionView()); }

  // The visible widget of that name, the newest sheet, page or dialog first.
  template <class T = QWidget>
  T* find(const QString& name) const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      // A route that is closing may still hold widgets of the same name, and a click on those
      // would go to a sheet on its way out.
      if ((*it)->isClosing()) continue;
      for (T* found : (*it)->findChildren<T*>(name)) {
        if (found->isVisible()) return found;
      }
    }
    for (T* found : window->findChildren<T*>(name)) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }
  void click(const QString& name) const {
    QWidget* target = find(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  void type(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    auto* line = qobject_cast<QLineEdit*>(input->editor());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    // Typing an empty text sends no key and would leave the selected text in place, so a Backspace
    // deletes it.
    if (text.isEmpty()) {
      QTest::keyClick(line, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(line, text);
    }
  }
  // Picks row `index` (dividers count) of the open menu.
  void chooseInMenu(int index) const {
    auto* panel = window->route() ? window->route()->findChild<VoMenuPanel*>("menu-panel") : nullptr;
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(index).center());
    QCoreApplication::processEvents();
  }
  // Presses a drag handle, moves to `to` (in the window) and lets go, as a hand on a mouse would.
  void drag(QWidget* handle, QPoint to) const {
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    const QPoint from = handle->mapToGlobal(start);
    const QPoint target = window->mapToGlobal(to);
    // Four even steps, the last exactly on the target: over 100 pixels the moves land at 25, 50,
    // 75 and 100. The place within the handle is worked out anew at each step, because the handle
    // itself may move during the drag.
    for (int step = 1; step <= 4; ++step) {
      const QPoint global = from + (target - from) * step / 4;
      QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(handle, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(QPointF(target)), QPointF(target),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    QCoreApplication::processEvents();
  }
  // Returns false if no confirmation appears in time, so the caller can assert on it.
  bool confirm() const {
    if (!waitUntil([&] { return window->route() && window->route()->findChild<VoButton*>("confirm-ok"); }))
      return false;
    QTest::mouseClick(window->route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
    return true;
  }
  QList<HostItemPtr> hosts() { return state.vault().allOf<HostItem>(); }

  // Declared before the window, so it is destroyed after it: the window is built on the container
  // held here.
  ShellState state;
  std::unique_ptr<ShellWindow> window;
  ParcScreen* screen = nullptr;
};

}  // namespace quorindal::test
