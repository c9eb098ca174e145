#pragma once

// The libraries the App library opens when they are first needed (the web engine, the database
// clients, the code editor) lie beside it, as the program and the tests are laid out and
// installed; they are opened with dlopen and their one entry looked up.

#include <QString>

namespace quorindal {

// `fileName` in the App library's folder; empty when that folder cannot be found.
QString besideAppLibrary(const QString& fileName);

// What opening a library for one entry came to.
struct LibraryEntry {
  void* symbol = nullptr;  // the entry; null on failure
  bool opened = false;     // the library itself was loaded (it may still lack the entry)
  QString failure;         // the loader's words, or "<path> has no entry"
};

// Whether a library without the entry is closed again: one that loaded a web engine is not,
// since such libraries cannot be unloaded safely.
enum class WithoutEntry { close, keepOpen };

// Opens the library at `path` (RTLD_NOW | RTLD_LOCAL, for the process's life) and looks up
// `symbol`.
LibraryEntry openLibraryEntry(const QString& path, const char* symbol, WithoutEntry without = WithoutEntry::close);

}  // namespace quorindal
