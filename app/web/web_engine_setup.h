#pragma once

// What the process settles for Qt WebEngine, whose own library is loaded only when the browser
// first needs it (lazy_web_host.h).

namespace quorindal {

// In the running application, just before the engine's library is loaded: the OpenGL context
// the engine's contexts and views share with. Qt would make it at the application's start with
// Qt::AA_ShareOpenGLContexts, loading Mesa and its LLVM and starting their threads for a first
// screen that draws without OpenGL; made here, only a session that opens the browser pays. (The
// attribute itself cannot be set once the application exists; the engine needs only the context.)
void shareOpenGlContextsForWebEngine();

}  // namespace quorindal
