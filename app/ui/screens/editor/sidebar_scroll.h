#pragma once

// The sidebar's lists scroll up and down only, on the sidebar's own background.

class QScrollArea;
class QWidget;

namespace quorindal {

QScrollArea* sidebarScroll(QWidget* content, QWidget* parent);

}  // namespace quorindal
