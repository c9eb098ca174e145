#pragma once

#include <QString>

namespace quorindal {

// What keeps a session's remote shell alive between connections.
enum class ActivePersistence { unknown, tmux, screen, none };

// The bare value name ("tmux"), as the connection log writes it.
QString activePersistenceName(ActivePersistence persistence);

}  // namespace quorindal
