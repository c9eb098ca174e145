#pragma once

#include <QIcon>

namespace quorindal {

// The tray's icon: a terminal prompt in one colour, drawn for the sizes trays ask for.
QIcon desktopTrayIcon();

}  // namespace quorindal
