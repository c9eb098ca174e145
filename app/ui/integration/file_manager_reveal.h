#pragma once

// Shows an entry of this computer selected in the desktop's file manager, through the
// freedesktop FileManager1 service of the session bus ("ShowItems"). When no file manager
// answers there, the folder that holds the entry is opened instead. No program is run by name.

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace quorindal {

inline constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
inline constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

// How long a file manager may take to answer before the folder is opened instead.
inline constexpr std::chrono::milliseconds kFileManagerWait{3000};

// Opens the folder that holds the entry (the system's handler of file addresses).
using OpenFolder = std::function<QCoro::Task<bool>(QUrl)>;

QCoro::Task<void> revealInFileManager(QString path, OpenFolder openFolder,
                                      QDBusConnection bus = QDBusConnection::sessionBus(),
                                      std::chrono::milliseconds wait = kFileManagerWait);

}  // namespace quorindal
