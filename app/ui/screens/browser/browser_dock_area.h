#pragma once

// The page area with the developer tools docked below, right or left of the page and a handle
// between them that moves the split. Lays its children out from browser_dock_layout.h.

#include "ui/screens/browser/browser_dock_layout.h"

#include <QWidget>

#include <functional>

namespace quorindal {

// The 7-pixel bar between the page and the tools; reports each drag movement.
class BrowserDockHandle : public QWidget {
 public:
  explicit BrowserDockHandle(QWidget* parent);
  void setVertical(bool vertical);
  bool vertical() const { return vertical_; }
  std::function<void(double delta)> onDrag;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool vertical_ = false;
  QPointF last_;
};

class BrowserDockArea : public QWidget {
 public:
  BrowserDockArea(QWidget* page, QWidget* parent);

  // Null: the page fills the area alone.
  void setTools(QWidget* tools);
  void setDock(DevToolsDock dock, BrowserDockSplits splits);
  QWidget* tools() const { return tools_; }
  BrowserDockHandle* handle() const { return handle_; }
  DevToolsDock dock() const { return dock_; }
  // Called with the movement and the area's extent along it.
  std::function<void(double delta, int extent)> onDrag;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  QWidget* page_;
  QWidget* tools_ = nullptr;
  BrowserDockHandle* handle_;
  DevToolsDock dock_ = DevToolsDock::bottom;
  BrowserDockSplits splits_;
};

}  // namespace quorindal
