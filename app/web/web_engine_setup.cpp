#include "web/web_engine_setup.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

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
