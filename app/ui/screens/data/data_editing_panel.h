#pragma once

// Until the connection workspace holds them as tabs: under the Data screen's lists, "New
// connection" and, for a connected session, its SQL console and its users view.

#include <QWidget>

namespace quorindal {

class DataController;

QWidget* dataEditingPanel(DataController& controller, QWidget* screen);

}  // namespace quorindal
