#include "web/web_engine_setup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

// Qt's own setter of the shared context, exported by Qt GUI without a public header; Qt WebEngine
// declares it the same way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace quorindal {
namespace {

QOpenGLContext* sharedContext = nullptr;

// As the application ends, with the other things Qt tears down then.
void dropSharedContext() {
  if (QOpenGLContext::globalShareContext() == sharedContext) qt_gl_set_global_share_context(nullptr);
  delete sharedContext;
  sharedContext = nullptr;
}

}  // namespace

void prepareWebEngine() {
  // Any local process could drive the pages through a debugging port.
  qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !flags.contains("--disable-gpu")) flags += " --disable-gpu";
  // Chromium refuses to start as root with its sandbox; everyone else keeps it.
  if (::geteuid() == 0 && !flags.contains("--no-sandbox")) flags += " --no-sandbox";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void shareOpenGlContextsForWebEngine() {
  if (QOpenGLContext::globalShareContext()) return;
  // Lives as long as the application, like the one Qt would have made: views keep sharing with it.
  sharedContext = new QOpenGLContext;
  sharedContext->setFormat(QSurfaceFormat::defaultFormat());
  sharedContext->create();
  qt_gl_set_global_share_context(sharedContext);
  qAddPostRoutine(dropSharedContext);
}

}  // namespace quorindal
